// Tested by tests/cpp/layout/float/anchor_position_test.cpp.
#include "layout/float/anchor_position.h"

#include <cstdint>
#include <optional>

namespace tavro::layout {
namespace {

// Works out where a floating object sits on its page, one axis at a time with the same arithmetic.
// The reference frame first becomes a span, a start and a length in page coordinates. The
// alignment is reduced to start, center or end, and the two are then combined with the object's
// size or offset. All of it is pure computation on the anchor record and page geometry, so the
// same input gives the same rectangle.
struct AnchorSpan {
  double origin = 0;
  double extent = 0;
};

AnchorSpan anchor_span_h(oxml::ST_RelFromH from, const PageGeometry& g, double left_indent) {
  const double text = g.text_width();
  switch (from) {
    case oxml::ST_RelFromH::Page:
    case oxml::ST_RelFromH::LeftMargin:
      return {0, g.width};
    case oxml::ST_RelFromH::Margin:
    case oxml::ST_RelFromH::Column:
      return {g.left, text};
    case oxml::ST_RelFromH::Character:
      return {g.left + left_indent, text};
    case oxml::ST_RelFromH::InsideMargin:
      return {g.left, g.left};
    case oxml::ST_RelFromH::RightMargin:
    case oxml::ST_RelFromH::OutsideMargin:
      // The span is the strip at the right edge: with a page 600 wide and a right margin of 72 it
      // starts at 528 and is 72 long.
      return {g.width - g.right, g.right};
  }
  // Reached only by a value outside the listed cases, which is then measured from the whole page.
  return {0, g.width};
}

AnchorSpan anchor_span_v(oxml::ST_RelFromV from, const PageGeometry& g, double paragraph_y) {
  const double body = g.body_height();
  switch (from) {
    case oxml::ST_RelFromV::Page:
    case oxml::ST_RelFromV::TopMargin:
      return {0, g.height};
    case oxml::ST_RelFromV::Paragraph:
    case oxml::ST_RelFromV::Line:
      // paragraph_y counts from the top of the body area, not of the page, so the top margin is
      // added here; with a top of 72 and a paragraph_y of 100 the origin is 172.
      return {g.top + paragraph_y, body};
    case oxml::ST_RelFromV::BottomMargin:
    case oxml::ST_RelFromV::OutsideMargin:
      return {g.height - g.bottom, g.bottom};
    case oxml::ST_RelFromV::Margin:
    case oxml::ST_RelFromV::InsideMargin:
      return {g.top, body};
  }
  return {0, g.height};
}

// The two axes have different alignment types; mapping both to this one lets a single placing
// function serve them.
enum class AnchorSpanAlign : std::uint8_t { Start, Center, End };

// An empty result means no alignment was given, which makes the caller use the offset instead.
// Inside is treated as Left and Outside as Right.
std::optional<AnchorSpanAlign> anchor_span_align(const std::optional<oxml::ST_AlignH>& align) {
  if (!align) return std::nullopt;
  switch (*align) {
    case oxml::ST_AlignH::Left:
    case oxml::ST_AlignH::Inside:
      return AnchorSpanAlign::Start;
    case oxml::ST_AlignH::Center:
      return AnchorSpanAlign::Center;
    case oxml::ST_AlignH::Right:
    case oxml::ST_AlignH::Outside:
      return AnchorSpanAlign::End;
  }
  return std::nullopt;
}

// The vertical twin of the overload above, with Inside treated as Top and Outside as Bottom.
std::optional<AnchorSpanAlign> anchor_span_align(const std::optional<oxml::ST_AlignV>& align) {
  if (!align) return std::nullopt;
  switch (*align) {
    case oxml::ST_AlignV::Top:
    case oxml::ST_AlignV::Inside:
      return AnchorSpanAlign::Start;
    case oxml::ST_AlignV::Center:
      return AnchorSpanAlign::Center;
    case oxml::ST_AlignV::Bottom:
    case oxml::ST_AlignV::Outside:
      return AnchorSpanAlign::End;
  }
  return std::nullopt;
}

// Absent alignment: the offset from the origin applies.
double place_on_anchor_span(AnchorSpan span, double size, double offset, std::optional<AnchorSpanAlign> align) {
  // Offset and alignment exclude each other: once an alignment is present the offset is not read.
  if (!align) return span.origin + offset;
  switch (*align) {
    case AnchorSpanAlign::Start:
      return span.origin;
    case AnchorSpanAlign::Center:
      // Half the free space goes before the object: origin 72, extent 468 and size 100 give 72 +
      // 184 = 256. An object larger than the span gets a negative share and sticks out equally at
      // both ends.
      return span.origin + (span.extent - size) * 0.5;
    case AnchorSpanAlign::End:
      // The object's far edge meets the span's far edge; the same numbers give 72 + 468 - 100 =
      // 440.
      return span.origin + span.extent - size;
  }
  return span.origin + offset;
}

}  // namespace

// left_indent matters only for an object placed relative to a character, and paragraph_y only for
// one placed relative to its paragraph or line.
text::Rect position_anchored_object(const AnchorRecord& record, const PageGeometry& geometry, double left_indent,
                                    double paragraph_y) {
  const double x = place_on_anchor_span(anchor_span_h(record.relative_h, geometry, left_indent), record.width,
                                 record.offset_x, anchor_span_align(record.align_h));
  const double y = place_on_anchor_span(anchor_span_v(record.relative_v, geometry, paragraph_y), record.height,
                                 record.offset_y, anchor_span_align(record.align_v));
  return {x, y, record.width, record.height};
}

// The wrap distances are carried beside the rectangle, not added to it, so the rectangle stays the
// object's own box.
FloatRect float_rect_of(const AnchorRecord& record, const text::Rect& rect) {
  return {rect.x,          rect.y,           rect.width,        rect.height,       record.dist_top,
          record.dist_bottom, record.dist_left, record.dist_right, record.wrap};
}

// Only the vertical reference is tested, since it alone makes the position depend on paragraph_y,
// which is known once the paragraph is placed.
bool is_paragraph_relative(const AnchorRecord& record) {
  return record.relative_v == oxml::ST_RelFromV::Paragraph || record.relative_v == oxml::ST_RelFromV::Line;
}

}  // namespace tavro::layout

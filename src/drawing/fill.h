// DrawingML fills: a:noFill, a:solidFill, a:gradFill, a:pattFill and a:blipFill, read
// from the caller's pull reader or from captured bytes. Written by drawing/fill_writer.h.
// Tested by tests/cpp/drawing/fill_test.cpp.
//
// The reader enforces no order among the children of a fill. The first occurrence of a
// modelled child is modelled; a repeat is kept as retained XML at the slot where it
// stood, so nothing the source held is replaced or lost (gradient stops accumulate).
// Every unmodelled child is retained with a position; text and comments are dropped.
// Unnamed attributes are kept on a:blipFill only. There is no group fill: a:grpFill is
// no fill element here. Linear in the element.
//
//   if (is_fill_element_name(ev.name))
//     TAVRO_ASSIGN_OR_RETURN(Fill f, ev.is_start() ? read_fill_element(reader, ev)
//                                                  : read_empty_fill_element(ev));
#ifndef TAVRO_DRAWING_FILL_H_
#define TAVRO_DRAWING_FILL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"
#include "drawing/colour.h"
#include "drawing/drawing_error.h"
#include "drawing/retained_child.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::drawing {

// a:fillToRect, a:tileRect, a:srcRect, a:fillRect: insets in 1000ths of a percent.
struct RelativeRect {
  std::optional<int32_t> l, t, r, b;
  std::vector<RetainedChild> retained;  // every child, position 0
  friend bool operator==(const RelativeRect&, const RelativeRect&) = default;
};

struct NoFill {
  std::vector<RetainedChild> retained;  // every child, position 0
  friend bool operator==(const NoFill&, const NoFill&) = default;
};

struct SolidFill {
  std::optional<ColourChoice> colour;
  std::vector<RetainedChild> retained;  // 0 before the colour, 1 after it
  friend bool operator==(const SolidFill&, const SolidFill&) = default;
};

struct GradientFillStop {
  int32_t pos = 0;  // 0..100000
  std::optional<ColourChoice> colour;
  std::vector<RetainedChild> retained;  // 0 before the colour, 1 after it
  friend bool operator==(const GradientFillStop&, const GradientFillStop&) = default;
};

struct LinearShading {
  int32_t ang = 0;  // 60000ths of a degree
  std::optional<bool> scaled;
  std::vector<RetainedChild> retained;  // position 0
  friend bool operator==(const LinearShading&, const LinearShading&) = default;
};

enum class PathShadeType : uint8_t { Shape, Circle, Rect };

struct PathShading {
  PathShadeType path = PathShadeType::Shape;
  std::optional<RelativeRect> fill_to_rect;
  std::vector<RetainedChild> retained;  // 0 before a:fillToRect, 1 after it
  friend bool operator==(const PathShading&, const PathShading&) = default;
};

struct GradientFill {
  std::vector<GradientFillStop> stops;
  std::vector<RetainedChild> stop_list_retained;  // other children of a:gsLst; position = stops before
  bool stop_list = false;  // an a:gsLst start tag was read: written back even when empty
  std::optional<std::variant<LinearShading, PathShading>> shading;
  std::optional<RelativeRect> tile_rect;
  std::optional<std::string> flip;  // "none", "x", "y" or "xy"
  std::optional<bool> rot_with_shape;
  // 0 before any modelled child, 1 after a:gsLst, 2 after a:lin/a:path, 3 after a:tileRect.
  std::vector<RetainedChild> retained;
  friend bool operator==(const GradientFill&, const GradientFill&) = default;
};

struct PatternFill {
  std::optional<std::string> prst;  // as written
  bool fg_clr = false;  // an a:fgClr was read: written back even when empty
  std::optional<ColourChoice> fg_colour;
  std::vector<RetainedChild> fg_retained;  // 0 before the colour, 1 after it
  bool bg_clr = false;  // likewise a:bgClr
  std::optional<ColourChoice> bg_colour;
  std::vector<RetainedChild> bg_retained;
  std::vector<RetainedChild> retained;  // 0 before a:fgClr, 1 after a:fgClr, 2 after a:bgClr
  friend bool operator==(const PatternFill&, const PatternFill&) = default;
};

struct Blip {
  std::optional<std::string> embed;     // relationship id
  std::optional<std::string> link;      // relationship id
  ExtraAttributes extra_attributes;     // every other attribute (cstate, ...), but the xmlns:r the writer declares
  std::vector<RetainedChild> retained;  // position 0
  friend bool operator==(const Blip&, const Blip&) = default;
};

struct TileMode {
  std::optional<int64_t> tx, ty;     // EMU
  std::optional<int32_t> sx, sy;     // 1000ths of a percent
  std::optional<std::string> flip;   // "none", "x", "y", "xy"
  std::optional<std::string> algn;   // "tl" ... "br"
  std::vector<RetainedChild> retained;  // position 0
  friend bool operator==(const TileMode&, const TileMode&) = default;
};

struct StretchMode {
  std::optional<RelativeRect> fill_rect;
  std::vector<RetainedChild> retained;  // 0 before a:fillRect, 1 after it
  friend bool operator==(const StretchMode&, const StretchMode&) = default;
};

struct PictureFill {
  std::optional<Blip> blip;
  std::optional<RelativeRect> src_rect;
  std::optional<std::variant<TileMode, StretchMode>> mode;
  std::optional<uint32_t> dpi;
  std::optional<bool> rot_with_shape;
  ExtraAttributes extra_attributes;  // every attribute but unprefixed dpi and rotWithShape
  std::vector<RetainedChild> retained;  // 0 before a:blip, 1 after it, 2 after a:srcRect, 3 after the mode
  friend bool operator==(const PictureFill&, const PictureFill&) = default;
};

using Fill = std::variant<NoFill, SolidFill, GradientFill, PatternFill, PictureFill>;

// True for the local names noFill, solidFill, gradFill, pattFill and blipFill
// (case-sensitive); false for every other name, a:grpFill included.
bool is_fill_element_name(std::string_view qname);

// Reads the fill whose start tag `start` the reader has just returned, up to and
// including its end tag.
// Errors: Xml for reader errors, the prefix guard on a modelled tag, bad attributes of
// a:blipFill and input ending inside (MissingElement "closing a:{local}"); Colour for
// a colour that fails; UnexpectedElement (qualified name) for a tag that is no fill;
// MissingAttribute for gs/pos, lin/ang, path/path; InvalidAttribute for a value out of
// its grammar; GradientStopOutOfRange for a stop outside 0..100000.
[[nodiscard]] Result<Fill, FillError> read_fill_element(xml::Reader& reader, const xml::Event& start);

// The variant readers read_fill_element dispatches to; same contract.
[[nodiscard]] Result<GradientFill, FillError> read_gradient_fill(xml::Reader& reader, const xml::Event& start);
[[nodiscard]] Result<PatternFill, FillError> read_pattern_fill(xml::Reader& reader, const xml::Event& start);
[[nodiscard]] Result<PictureFill, FillError> read_picture_fill(xml::Reader& reader, const xml::Event& start);

// The fill of an empty-element tag, from its attributes only. Errors as above.
[[nodiscard]] Result<Fill, FillError> read_empty_fill_element(const xml::Event& tag);

// The first fill element of `bytes` (one captured element); events before it are
// skipped, nothing after it is read.
// Errors: Xml MissingElement "DrawingML fill" when there is no element; else as above.
[[nodiscard]] Result<Fill, FillError> read_fill_fragment(std::string_view bytes);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_FILL_H_

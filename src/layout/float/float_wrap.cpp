// Tested by tests/cpp/layout/float/float_wrap_test.cpp.
#include "layout/float/float_wrap.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "layout/float/anchor_position.h"
#include "layout/float/wrap_bands.h"
#include "layout/paragraph/line_building.h"

namespace tavro::layout {
namespace {

// The most items looked at below a paragraph for their floats: items of no height
// (exact spacing of 0) would otherwise make the look ahead reach the end of the
// document from every paragraph.
constexpr std::size_t kMaxFloatLookAhead = 256;

// Line heights alone: spacing and extra height are added by the callers where they need them. No
// lines give 0.
double wrap_lines_height(const std::vector<text::LayoutLine>& lines) {
  double sum = 0;
  for (const text::LayoutLine& line : lines) sum += line.height;
  return sum;
}

// The floats of the items after the paragraph that are expected on the same page,
// the first of them `s` below the top margin.
void collect_following_floats(const FloatWrapContext& c, double s, std::vector<FloatRect>& out) {
  const double body = c.geometry.body_height();
  // From index 10 the look ahead covers items 11 to 266, or fewer if the document ends sooner.
  const std::size_t end = std::min(c.items.size(), c.index + 1 + kMaxFloatLookAhead);
  for (std::size_t j = c.index + 1; j < end && s <= body; ++j) {
    const FlowItem& item = c.items[j];
    if (const auto* section = std::get_if<FlowSectionStart>(&item)) {
      // A continuous section goes on down the same page and adds no height here; another kind of
      // start ends the search.
      if (section->start != SectionStart::Continuous) break;
      continue;
    }
    if (const auto* table = std::get_if<FlowTable>(&item)) {
      // A table moves the estimate down by its rows and adds no floats.
      for (const TableRowLayout& row : table->layout->rows) s += row.height;
      continue;
    }
    const LaidOutParagraph& q = *std::get<FlowParagraph>(item).paragraph;
    // Checked before the paragraph's objects are read, since they go to the next page along with
    // it.
    if (q.page_break_before) break;
    for (std::size_t k = 0; k < q.anchored.size(); ++k) {
      const AnchorRecord& record = q.anchored[k];
      if (record.wrap == oxml::WrapType::None) continue;
      // Such an object's vertical place does not depend on the estimate `s`, so it can be worked
      // out before its paragraph is placed.
      if (!is_paragraph_relative(record)) {
        out.push_back(float_rect_of(record, position_anchored_object(record, c.geometry, q.left_indent, s)));
      } else if (c.earlier_pass != nullptr) {
        // A paragraph-relative object needs its paragraph's final place, which only an earlier
        // pass knows; without one it is skipped. The key must match the one place_anchored_objects
        // stored: flow item, then index in the full anchored list.
        const auto found = c.earlier_pass->find(AnchorKey{j, k});
        // An object the earlier pass put on another page must not narrow lines on this one.
        if (found != c.earlier_pass->end() && found->second.page_index == c.page_index) {
          out.push_back(found->second.rect);
        }
      }
    }
    // Moves on only after the objects were read, so they are positioned from the paragraph's
    // start. From 100, a space before of 6, two lines of 14 and a space after of 8 lead to 142.
    s += q.space_before + q.extra_height + wrap_lines_height(q.lines) + q.space_after;
  }
}

void collect_page_floats(const FloatWrapContext& c, std::vector<FloatRect>& out) {
  for (const FloatRect& f : c.page_floats) {
    if (f.wrap != oxml::WrapType::None) out.push_back(f);
  }
}

// The insets of the first `count` lines as they were broken, then `more`.
std::vector<double> kept_then(const std::vector<double>& kept, std::size_t count, std::vector<double> more) {
  // Missing insets are filled with 0 so that `more` starts exactly at line `count`: count 3, kept
  // {10} and more {20, 5} give {10, 0, 0, 20, 5}.
  std::vector<double> out(count, 0);
  std::copy_n(kept.begin(), std::min(count, kept.size()), out.begin());
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

// What a line shows, as far as breaking decides it: the text of its runs, a mark for
// each other item, in order. The paragraph's kept lines have their consecutive pieces
// of a run joined (and carry the tags of the present run), the lines broken again
// have not; this text is the same for both.
std::string line_content(const text::LayoutLine& line) {
  std::string out;
  for (const text::LineItem& item : line.items) {
    const text::LineItem* current = &item;
    // Links and descriptions can wrap each other, so they are peeled off until the item inside is
    // reached.
    for (;;) {
      if (const auto* link = std::get_if<text::line_item::Link>(current)) {
        current = &*link->item;
      } else if (const auto* described = std::get_if<text::line_item::Described>(current)) {
        current = &*described->item;
      } else {
        break;
      }
    }
    if (const auto* t = std::get_if<text::line_item::Text>(current)) {
      out += t->run.text;
    } else if (const auto* g = std::get_if<text::line_item::Shaped>(current)) {
      out += g->glyphs.run.text;
    } else if (const auto* label = std::get_if<text::line_item::ListLabel>(current)) {
      out += label->run.text;
    } else {
      // The mark keeps the item's position in the comparison: "ab", a picture and "c" differ from
      // "abc" and from a picture after "abc".
      out += '\0';
    }
  }
  return out;
}

// Whether the first `count` lines of `broken` hold what those of `before` held.
bool same_leading_lines(std::span<const text::LayoutLine> broken, std::span<const text::LayoutLine> before,
                        std::size_t count) {
  // `broken` must have at least one line beyond `count`, which is what lets wrap_continued_lines
  // take the rest in its second pass.
  if (broken.size() <= count || before.size() < count) return false;
  for (std::size_t k = 0; k < count; ++k) {
    // Written as a negated <= so that a NaN width counts as different.
    if (!(std::abs(broken[k].width - before[k].width) <= 0.01)) return false;
    if (line_content(broken[k]) != line_content(before[k])) return false;
  }
  return true;
}

}  // namespace

// Gathers three groups in turn: floats already on the page, the paragraph's own wrapping objects,
// and those expected from later items. The last group rests on an estimate, as the lines below may
// still move.
std::vector<FloatRect> collect_wrap_exclusions(const LaidOutParagraph& paragraph, const FloatWrapContext& c) {
  std::vector<FloatRect> out;
  collect_page_floats(c, out);
  for (const AnchorRecord& record : paragraph.anchored) {
    if (record.wrap == oxml::WrapType::None) continue;
    const text::Rect rect =
        position_anchored_object(record, c.geometry, paragraph.left_indent, c.used + c.space_before);
    out.push_back(float_rect_of(record, rect));
  }
  // With ends_page set, the items after the paragraph are not looked at.
  if (!c.ends_page) {
    const double below = c.used + c.space_before + paragraph.extra_height + wrap_lines_height(paragraph.lines);
    collect_following_floats(c, below, out);
  }
  return out;
}

// An empty result tells the caller to keep the paragraph as it is: it has no items, nothing is in
// its way, or breaking failed.
std::optional<LaidOutParagraph> wrap_paragraph_around_floats(const LaidOutParagraph& paragraph,
                                                             const FloatWrapContext& c) {
  if (paragraph.line_settings->items.empty()) return std::nullopt;
  const std::vector<FloatRect> exclusions = collect_wrap_exclusions(paragraph, c);
  if (exclusions.empty()) return std::nullopt;
  // Exclusions are in page coordinates, so the flow position is turned into one: a top margin of
  // 72, 100 used and a space before of 6 give 178.
  const double y0 = c.geometry.top + c.used + c.space_before;
  const double x_left = c.geometry.left + paragraph.left_indent;
  const double x_right = c.geometry.width - c.geometry.right - paragraph.right_indent;

  ParagraphLineInput input = *paragraph.line_settings;
  std::vector<text::LayoutLine> lines = paragraph.lines;
  double push_down = 0;
  // The first pass measures against the unwrapped lines. Narrower lines can change in number and
  // height, so the second measures again on the lines just broken. The fixed count ends the work
  // even if the two would keep alternating.
  for (int pass = 0; pass < 2; ++pass) {
    WrapBands bands = wrap_bands(exclusions, y0, x_left, x_right, lines);
    // This also holds in the second pass, where it discards what the first one broke.
    if (!bands.narrowed() && bands.push_down == 0) return std::nullopt;
    push_down = bands.push_down;
    input.settings.lines.line_left_insets = std::move(bands.left);
    input.settings.lines.line_right_insets = std::move(bands.right);
    auto broken = break_paragraph_lines(input, c.fonts);
    if (!broken) return std::nullopt;
    lines = std::move(*broken);
  }
  LaidOutParagraph wrapped = paragraph;
  wrapped.lines = std::move(lines);
  // Added to the paragraph's own extra height, not put in its place: 4 with a push of 30 gives 34.
  wrapped.extra_height = paragraph.extra_height + push_down;
  // The insets stay with the input, where wrap_continued_lines reads them as the kept ones if the
  // paragraph is later split.
  wrapped.line_settings = Box<ParagraphLineInput>(std::move(input));
  return wrapped;
}

std::optional<ContinuedLines> wrap_continued_lines(const ParagraphLineInput& input,
                                                   std::span<const text::LayoutLine> lines, std::size_t placed,
                                                   double left_indent, double right_indent,
                                                   const FloatWrapContext& c) {
  // Some lines must be placed already and some must remain, so `placed` runs from 1 to
  // lines.size() - 1.
  if (input.items.empty() || placed == 0 || placed >= lines.size()) return std::nullopt;
  std::vector<FloatRect> exclusions;
  collect_page_floats(c, exclusions);
  if (!c.ends_page) {
    // Only the remaining lines count towards the height, as the placed ones take no room here.
    double below = c.used + c.space_before;
    for (std::size_t k = placed; k < lines.size(); ++k) below += lines[k].height;
    collect_following_floats(c, below, exclusions);
  }
  if (exclusions.empty()) return std::nullopt;
  const double y0 = c.geometry.top + c.used + c.space_before;
  const double x_left = c.geometry.left + left_indent;
  const double x_right = c.geometry.width - c.geometry.right - right_indent;

  ContinuedLines out;
  out.input = input;
  const std::vector<double>& kept_left = input.settings.lines.line_left_insets;
  const std::vector<double>& kept_right = input.settings.lines.line_right_insets;
  for (int pass = 0; pass < 2; ++pass) {
    // The subspan below is valid in the second pass because same_leading_lines accepted out.lines
    // only with more than `placed` lines.
    const std::span<const text::LayoutLine> current = pass == 0 ? lines : std::span<const text::LayoutLine>(out.lines);
    WrapBands bands = wrap_bands(exclusions, y0, x_left, x_right, current.subspan(placed));
    if (!bands.narrowed() && bands.push_down == 0) return std::nullopt;
    out.push_down = bands.push_down;
    // Insets are indexed by line of the whole paragraph while the bands cover the remaining lines,
    // so the placed lines' insets go in front.
    out.input.settings.lines.line_left_insets = kept_then(kept_left, placed, std::move(bands.left));
    out.input.settings.lines.line_right_insets = kept_then(kept_right, placed, std::move(bands.right));
    auto broken = break_paragraph_lines(out.input, c.fonts);
    // The whole paragraph is broken again, so the placed lines must come out the same; otherwise
    // text would be repeated or lost where the remaining lines take over.
    if (!broken || !same_leading_lines(*broken, lines, placed)) return std::nullopt;
    out.lines = std::move(*broken);
  }
  return out;
}

ParagraphLineInput piece_line_input(const ParagraphLineInput& whole, std::size_t piece) {
  ParagraphLineInput out;
  out.settings = whole.settings;
  // Insets belong to line numbers of the whole paragraph and would narrow the wrong lines of a
  // piece.
  out.settings.lines.line_left_insets.clear();
  out.settings.lines.line_right_insets.clear();
  // A later piece does not begin the paragraph, so the first-line and hanging indents are dropped.
  if (piece > 0) {
    out.settings.lines.first_line_indent = 0;
    out.settings.lines.hanging_indent = 0;
  }
  out.direction = whole.direction;
  out.empty_line = whole.empty_line;
  out.bidi_lines = whole.bidi_lines;
  std::size_t breaks = 0;
  for (const text::RichTextItem& item : whole.items) {
    const bool ends_piece = std::holds_alternative<text::rich_item::PageBreak>(item) ||
                            std::holds_alternative<text::rich_item::ColumnBreak>(item);
    if (ends_piece) {
      // The count is compared before it is raised. For A, break, B, break, C and piece 1, the
      // first break compares 0 and goes on, B is kept, and the second compares 1 and stops. A
      // piece past the last break gets no items.
      if (breaks++ == piece) break;
      continue;
    }
    if (breaks == piece) out.items.push_back(item);
  }
  return out;
}

}  // namespace tavro::layout

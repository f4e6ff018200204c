// wrap_paragraph_around_floats: a paragraph's lines broken again around the floats
// that overlap it on its page: those already placed there, its own, and those of the
// paragraphs expected further down the page (page-relative ones positioned at once,
// paragraph-relative ones where the first pagination pass put them). The lines are
// broken at most twice, since narrowing can change their heights and so the floats
// they meet; the second breaking is final.
// Tested by tests/cpp/layout/float/float_wrap_test.cpp.
//
//   FloatWrapContext context{geometry, items, index, used, before, page, floats, map, fonts};
//   if (auto wrapped = wrap_paragraph_around_floats(paragraph, context)) paragraph = *wrapped;
//
// Never fails: a breaking that fails keeps the lines from before. Each breaking costs
// what the paragraph's first one did; the look ahead is linear in the items that fit
// on the rest of the page, and stops after a fixed number of items.
#ifndef TAVRO_LAYOUT_FLOAT_FLOAT_WRAP_H_
#define TAVRO_LAYOUT_FLOAT_FLOAT_WRAP_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "layout/flow/flow_item.h"
#include "layout/flow/page_geometry.h"
#include "layout/float/float_rect.h"
#include "layout/paragraph/laid_out_paragraph.h"
#include "text/font/font_context.h"
#include "text/layout_line.h"

namespace tavro::layout {

struct FloatWrapContext {
  const PageGeometry& geometry;
  const std::vector<FlowItem>& items;
  std::size_t index = 0;           // the paragraph's flow item
  double used = 0;                 // height used on the page above it
  double space_before = 0;         // what it takes above its first line (0 at a page top)
  std::uint64_t page_index = 1;    // physical, one-based
  std::span<const FloatRect> page_floats;
  const AnchorMap* earlier_pass = nullptr;  // the first pass's map, on the second
  const text::FontContext& fonts;
  bool ends_page = false;          // a piece before a page break: nothing after it shares the page
};

// The wrapping floats the paragraph's lines may meet, in page coordinates. The items
// after it are expected on the page while what stands above them, the paragraph
// itself included, fits on it.
std::vector<FloatRect> collect_wrap_exclusions(const LaidOutParagraph& paragraph, const FloatWrapContext& context);

// The paragraph with its new lines and, in its extra height, the push below
// top-and-bottom floats; nothing when no float narrows or moves it, when it has no
// items to break again, or when breaking fails.
std::optional<LaidOutParagraph> wrap_paragraph_around_floats(const LaidOutParagraph& paragraph,
                                                             const FloatWrapContext& context);

// A paragraph continued on a new page, its first `placed` lines on earlier pages:
// its lines broken again so that those still to come wrap around the floats of the
// page they continue on. The placed lines keep the insets they were broken with,
// so, the breaker being greedy, they come out as they were and the text after them
// starts where it did; the others take the reductions of this page. Nothing when no
// float meets the continued lines, when the placed lines do not come out the same,
// or when breaking fails: the continued lines then stay as they are.
struct ContinuedLines {
  std::vector<text::LayoutLine> lines;  // all of the paragraph's, the placed ones first
  ParagraphLineInput input;             // what they were broken from, insets included
  double push_down = 0;                 // of the first continued line
};
std::optional<ContinuedLines> wrap_continued_lines(const ParagraphLineInput& input,
                                                   std::span<const text::LayoutLine> lines, std::size_t placed,
                                                   double left_indent, double right_indent,
                                                   const FloatWrapContext& context);

// What the piece of a paragraph between its page (or column) breaks was broken from,
// so that the piece can be wrapped on its own page: piece 0 is what stands before the
// first break, piece k what stands between breaks k and k + 1 (the breaks themselves
// left out). A later piece's first line continues the paragraph, so it has neither
// first-line nor hanging indent. Only breaks among the paragraph's own items count, as
// they are the ones that end its lines; a piece past the last break has no items.
ParagraphLineInput piece_line_input(const ParagraphLineInput& whole, std::size_t piece);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOAT_FLOAT_WRAP_H_

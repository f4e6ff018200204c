// Tested by tests/cpp/layout/flow/note_placement_test.cpp.
#include "layout/flow/note_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <variant>

#include "layout/flow/rich_text_output.h"
#include "text/font/shaping_cache.h"

namespace tavro::layout {
namespace {

// Slack for the rounding that builds up when line heights are summed, so that lines filling the
// body exactly still fit.
constexpr double kNoteFitTolerance = 0.01;

// The endnote references of the items, groups included, in order.
void collect_endnote_references(const std::vector<text::PageItem>& items, std::vector<std::uint32_t>& out) {
  std::vector<const std::vector<text::PageItem>*> stack{&items};
  while (!stack.empty()) {
    const auto* list = stack.back();
    stack.pop_back();
    // Groups are pushed last to first so that the stack gives back the first one first.
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
      if (const auto* group = std::get_if<text::Group>(&*it)) stack.push_back(&group->children);
      if (const auto* group = std::get_if<text::TransformedGroup>(&*it)) stack.push_back(&group->children);
    }
    for (const text::PageItem& item : *list) {
      const std::optional<text::NoteReference>* reference = nullptr;
      if (const auto* plain = std::get_if<text::PlainText>(&item)) reference = &plain->note_reference;
      if (const auto* rich = std::get_if<text::RichText>(&item)) reference = &rich->note_reference;
      // Footnote references are left out here; only those flagged as endnotes count.
      if (reference && *reference && (*reference)->endnote == 1) out.push_back((*reference)->note_id);
    }
  }
}

}  // namespace

Result<std::optional<NoteMark>, document::TextLayoutError> make_note_mark(text::FontContext& fonts, std::int32_t id) {
  auto face = fonts.resolve_font_family("serif", false, false, true);
  // Having no face, or failing to shape the digits, is not an error: the result is an empty mark
  // and the note is shown without one. Only a face that resolves but is not loaded fails the call.
  if (!face) return std::optional<NoteMark>();
  NoteMark mark;
  mark.text = std::to_string(id);
  auto glyphs = text::shape_text_run(fonts, *face, mark.text, kNoteMarkSize);
  if (!glyphs) return std::optional<NoteMark>();
  if (fonts.find_loaded(*face) == nullptr) {
    return Err(document::TextLayoutError{document::TextLayoutErrorKind::FontNotFound,
                                         "FontId(" + std::to_string(*face) + ") not loaded"});
  }
  mark.glyph_ids = std::move(glyphs->glyph_ids);
  mark.advances = std::move(glyphs->advances);
  mark.font = *face;
  mark.size = kNoteMarkSize;
  mark.rise = kNoteMarkRise;
  return std::optional<NoteMark>(std::move(mark));
}

// Places up to `count` lines from `first` downwards from `y` and returns the height they took,
// which the caller adds to its own position. A count past the note's end is cut short.
double place_note_lines(std::vector<text::PageItem>& items, const PageGeometry& geometry, const LaidOutNote& note,
                        std::size_t first, std::size_t count, bool continued, double y, std::uint64_t page_index,
                        const ImageTable& images) {
  double pen = y;
  const std::size_t end = std::min(first + count, note.lines.size());
  // The mark belongs to the start of a note, so a part carried on from an earlier page gets none,
  // and there must be a line to align it with.
  if (!continued && note.mark && first < end) {
    const NoteLine& line = note.lines[first];
    const LaidOutParagraph& p = *line.paragraph;
    text::PlainText mark;
    mark.glyph_ids = note.mark->glyph_ids;
    mark.advances = note.mark->advances;
    mark.text = note.mark->text;
    mark.x = geometry.left;
    // Raised from the first line's baseline. With y 700, extra height 4, ascent 10 and rise 3, the
    // mark's baseline is at 711.
    mark.baseline = y + (line.first_of_paragraph ? p.extra_height : 0) + p.lines[line.line].ascent - note.mark->rise;
    mark.size = note.mark->size;
    mark.color = text::Color{0, 0, 0, 1};
    mark.font = note.mark->font;
    items.push_back(std::move(mark));
  }
  for (std::size_t k = first; k < end; ++k) {
    const NoteLine& line = note.lines[k];
    const LaidOutParagraph& p = *line.paragraph;
    // The paragraph's extra height stands above its first line only.
    const double dy = line.first_of_paragraph ? 0 : -p.extra_height;
    emit_rich_text_lines(std::span(p.lines).subspan(line.line, 1), p, images, geometry.left + kNoteIndent, pen, dy,
                         items);
    // Zero, subnormal, infinite and NaN heights draw no bar.
    if (p.changed && std::isnormal(line.height)) draw_change_bar(geometry, page_index, items, pen, line.height);
    pen += line.height;
  }
  return pen - y;
}

void append_endnote_pages(std::vector<SharedPage>& pages, const FootnoteCache& notes, const PageGeometry& geometry,
                          const ImageTable& images) {
  if (notes.notes.empty()) return;
  std::vector<std::uint32_t> references;
  for (const SharedPage& page : pages) collect_endnote_references(page->items, references);
  std::vector<std::uint32_t> order;
  // Each note is placed once, at its first reference: 3, 1, 3 gives 3, 1.
  for (std::uint32_t id : references) {
    if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
  }
  const double limit = geometry.body_height() + kNoteFitTolerance;
  const double width = geometry.text_width();
  std::uint64_t physical = pages.size() + 1;
  // Displayed numbers carry on from the last page's own, which may differ from its physical
  // number, and stop rising at the largest value instead of wrapping to 0.
  std::uint64_t displayed = pages.empty() ? 1 : pages.back()->displayed_page_number;
  if (!pages.empty() && displayed != std::numeric_limits<std::uint64_t>::max()) ++displayed;
  auto page = std::make_shared<LayoutPageRecord>();
  double used = 0;
  // Closes the page being filled and starts an empty one. The record has been moved into `pages`,
  // so a fresh one must replace it before any more lines are placed.
  auto finish = [&] {
    page->width = geometry.width;
    page->height = geometry.height;
    page->page_number = physical++;
    page->displayed_page_number = displayed;
    if (displayed != std::numeric_limits<std::uint64_t>::max()) ++displayed;
    pages.push_back(std::move(page));
    page = std::make_shared<LayoutPageRecord>();
    used = 0;
  };
  for (std::uint32_t id : order) {
    // The lookup compares the width bit for bit, so it finds only notes laid out at exactly this
    // text width; others are skipped.
    const LaidOutNote* note = notes.find(id, true, width);
    if (!note) continue;
    std::size_t i = 0;
    while (i < note->lines.size()) {
      std::size_t taken = 0;
      double height = 0;
      // Takes as many lines as still fit. With a limit of 100.01, 60 used and lines of 15, two are
      // taken and the third, which would reach 105, waits.
      while (i + taken < note->lines.size() && used + height + note->lines[i + taken].height <= limit) {
        height += note->lines[i + taken].height;
        ++taken;
      }
      if (taken == 0) {
        // The same line is tried again on an empty page. There it either fits or is forced below,
        // so the loop always advances.
        if (used != 0) {
          finish();
          continue;
        }
        taken = 1;  // a line taller than the body, alone on its page
      }
      // `physical` is still the number of the page being filled, since finish() raises it only on
      // closing. A start index other than 0 marks the part as continued.
      used += place_note_lines(page->items, geometry, *note, i, taken, i != 0, geometry.top + used, physical, images);
      i += taken;
    }
  }
  // Closes the last, partly filled page; if nothing was placed on it, no blank page is added.
  if (!page->items.empty()) finish();
}

}  // namespace tavro::layout

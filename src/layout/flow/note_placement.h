// Notes onto pages: place_note_lines draws a range of a laid-out note's lines (the
// footnotes at the foot of a page), append_endnote_pages sets the endnotes after the
// last page of the document, one after another on pages of their own.
// Tested by tests/cpp/layout/flow/note_placement_test.cpp.
#ifndef TAVRO_LAYOUT_FLOW_NOTE_PLACEMENT_H_
#define TAVRO_LAYOUT_FLOW_NOTE_PLACEMENT_H_

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/flow/flow_item.h"
#include "layout/flow/image_table.h"
#include "layout/flow/page_geometry.h"
#include "layout/flow/page_records.h"
#include "text/font/font_context.h"

namespace tavro::layout {

// Note text stands this far in from the left margin.
inline constexpr double kNoteIndent = 12;
// The size of a note's mark, and how far its baseline stands above the first line's.
inline constexpr double kNoteMarkSize = 4.64;
inline constexpr double kNoteMarkRise = 2.64;

// The mark of note `id`: the id in decimal in the serif family at kNoteMarkSize,
// raised by kNoteMarkRise, its face's use recorded. Nothing when the family cannot be
// resolved or the text not shaped (the note is then shown without its number).
// Errors: FontNotFound "FontId({}) not loaded".
[[nodiscard]] Result<std::optional<NoteMark>, document::TextLayoutError> make_note_mark(text::FontContext& fonts,
                                                                                      std::int32_t id);

// Draws lines [first, first + count) of the note from y (the top of the first) and
// returns their height; change bars beside changed paragraphs use the page index.
// Unless `continued` (an earlier part of the note was drawn already), the note's mark
// stands at the left margin before its first line.
double place_note_lines(std::vector<text::PageItem>& items, const PageGeometry& geometry, const LaidOutNote& note,
                        std::size_t first, std::size_t count, bool continued, double y, std::uint64_t page_index,
                        const ImageTable& images);

// The endnotes the pages refer to (text items' note references), each once, in order
// of first appearance, set on new pages after the last one: as many lines as fit on
// each page, a line taller than the body alone on a page. Pages have no header or
// footer; an empty page is not added. Notes the cache lacks are skipped.
void append_endnote_pages(std::vector<SharedPage>& pages, const FootnoteCache& notes, const PageGeometry& geometry,
                          const ImageTable& images);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOW_NOTE_PLACEMENT_H_

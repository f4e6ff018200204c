// Whole items added to and removed from the end of the main body: what Document's
// add_paragraph, add_table and remove_content change. Each drops both cached layouts.
// A removed item's comment marks stay in the body where the item stood (a comment
// whose anchor lay in it would otherwise be left in the comments part with none, or
// with half a range), and so does the start or end of a bookmark whose other end stays
// (half a bookmark would be lost); nothing else that points into removed content (a
// bookmark wholly inside, relationships) is adjusted, as Word leaves such references to
// be ignored.
// Tested by tests/cpp/document/edit/body_content_test.cpp.
//
// Each refuses a body kept in the strict vocabulary (check_part_editable) before it
// changes anything: such a body is not modelled, and a save keeps the stored part, so
// an edit would be lost without a word.
//
//   TAVRO_ASSIGN_OR_RETURN(size_t at, append_body_paragraph(document, "Hello"));
#ifndef TAVRO_DOCUMENT_EDIT_BODY_CONTENT_H_
#define TAVRO_DOCUMENT_EDIT_BODY_CONTENT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::document {

// Word's own limits on a table: larger ones are refused before anything is built, so
// that neither memory nor the 32-bit widths of the grid can be exhausted.
inline constexpr uint64_t kMaxTableColumns = 63;
inline constexpr uint64_t kMaxTableRows = 32767;
// The usable width of a default page (6.5 inches), shared out among the columns.
inline constexpr int64_t kNewTableWidthTwips = 9360;

// Why a table of this size is refused ("a table has at most 32767 rows, not 40000",
// rows checked first, then "... 63 columns, not 64"), or nothing within the limits.
[[nodiscard]] std::optional<std::string> table_size_refusal(uint64_t rows, uint64_t cols);

// Appends a paragraph without properties holding the text in one run (no run when it
// is empty) as the last body item; gives its index in block paragraph order.
// Error: that of check_part_editable.
[[nodiscard]] Result<size_t, DocumentError> append_body_paragraph(WordDocument& document, std::string_view text);
// The same for a caller that keeps the body's count of block paragraphs
// (`block_paragraphs`, what count_block_paragraphs gives): constant time instead of a
// walk of the body, so that appending stays linear in the number of appends.
[[nodiscard]] Result<size_t, DocumentError> append_body_paragraph(WordDocument& document, std::string_view text,
                                                                  size_t block_paragraphs);

// Appends a table of `rows` rows of `cols` empty cells as the last body item; gives its
// index in block table order. Each grid column is 9360 / cols twips (integer division),
// the table as wide as their sum; cells have no properties and one empty paragraph.
// Errors: Other with the text of table_size_refusal; that of check_part_editable.
[[nodiscard]] Result<size_t, DocumentError> append_body_table(WordDocument& document, uint64_t rows, uint64_t cols);
// The same given the body's count of block tables (what collect_block_tables finds).
[[nodiscard]] Result<size_t, DocumentError> append_body_table(WordDocument& document, uint64_t rows, uint64_t cols,
                                                              size_t block_tables);

// Removes the body item at `index` (paragraphs, tables, content controls and retained
// blocks at the top level), with all it holds; false when there is none. The comment
// range starts, ends and references it held go, in their order, to the start of the
// first paragraph after it (in a table cell or a control too), or else to the end of
// the last one before it; with no paragraph left they go with the item. The cached
// layouts are dropped either way. A bookmark start or end it holds whose other end
// stands outside it stays where the item stood, as a body-level marker. A body-level
// bookmark start or end removed goes with the rest of its bookmark: the other body-level
// markers of it, and its markers among a paragraph's own children (that paragraph is
// read again from its written form without them). Linear in the item and in the body
// up to the paragraph that takes the marks; in the whole body when the item holds
// bookmarks. Errors: that of check_part_editable; "cannot remove one end of a bookmark
// whose other end is nested in a paragraph" (in a hyperlink, a control, a tracked
// change there), before any change.
[[nodiscard]] Result<bool, DocumentError> remove_body_item(WordDocument& document, uint64_t index);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_EDIT_BODY_CONTENT_H_

// Items present on one side only, written whole as inserted, deleted or moved:
// paragraphs (every child wrapped, a hyperlink's children inside it, the paragraph mark
// marked), tables and rows (a
// marker in each row's properties) and the rows inside a table's row-level content
// controls; and the final-paragraph rule, which moves the revision of a paragraph
// mark that no paragraph follows onto the mark of the paragraph before it.
// Tested by tests/cpp/document/compare/item_marks_test.cpp.
//
//   std::vector<MarkedPiece> pieces = ...;
//   TAVRO_ASSIGN_OR_RETURN(std::string p, write_inserted_paragraph(paragraph, context));
//   pieces.push_back({.paragraph = true, .xml = std::move(p)});
#ifndef TAVRO_DOCUMENT_COMPARE_ITEM_MARKS_H_
#define TAVRO_DOCUMENT_COMPARE_ITEM_MARKS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/revision_markup.h"
#include "document/document_error.h"
#include "oxml/body/document_part.h"

namespace tavro::document {

// One piece of a marked item sequence. The paragraph flag lets the final-paragraph rule
// mark the piece's paragraph mark; the paragraphs it was written from (either may be
// absent) give the properties the mark must restore when it is resolved. The rule looks
// past range markers for that paragraph; a block (table or content control) there lets
// the final paragraph be written whole instead.
struct MarkedPiece {
  bool paragraph = false;
  bool range_marker = false;
  bool block = false;
  std::string xml;
  const oxml::CT_P* base_paragraph = nullptr;
  const oxml::CT_P* edited_paragraph = nullptr;
};

// The paragraph's w:pPr (empty properties when none) with a marker of `kind` under a
// fresh id in its w:rPr. Errors: the allocator's, the writer's, the container insertion's.
[[nodiscard]] Result<std::string, DocumentError> write_marked_paragraph_properties(const oxml::CT_P* paragraph,
                                                                                  std::string_view kind,
                                                                                  RevisionWriteContext& context);

// The whole paragraph, every child but its properties wrapped in w:ins / w:del (deleted
// text as w:delText; a hyperlink's children each wrapped inside it), its mark marked.
// The mark's id is taken first, then one per wrapped child in document order.
[[nodiscard]] Result<std::string, DocumentError> write_inserted_paragraph(const oxml::CT_P& paragraph,
                                                                         RevisionWriteContext& context);
[[nodiscard]] Result<std::string, DocumentError> write_deleted_paragraph(const oxml::CT_P& paragraph,
                                                                        RevisionWriteContext& context);

// A marker of `kind` (fresh id) on the paragraph mark of the last piece. Error:
// "comparison needs an adjacent paragraph for a final paragraph change".
[[nodiscard]] Result<void, DocumentError> mark_preceding_paragraph_mark(std::vector<MarkedPiece>& pieces,
                                                                       std::string_view kind,
                                                                       RevisionWriteContext& context);
// The same with the move id. Error: "... for a final paragraph move".
[[nodiscard]] Result<void, DocumentError> mark_preceding_paragraph_mark_for_move(std::vector<MarkedPiece>& pieces,
                                                                                std::string_view kind,
                                                                                int32_t move_id,
                                                                                RevisionWriteContext& context);

// A marker on the paragraph mark of pieces[index] (a fresh id unless `move_id`). Errors:
// the adjacent-paragraph ones when the piece is missing or no paragraph, "paragraph XML
// has no start".
[[nodiscard]] Result<void, DocumentError> mark_paragraph_mark_of_piece(std::vector<MarkedPiece>& pieces,
                                                                      std::optional<size_t> index,
                                                                      std::string_view kind,
                                                                      std::optional<int32_t> move_id,
                                                                      RevisionWriteContext& context);

// The paragraph with every child wrapped and its own mark unmarked: its own w:pPr, or
// `own_properties` in its place when given (the final-paragraph rule passes the
// properties the merged paragraph must take on each resolution).
[[nodiscard]] Result<std::string, DocumentError> write_inserted_final_paragraph(
    const oxml::CT_P& paragraph, RevisionWriteContext& context,
    std::optional<std::string_view> own_properties = std::nullopt);
[[nodiscard]] Result<std::string, DocumentError> write_deleted_final_paragraph(
    const oxml::CT_P& paragraph, RevisionWriteContext& context,
    std::optional<std::string_view> own_properties = std::nullopt);
[[nodiscard]] Result<std::string, DocumentError> write_moved_final_paragraph(
    const oxml::CT_P& paragraph, std::string_view kind, int32_t move_id, RevisionWriteContext& context,
    std::optional<std::string_view> own_properties = std::nullopt);

// A block item as one side of a move ("moveFrom" or "moveTo"), every mark under the move
// id. Error: "comparison cannot move a content-control or opaque body node".
[[nodiscard]] Result<std::string, DocumentError> mark_moved_item(const oxml::BodyItem& item, std::string_view kind,
                                                                int32_t move_id, RevisionWriteContext& context);

// The table with a marker (fresh id each) in every row, those of its row-level content
// controls after the direct ones. Error: "comparison could not correlate table content
// controls while marking rows", the serializers'.
[[nodiscard]] Result<std::string, DocumentError> mark_whole_table(const oxml::CT_Tbl& table, std::string_view kind,
                                                                 RevisionWriteContext& context);
[[nodiscard]] Result<std::string, DocumentError> mark_whole_row(const oxml::CT_Row& row, std::string_view kind,
                                                               RevisionWriteContext& context);
// The control's XML with its content rewritten: rows and tables marked, the rest as is.
[[nodiscard]] Result<std::string, DocumentError> mark_control_rows(const oxml::CT_Sdt& control, std::string_view kind,
                                                                  RevisionWriteContext& context,
                                                                  std::string_view control_xml);

// Errors: Oxml (the writer's), "comparison XML is not UTF-8: {}".
[[nodiscard]] Result<std::string, DocumentError> serialize_row(const oxml::CT_Row& row);

// The root's direct children named "w:{local_name}" replaced in order. Error:
// "comparison expected {n} direct w:{name} elements, found {m}".
[[nodiscard]] Result<std::string, DocumentError> replace_direct_children(std::string_view element_xml,
                                                                        std::string_view local_name,
                                                                        std::span<const std::string> replacements);

// Which side of the comparison a piece was written for: an item on both (paired or
// unchanged), on the base alone (deleted, a move's source) or on the edited alone.
enum class PieceSide : uint8_t { Both, Deleted, Inserted };

// Gives the pieces written for the edited side alone (one side per piece) fresh ids for
// the bookmarks and drawings (wp:docPr) whose ids another piece holds too: a changed
// paragraph written as a deleted and an inserted copy, or a moved one, holds them
// twice, and the format wants them unique. A bookmark whose end stands in another piece
// is renumbered only when every end can follow: ends in inserted pieces take the fresh
// id, ends in deleted ones keep theirs, and an end in a piece of both sides, inside a
// paragraph or hyperlink, is written as a deleted end under the old id followed by an
// inserted one under the new. Fresh ids come from the revision id allocator (drawing
// ids also avoid every drawing id of the pieces). Errors: "comparison XML scan failed:
// {}", an attribute's text, the allocator's.
[[nodiscard]] Result<void, DocumentError> renew_shared_pairing_ids(std::vector<MarkedPiece>& pieces,
                                                                  const std::vector<PieceSide>& sides,
                                                                  RevisionWriteContext& context);

// The bookmark and drawing (wp:docPr) ids of a marked story that stand outside every
// insertion and move destination, and all its drawing ids as numbers.
struct StoryPairingIds {
  std::set<std::string, std::less<>> drawings_outside;
  std::set<std::string, std::less<>> bookmarks_outside;
  std::set<int64_t> drawing_numbers;
};

// Error: "comparison XML scan failed: {}", an attribute's text.
[[nodiscard]] Result<StoryPairingIds, DocumentError> story_pairing_ids(std::string_view story);

// The marked story with the ids inside each insertion or move destination renumbered
// where the same ids stand outside them: every drawing id (wp:docPr), and every bookmark
// id whose start and end both stand inside that one insertion. Marking the pieces
// cannot see everything a paragraph written as a deleted and an inserted copy holds (a
// text box host is put back after marking, and a host may hold its text box twice, as
// a choice and its fallback). Fresh ids come from the revision id allocator; drawing ids
// also avoid every drawing id of the story. Errors: "comparison XML scan failed: {}",
// an attribute's text, the allocator's.
//
// With `elsewhere`, the ids that stand outside insertions in the comparison's other
// stories count as standing outside here too; a bookmark id that only they hold outside
// insertions is renumbered in all its uses here (all inside insertions), and fresh
// drawing ids also avoid (and are added to) its drawing numbers.
[[nodiscard]] Result<std::string, DocumentError> renew_inserted_pairing_ids(std::string story,
                                                                           RevisionWriteContext& context,
                                                                           StoryPairingIds* elsewhere = nullptr);

// The marked stories of one comparison (the main story's body and every related story
// part) renewed against each other: bookmark and drawing ids must be unique across a
// document's parts, and an insertion in one story may bring an id that another story
// holds outside its insertions. Errors: those of renew_inserted_pairing_ids.
[[nodiscard]] Result<void, DocumentError> renew_pairing_ids_across_stories(std::vector<std::string>& stories,
                                                                           RevisionWriteContext& context);

// The final-paragraph rule for one-sided paragraphs (`kind` "ins", "del", "moveFrom" or
// "moveTo") that no paragraph follows. Consecutive one-sided paragraphs of one kind
// before it were written whole from piece `group_start` on; the mark of the paragraph
// piece before them (past range markers) is marked once (with `move_id` for a move),
// and the final paragraph is appended with its own mark unmarked and carrying the
// properties that piece's paragraph has on the other side, so that resolving either way
// restores them. With no paragraph there but a block before the group, or with
// `whole_allowed` (a block after it, or a story that may be left without a paragraph),
// no mark can take the revision: the final paragraph is written whole, mark and all,
// and resolution removes the group as a whole where it goes. With `whole_allowed` the
// same is done when that paragraph or the final one carries a section break, which the
// joined paragraph would lose or gain.
[[nodiscard]] Result<void, DocumentError> append_final_paragraph(std::vector<MarkedPiece>& pieces,
                                                                size_t group_start, const oxml::CT_P& paragraph,
                                                                std::string_view kind, std::optional<int32_t> move_id,
                                                                bool whole_allowed, std::string_view location,
                                                                RevisionWriteContext& context,
                                                                std::vector<ComparisonDiagnostic>& diagnostics);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_ITEM_MARKS_H_

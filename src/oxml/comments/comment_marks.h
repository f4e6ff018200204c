// The marks that anchor comments in a story's paragraphs: inserting a comment's
// reference run, and removing every mark of a set of comments (range starts, range
// ends, reference items) from paragraphs, tables and content controls.
// Tested by tests/cpp/oxml/comments/comment_marks_test.cpp.
//
// A paragraph places the items it keeps beside its runs (retained fragments, comment
// range markers, bookmarks, tracked changes, equations, inline content controls,
// hyperlink spans) by run index; these operations keep every such index pointing at the
// same neighbours when a run comes or goes, then write the paragraph and read it back
// (reparse_paragraph_xml) so that what the reader derives from the XML is rebuilt.
// None of them fails: ids that occur nowhere change nothing.
//
// Nested tables and controls are walked with an explicit stack. Each paragraph costs
// time linear in its items times its run count at worst.
//
//   insert_comment_reference_run(paragraph, 2, 7);  // a w:commentReference before run 2
//   strip_comment_markers_in_blocks(body.items, {7});
#ifndef TAVRO_OXML_COMMENTS_COMMENT_MARKS_H_
#define TAVRO_OXML_COMMENTS_COMMENT_MARKS_H_

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "oxml/body/document_part.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/content_control/content_control.h"
#include "oxml/table/table.h"

namespace tavro::oxml {

using CommentIdSet = std::unordered_set<int32_t>;

// The run that holds only a reference to comment `id`: no properties, nothing retained.
CT_R comment_reference_run(int32_t id);

// Inserts comment_reference_run(id) at run index `index` (equal to the run count:
// after the last run). Every item anchored at `index` or later moves with the run that
// followed; a hyperlink that holds runs on both sides is split in two around the new
// run, so the reference stands outside every hyperlink. An index past the run count
// changes nothing.
void insert_comment_reference_run(CT_P& paragraph, size_t index, int32_t id);

// Removes the comment reference items of the ids from the run, moving its retained
// children with the items they followed. True when it removed any.
bool remove_comment_references_from_run(CT_R& run, const CommentIdSet& ids);

// Removes the paragraph's range markers of the ids and the references of the ids in
// its direct runs. A run left with nothing (no content, no retained child, no alternate
// drawing) is deleted and the paragraph's anchors renumbered; a hyperlink left with
// neither runs, retained children nor tracked changes goes too.
void remove_comment_marks_from_paragraph(CT_P& paragraph, const CommentIdSet& ids);

// The marks of the ids in a paragraph and its inline content controls (where a run left
// empty stays: a control's content is not renumbered).
void strip_comment_markers_in_paragraph(CT_P& paragraph, const CommentIdSet& ids);
// ... in a table: its row-level and cell-level controls and every cell's blocks.
void strip_comment_markers_in_table(CT_Tbl& table, const CommentIdSet& ids);
// ... in the content of a content control.
void strip_comment_markers_in_inline_items(std::vector<ControlContent>& items, const CommentIdSet& ids);
// ... in a block list (a story body).
void strip_comment_markers_in_blocks(std::vector<BodyItem>& items, const CommentIdSet& ids);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMENTS_COMMENT_MARKS_H_

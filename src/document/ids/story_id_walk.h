// The pieces that identifier normalisation before a save is built from: one
// document-order walk over the paragraphs of a story (a list of body items), the
// collectors and remappers of bookmark, comment and numbering ids built on it, the
// rewrite of bookmark ids inside a paragraph's retained XML, and the sort orders
// applied to the records whose ids were remapped.
// Tested by tests/cpp/document/ids/story_id_walk_test.cpp.
//
// The walk uses an explicit stack (tables, cells and content controls nest as deep as
// the readers allow) and visits, in document order: body paragraphs; tables row by
// row, the row-level content controls anchored at a position before the row there
// (those anchored after the last row at the end), rows cell by cell in the same way;
// content-control content; and after each paragraph the content of its inline
// content controls, whatever their run position. A row- or cell-level control anchored
// past the last row or cell is visited at the end, where it is written. Retained XML
// inside control content is not visited; runs there only by the comment remapper.
// Collectors append an id only when the list does not hold it yet (first occurrence
// wins); remappers leave ids that are not keys of the map alone. Nothing fails.
//
//   std::vector<int32_t> ids;
//   collect_bookmark_start_ids(doc.body.body.items, members, ids);
#ifndef TAVRO_DOCUMENT_IDS_STORY_ID_WALK_H_
#define TAVRO_DOCUMENT_IDS_STORY_ID_WALK_H_

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "document/ids/identifier_inventory.h"
#include "oxml/body/document_part.h"
#include "oxml/comments/comments_extended_part.h"
#include "oxml/comments/comments_part.h"
#include "oxml/numbering/numbering.h"

namespace tavro::document {

using IdMap32 = std::unordered_map<int32_t, int32_t>;
using IdMapU32 = std::unordered_map<uint32_t, uint32_t>;
using Story = std::vector<oxml::BodyItem>;

// Calls visit(paragraph) for every paragraph of the story in the order above.
void for_each_story_paragraph(Story& story, const std::function<void(oxml::CT_P&)>& visit);
void for_each_story_paragraph(const Story& story, const std::function<void(const oxml::CT_P&)>& visit);

// Bookmark start markers with an id in `members`.
void collect_bookmark_start_ids(const Story& story, const IdSet32& members, std::vector<int32_t>& ids);
// Comment range starts (not ends) with an id in `include` and not in `exclude`.
void collect_comment_range_start_ids(const Story& story, const IdSet32& include, const IdSet32& exclude,
                                     std::vector<int32_t>& ids);
// Paragraph numbering ids in `include` and not in `exclude`. Numbering ids are the
// model's unsigned 32-bit numbers.
void collect_paragraph_numbering_ids(const Story& story, const IdSetU32& include, const IdSetU32& exclude,
                                     std::vector<uint32_t>& ids);

// remap_bookmark_ids_in_paragraph_xml on every paragraph.
void remap_bookmark_ids_in_story(Story& story, const IdMap32& map);
// Comment range markers, starts and ends, and the comment references of the
// paragraph's own runs and of the runs inside its inline content controls.
void remap_comment_ids_in_story(Story& story, const IdMap32& map);
// The paragraph's numbering id.
void remap_paragraph_numbering_ids(Story& story, const IdMapU32& map);

// Rewrites the w:id value of each retained fragment that begins "<w:bookmarkStart " or
// "<w:bookmarkEnd " and whose first w:id="..." parses as a signed 32-bit key of the
// map; every other byte stays. Then re-derives the bookmark markers from the paragraph
// (kept as they were when that fails).
void remap_bookmark_ids_in_paragraph_xml(oxml::CT_P& paragraph, const IdMap32& map);

// Stable sorts: comments by their signed id; commentsExtended entries by paraId,
// byte by byte (a prefix first); abstract numberings and numbering instances by their
// id as unsigned 32-bit numbers.
void sort_comments_by_id(std::vector<oxml::CommentEntry>& list);
void sort_comments_extended_by_para_id(std::vector<oxml::CommentExEntry>& list);
void sort_abstract_numberings_by_id(std::vector<oxml::CT_AbstractNum>& list);
void sort_numbering_instances_by_id(std::vector<oxml::CT_Num>& list);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_IDS_STORY_ID_WALK_H_

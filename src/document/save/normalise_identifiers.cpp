// Tested by tests/cpp/document/save/normalise_identifiers_test.cpp.
//
// Five phases, each finished before the next starts, all on the main document body
// and the comments, commentsExtended and numbering models:
//   1. bookmarks that edits added get the lowest ids free among those read;
//   2. bookmarks the table-of-contents rebuild staged get consecutive ids above every
//      other bookmark, rewritten in the serialized body, which is then read back;
//   3. comments that edits added continue after the comment ids read;
//   4. when no comment was read at all, the comments' paragraph ids are renumbered
//      from 00000001 in comment order and commentsExtended follows them;
//   5. numbering instances (and the abstract numberings only they use) that edits
//      added continue after the ids read.
// Every phase collects the ids to change in document order, allocates all new ids,
// and only then rewrites, so that an old id equal to another one's new id cannot be
// renamed twice. Phases 1, 3 and 5 allocate from copies of the as-read sets; only
// phase 2 changes the registries of ids in use and as read.
#include "document/save/normalise_identifiers.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/ids/comment_paragraph_id.h"
#include "document/ids/id_allocation.h"
#include "document/ids/story_id_walk.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/field/identity_attributes.h"

namespace tavro::document {
namespace {

// Comment paragraph ids are eight hexadecimal digits; the counter stops below the top.
constexpr uint64_t kCommentParagraphIdLimit = std::numeric_limits<uint32_t>::max();

// The ids of `ids` in order, each once.
template <class T>
class OrderedIds {
 public:
  void add(T id) {
    if (seen_.insert(id).second) list_.push_back(id);
  }
  void add_all(const std::vector<T>& ids) {
    for (T id : ids) add(id);
  }
  const std::vector<T>& list() const { return list_; }

 private:
  std::vector<T> list_;       // first occurrences, in order
  std::unordered_set<T> seen_;
};

// Replaces every old id of `pairs` by its new one in `set`: all removed first, then all
// added, so that an id that is both one pair's new id and another's old one stays.
template <class Set, class Pairs>
void rename_in_set(Set& set, const Pairs& pairs) {
  for (const auto& [from, to] : pairs) set.erase(from);
  for (const auto& [from, to] : pairs) set.insert(to);
}

// The body's items for reading, and for changing: a phase takes the second only once it
// found something to rewrite, so an unedited body is never cloned or marked.
const Story& body_items(const WordDocument& document) { return document.body->body.items; }
Story& body_items_to_edit(WordDocument& document) { return document.body.edit().body.items; }

Result<void, DocumentError> renumber_authored_bookmarks(WordDocument& document) {
  IdentifierInventory& inventory = document.identifier_inventory;
  std::vector<int32_t> ids;
  collect_bookmark_start_ids(body_items(document), inventory.authored_bookmark_ids, ids);
  if (ids.empty()) return {};
  IdSet32 taken = inventory.bookmark_ids_as_read;
  IdMap32 map;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t id : ids) {
    TAVRO_ASSIGN_OR_RETURN(const int32_t fresh, allocate_bookmark_id(taken));
    map.emplace(id, fresh);
    pairs.emplace_back(id, fresh);
  }
  remap_bookmark_ids_in_story(body_items_to_edit(document), map);
  rename_in_set(inventory.authored_bookmark_ids, pairs);
  return {};
}

Result<void, DocumentError> renumber_table_of_contents_bookmarks(WordDocument& document) {
  IdentifierInventory& inventory = document.identifier_inventory;
  std::vector<int32_t> ids;
  collect_bookmark_start_ids(body_items(document), inventory.toc_bookmark_ids, ids);
  if (ids.empty()) return {};
  // Above every bookmark that is not staged; 1 when there is none.
  std::optional<int32_t> largest;
  for (int32_t id : inventory.bookmark_ids)
    if (inventory.toc_bookmark_ids.count(id) == 0 && (!largest || id > *largest)) largest = id;
  int64_t next = largest ? int64_t{*largest} + 1 : 1;
  oxml::IdentityRemap remap;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t id : ids) {
    if (next > std::numeric_limits<int32_t>::max())
      return Err(DocumentError::other("table of contents exhausted the bookmark ID range"));
    const auto fresh = static_cast<int32_t>(next++);
    if (fresh == id) continue;
    remap.bookmark_ids.emplace(std::to_string(id), std::to_string(fresh));
    pairs.emplace_back(id, fresh);
  }
  if (pairs.empty()) return {};
  // The staged bookmarks may sit in retained XML the model does not name, which only
  // the serialized body shows.
  TAVRO_ASSIGN_OR_RETURN(const std::string xml, oxml::write_document_part(*document.body));
  TAVRO_ASSIGN_OR_RETURN(const std::string renamed, oxml::scan_story_identity_attributes(xml, remap));
  TAVRO_ASSIGN_OR_RETURN(oxml::DocumentBody body, oxml::read_document_part(renamed));
  document.body = std::move(body);
  rename_in_set(inventory.bookmark_ids, pairs);
  rename_in_set(inventory.bookmark_ids_as_read, pairs);
  rename_in_set(inventory.toc_bookmark_ids, pairs);
  return {};
}

// Gives the comments' paragraphs the ids 00000001, 00000002, ... in comment order and
// translates the commentsExtended entries that name them.
Result<void, DocumentError> renumber_comment_paragraph_ids(WordDocument& document) {
  std::unordered_map<std::string, std::string> map;
  uint64_t counter = 1;
  for (oxml::CommentEntry& comment : document.comments->comments) {
    for (std::optional<std::string>& id : comment.paragraph_ids) {
      if (!id) continue;
      if (counter >= kCommentParagraphIdLimit)
        return Err(DocumentError::other("comment paragraph id range is exhausted"));
      std::string fresh = comment_paragraph_id_text(static_cast<uint32_t>(counter++));
      // A paragraph id read twice keeps the first paragraph's new id for its entries.
      map.emplace(*id, fresh);
      *id = std::move(fresh);
    }
  }
  if (!document.comments_extended) return {};
  const auto translate = [&](std::string& id) {
    if (const auto it = map.find(id); it != map.end()) id = it->second;
  };
  for (oxml::CommentExEntry& entry : document.comments_extended->entries) {
    translate(entry.para_id);
    if (entry.para_id_parent) translate(*entry.para_id_parent);
  }
  sort_comments_extended_by_para_id(document.comments_extended->entries);
  return {};
}

Result<void, DocumentError> renumber_authored_comments(WordDocument& document) {
  const IdentifierInventory& inventory = document.identifier_inventory;
  std::vector<int32_t> found;
  collect_comment_range_start_ids(body_items(document), inventory.comment_ids, inventory.comment_ids_as_read, found);
  OrderedIds<int32_t> ids;
  ids.add_all(found);
  if (document.comments)
    for (const oxml::CommentEntry& comment : document.comments->comments)
      if (inventory.comment_ids.count(comment.id) != 0 && inventory.comment_ids_as_read.count(comment.id) == 0)
        ids.add(comment.id);
  if (ids.list().empty()) return {};
  IdSet32 taken = inventory.comment_ids_as_read;
  IdMap32 map;
  for (int32_t id : ids.list()) {
    TAVRO_ASSIGN_OR_RETURN(const int32_t fresh, allocate_comment_id(taken));
    map.emplace(id, fresh);
  }
  remap_comment_ids_in_story(body_items_to_edit(document), map);
  if (!document.comments) return {};
  for (oxml::CommentEntry& comment : document.comments->comments)
    if (const auto it = map.find(comment.id); it != map.end()) comment.id = it->second;
  if (inventory.comment_ids_as_read.empty()) {
    sort_comments_by_id(document.comments->comments);
    TAVRO_TRY(renumber_comment_paragraph_ids(document));
  }
  document.comments_modified = true;
  return {};
}

Result<void, DocumentError> renumber_authored_numbering(WordDocument& document) {
  if (!document.numbering) return {};
  const IdentifierInventory& inventory = document.identifier_inventory;
  const oxml::CT_Numbering& numbering = document.numbering->get();
  const IdSetU32& instances_as_read = inventory.numbering_instance_ids_as_read;
  const IdSetU32& abstracts_as_read = inventory.abstract_numbering_ids_as_read;

  std::vector<uint32_t> found;
  collect_paragraph_numbering_ids(body_items(document), inventory.numbering_instance_ids, instances_as_read, found);
  OrderedIds<uint32_t> ids;
  ids.add_all(found);
  for (const oxml::CT_Num& num : numbering.nums)
    if (inventory.numbering_instance_ids.count(num.num_id) != 0 && instances_as_read.count(num.num_id) == 0)
      ids.add(num.num_id);

  // The first w:num of an id is the one a paragraph's numbering resolves to.
  std::unordered_map<uint32_t, uint32_t> abstract_of;
  IdSetU32 pointed_at;
  for (const oxml::CT_Num& num : numbering.nums) {
    abstract_of.emplace(num.num_id, num.abstract_num_id);
    pointed_at.insert(num.abstract_num_id);
  }
  IdSetU32 instances_taken = instances_as_read;
  IdSetU32 abstracts_taken = abstracts_as_read;
  for (const oxml::CT_AbstractNum& abstract : numbering.abstract_nums)
    if (pointed_at.count(abstract.abstract_num_id) == 0) abstracts_taken.insert(abstract.abstract_num_id);

  IdMapU32 instance_map;
  IdMapU32 abstract_map;
  for (uint32_t id : ids.list()) {
    TAVRO_ASSIGN_OR_RETURN(const uint32_t fresh, allocate_pending_id(instances_taken, 1, "numbering instance"));
    instance_map.emplace(id, fresh);
    const auto points = abstract_of.find(id);
    if (points == abstract_of.end()) continue;
    const uint32_t abstract = points->second;
    if (abstracts_as_read.count(abstract) != 0 || abstract_map.count(abstract) != 0) continue;
    TAVRO_ASSIGN_OR_RETURN(const uint32_t fresh_abstract,
                           allocate_pending_id(abstracts_taken, 0, "abstract numbering"));
    abstract_map.emplace(abstract, fresh_abstract);
  }

  const auto remap = [](const IdMapU32& map, uint32_t& id) {
    if (const auto it = map.find(id); it != map.end()) id = it->second;
  };
  if (!instance_map.empty()) remap_paragraph_numbering_ids(body_items_to_edit(document), instance_map);
  // The sorts are stable, so lists already in order need no mutable access either.
  const bool sort = abstracts_as_read.empty() && instances_as_read.empty() &&
                    !(std::is_sorted(numbering.abstract_nums.begin(), numbering.abstract_nums.end(),
                                     [](const oxml::CT_AbstractNum& a, const oxml::CT_AbstractNum& b) {
                                       return a.abstract_num_id < b.abstract_num_id;
                                     }) &&
                      std::is_sorted(numbering.nums.begin(), numbering.nums.end(),
                                     [](const oxml::CT_Num& a, const oxml::CT_Num& b) { return a.num_id < b.num_id; }));
  if (instance_map.empty() && abstract_map.empty() && !sort) return {};
  oxml::CT_Numbering& edited = document.numbering->edit();
  for (oxml::CT_AbstractNum& abstract : edited.abstract_nums) remap(abstract_map, abstract.abstract_num_id);
  for (oxml::CT_Num& num : edited.nums) {
    remap(instance_map, num.num_id);
    remap(abstract_map, num.abstract_num_id);
  }
  if (abstracts_as_read.empty() && instances_as_read.empty()) {
    sort_abstract_numberings_by_id(edited.abstract_nums);
    sort_numbering_instances_by_id(edited.nums);
  }
  return {};
}

}  // namespace

Result<void, DocumentError> normalise_document_identifiers(WordDocument& document) {
  TAVRO_TRY(renumber_authored_bookmarks(document));
  TAVRO_TRY(renumber_table_of_contents_bookmarks(document));
  TAVRO_TRY(renumber_authored_comments(document));
  TAVRO_TRY(renumber_authored_numbering(document));
  return {};
}

}  // namespace tavro::document

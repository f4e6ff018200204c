// Tested by tests/cpp/document/comments/comment_operations_test.cpp.
//
// Every edit runs its fallible steps first (part names and relationships, ids, the
// check that the comments part will write) under a CommentEdit, which puts back what
// they changed when one fails, and only then the models and the body change, which
// cannot fail. A thread is followed
// through the commentsExtended entries: an entry names its comment by the paragraph id
// of the comment's first paragraph, and its parent the same way. Lookups by paragraph
// id go through maps built once per call, so each operation is linear in the comments
// and entries (and, for removal, in the body it strips).
#include "document/comments/comment_operations.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/str_cat.h"
#include "document/comments/comment_ids.h"
#include "document/comments/comment_parts.h"
#include "document/comments/detail/comment_edit.h"
#include "document/comments/package_part_removal.h"
#include "document/edit/block_navigation.h"
#include "document/ids/comment_paragraph_id.h"
#include "document/stories/accepted_text.h"
#include "document/ids/relationship_types.h"
#include "oxml/body/paragraph_helpers.h"
#include "oxml/comments/comment_marks.h"

namespace tavro::document {
namespace {

// Adds, answers, resolves, removes and lists a document's comments, working on the comments model,
// the commentsExtended entries that hold threads and resolved flags, and the range markers in the
// body. The four edits first check that the parts may be edited, then open a CommentEdit and
// commit it as their last step, so an early return leaves it uncommitted. Comments and entries are
// joined by the text of a paragraph id, which the helpers read, choose or write. Listing only
// reads and joins the two models.
Result<const oxml::CT_P*, DocumentError> range_paragraph(const WordDocument& document,
                                                        const CommentPosition& position, std::string_view which) {
  const std::vector<oxml::BodyItem>& items = document.body->body.items;
  const oxml::CT_P* paragraph =
      position.body_index < items.size() ? std::get_if<oxml::CT_P>(&items[position.body_index]) : nullptr;
  if (paragraph == nullptr)
    return Err(DocumentError::other(
        str_cat({"comment range ", which, " body index ", std::to_string(position.body_index), " is not a paragraph"})));
  // An index equal to the run count is allowed and means the place after the last run: with 3
  // runs, 0 to 3 pass and 4 fails.
  if (position.run_index > paragraph->runs.size())
    return Err(DocumentError::other(str_cat({"comment range ", which, " run index ", std::to_string(position.run_index),
                                             " exceeds paragraph run count ",
                                             std::to_string(paragraph->runs.size())})));
  return paragraph;
}

// The parts a comment edit writes: the main part (its marks) and the two comment parts.
Result<void, DocumentError> check_comment_parts_editable(const WordDocument& document) {
  TAVRO_TRY(check_part_editable(document, document.main_part_name));
  // A comment part without a name has nothing to check yet; ensure_comment_parts runs later in the
  // edits that need it.
  if (document.comments_part_name) TAVRO_TRY(check_part_editable(document, *document.comments_part_name));
  if (document.comments_extended_part_name)
    TAVRO_TRY(check_part_editable(document, *document.comments_extended_part_name));
  return Ok{};
}

// Null when the first paragraph has no id, even if a later one does, because entries refer to the
// first paragraph only. The pointer leads into the comment and must not outlive a change to its
// paragraph_ids.
const std::optional<std::string>* first_paragraph_id(const oxml::CommentEntry& comment) {
  if (comment.paragraph_ids.empty() || !comment.paragraph_ids.front()) return nullptr;
  return &comment.paragraph_ids.front();
}

// Gives an index into the comments, the first match when an id occurs twice.
std::optional<size_t> find_comment(const WordDocument& document, int32_t id) {
  if (!document.comments) return std::nullopt;
  const std::vector<oxml::CommentEntry>& comments = document.comments->comments;
  for (size_t i = 0; i < comments.size(); ++i)
    if (comments[i].id == id) return i;
  return std::nullopt;
}

// The comment's own paragraph id, or a new one free in both models.
Result<std::string, DocumentError> own_or_new_paragraph_id(const WordDocument& document, size_t comment) {
  // An existing id is returned as its text stands, parseable or not. A new one is only chosen
  // here, not stored, so a caller that needs a second id must exclude this one itself.
  if (const std::optional<std::string>* id = first_paragraph_id(document.comments->comments[comment])) return **id;
  return next_comment_paragraph_id(document.comments, document.comments_extended);
}

// Gives the comment a first paragraph whose id is `paragraph_id`.
void anchor_paragraph_id(oxml::CommentEntry& comment, const std::string& paragraph_id) {
  if (comment.paragraphs.empty()) comment.paragraphs.emplace_back();
  // The id list may be shorter than the paragraph list. Padding it with absent ids keeps the two
  // parallel and makes sure front() exists.
  if (comment.paragraph_ids.size() < comment.paragraphs.size()) comment.paragraph_ids.resize(comment.paragraphs.size());
  comment.paragraph_ids.front() = paragraph_id;
}

// Builds a comment of one paragraph with one text run and one id, so paragraphs and paragraph_ids
// start out with equal lengths.
oxml::CommentEntry new_comment(int32_t id, std::string author, std::optional<std::string> initials,
                               std::string paragraph_id, std::string text) {
  oxml::CommentEntry comment;
  comment.id = id;
  comment.author = std::move(author);
  comment.initials = std::move(initials);
  comment.paragraph_ids.emplace_back(std::move(paragraph_id));
  oxml::push_text_run(comment.paragraphs.emplace_back(), std::move(text));
  return comment;
}

// An absent `done` is kept apart from false: the entry then states no resolved flag at all.
oxml::CommentExEntry new_entry(std::string paragraph_id, std::optional<std::string> parent = std::nullopt,
                               std::optional<bool> done = std::nullopt) {
  oxml::CommentExEntry entry;
  entry.para_id = std::move(paragraph_id);
  entry.para_id_parent = std::move(parent);
  entry.done = done;
  return entry;
}

size_t fragments_at(const oxml::CT_P& paragraph, size_t run_index) {
  size_t count = 0;
  for (const oxml::ParagraphFragment& f : paragraph.extra_xml) count += f.run_index == run_index ? 1 : 0;
  return count;
}

oxml::CommentRangeMarker range_marker(oxml::CommentRangeMarker::Kind kind, int32_t id, const oxml::CT_P& paragraph,
                                      size_t run_index) {
  oxml::CommentRangeMarker marker;
  marker.kind = kind;
  marker.id = id;
  marker.run_index = run_index;
  // After every fragment recorded at the run index: directly before the run.
  marker.raw_before = fragments_at(paragraph, run_index);
  return marker;
}

// Removes the items `remove` picks, lowering each retained position (the number of
// items before a fragment) by the removed items before it.
template <class T, class Pick>
void remove_keeping_positions(std::vector<T>& items, std::vector<size_t>& positions, Pick remove) {
  // removed[i] counts the removed items before index i. Removing B from A, B, C gives {0, 0, 1,
  // 1}, so position 1 stays 1, 2 becomes 1 and 3 becomes 2.
  std::vector<size_t> removed(items.size() + 1, 0);
  for (size_t i = 0; i < items.size(); ++i) removed[i + 1] = removed[i] + (remove(items[i]) ? 1 : 0);
  // A position past the end is lowered by the total number of removed items. The positions must be
  // adjusted before the erase, while they still refer to the old list.
  for (size_t& p : positions) p -= removed[std::min(p, items.size())];
  // `remove` is asked a second time about each item, so it must give the same answer as in the
  // count above.
  std::erase_if(items, remove);
}

// The ids of the comments removed with `id`, and their paragraph ids.
struct RemovedThread {
  oxml::CommentIdSet ids;
  std::unordered_set<std::string> paragraph_ids;
};

// Walks the replies breadth first, starting at the comment's own paragraph id and going down,
// never up to its parent. With B replying to A and C replying to B, removing A takes all three,
// while removing B takes B and C. A comment without a first paragraph id yields just its own id.
// The result owns its strings, so it stays usable while the models are being changed.
RemovedThread gather_removed_thread(const WordDocument& document, int32_t id) {
  RemovedThread removed;
  removed.ids.insert(id);
  // The keys are views into the document's comments, valid here because nothing is modified during
  // the walk. A multimap keeps all comments that share a paragraph id.
  std::unordered_multimap<std::string_view, int32_t> comment_of;  // first paragraph id -> comment id
  std::deque<std::string> pending;
  for (const oxml::CommentEntry& comment : document.comments->comments) {
    const std::optional<std::string>* first = first_paragraph_id(comment);
    if (first == nullptr) continue;
    comment_of.emplace(**first, comment.id);
    // The insert result keeps a paragraph id from being queued twice when several comments carry
    // both this id and this paragraph id.
    if (comment.id == id && removed.paragraph_ids.insert(**first).second) pending.push_back(**first);
  }
  if (!document.comments_extended) return removed;
  std::unordered_multimap<std::string_view, std::string_view> replies;  // parent -> reply paragraph id
  for (const oxml::CommentExEntry& entry : document.comments_extended->entries)
    if (entry.para_id_parent) replies.emplace(*entry.para_id_parent, entry.para_id);
  while (!pending.empty()) {
    // The text is moved out first because pop_front destroys the element.
    const std::string parent = std::move(pending.front());
    pending.pop_front();
    const auto [first, last] = replies.equal_range(parent);
    for (auto reply = first; reply != last; ++reply) {
      const std::string child(reply->second);
      // Without this test, entries that name each other as parent would keep the loop running
      // forever.
      if (!removed.paragraph_ids.insert(child).second) continue;
      const auto [c, c_end] = comment_of.equal_range(child);
      // A reply entry with no matching comment adds no comment id, but its paragraph id is still
      // recorded and its own replies are followed.
      for (auto it = c; it != c_end; ++it) removed.ids.insert(it->second);
      pending.push_back(child);
    }
  }
  return removed;
}

// `name` must hold a value. It refers to the document's own field, so the package part is removed
// before the field is cleared.
void remove_created_part(WordDocument& document, std::optional<std::string>& name, bool& created,
                         std::string_view rel_type) {
  remove_document_package_part(document, *name, rel_type);
  name.reset();
  created = false;
}

}  // namespace

Result<int32_t, DocumentError> add_comment(WordDocument& document, const CommentRange& range, std::string author,
                                           std::string text, std::optional<std::string> initials) {
  const CommentPosition& start = range.start;
  const CommentPosition& end = range.end;
  // Positions compare by body index, then by run index. Equal ones pass and give an empty range:
  // (2,3) to (2,3) is accepted, (2,3) to (2,1) is not.
  if (start.body_index > end.body_index || (start.body_index == end.body_index && start.run_index > end.run_index))
    return Err(DocumentError::other("comment range start must not follow its end"));
  // Only the checks are wanted here; the paragraphs are fetched again through body.edit() when
  // they are changed.
  TAVRO_TRY(range_paragraph(document, start, "start"));
  TAVRO_TRY(range_paragraph(document, end, "end"));
  TAVRO_TRY(check_comment_parts_editable(document));

  detail::CommentEdit edit(document);
  // The later steps dereference both comment models, so this has to succeed before them.
  TAVRO_TRY(ensure_comment_parts(document));
  TAVRO_TRY(add_comment_part_relationships(document));
  TAVRO_ASSIGN_OR_RETURN(const int32_t id, edit.reserve_comment_id());
  TAVRO_ASSIGN_OR_RETURN(std::string paragraph_id,
                         next_comment_paragraph_id(document.comments, document.comments_extended));
  // The paragraph id is copied into the comment and moved into the entry below; this shared text
  // is what links the two.
  oxml::CommentEntry comment = new_comment(id, std::move(author), std::move(initials), paragraph_id, std::move(text));
  TAVRO_TRY(edit.check_writable(&comment));

  document.comments_extended->entries.push_back(new_entry(std::move(paragraph_id)));
  document.comments->comments.push_back(std::move(comment));
  document.comments_modified = true;

  std::vector<oxml::BodyItem>& items = document.body.edit().body.items;
  // std::get would throw for anything but a paragraph; range_paragraph has ruled that out for both
  // ends.
  oxml::CT_P& last = std::get<oxml::CT_P>(items[end.body_index]);
  // The reference run goes in before the markers are built, so that range_marker counts the
  // fragments as they stand after the insertion. When the range lies in one paragraph, `first` and
  // `last` are the same object.
  oxml::insert_comment_reference_run(last, end.run_index, id);
  oxml::CT_P& first = std::get<oxml::CT_P>(items[start.body_index]);
  // The start marker is added first: for an empty range both markers get equal run_index and
  // raw_before, and only the list order places the start ahead of the end.
  first.comment_ranges.push_back(range_marker(oxml::CommentRangeMarker::Kind::Start, id, first, start.run_index));
  last.comment_ranges.push_back(range_marker(oxml::CommentRangeMarker::Kind::End, id, last, end.run_index));
  edit.commit();
  return id;
}

Result<int32_t, DocumentError> reply_to_comment(WordDocument& document, int32_t parent_id, std::string author,
                                                std::string text) {
  const std::optional<size_t> parent = find_comment(document, parent_id);
  if (!parent) return Err(DocumentError::other(str_cat({"comment id ", std::to_string(parent_id), " does not exist"})));
  TAVRO_TRY(check_comment_parts_editable(document));

  detail::CommentEdit edit(document);
  // A parent without an id gets one chosen here, but it is written to the parent only after the
  // steps that can fail.
  TAVRO_ASSIGN_OR_RETURN(const std::string parent_paragraph_id, own_or_new_paragraph_id(document, *parent));
  // A new parent id is not in the models yet, so it is passed as taken; otherwise both comments
  // would get the same id. With 5 as the largest in use, the parent gets 6 and the reply 7.
  TAVRO_ASSIGN_OR_RETURN(std::string reply_paragraph_id,
                         next_comment_paragraph_id(document.comments, document.comments_extended,
                                                   parse_comment_paragraph_id(parent_paragraph_id)));
  TAVRO_TRY(ensure_comment_parts(document));
  TAVRO_TRY(add_comment_part_relationships(document));
  TAVRO_ASSIGN_OR_RETURN(const int32_t id, edit.reserve_comment_id());
  oxml::CommentEntry reply = new_comment(id, std::move(author), std::nullopt, reply_paragraph_id, std::move(text));
  TAVRO_TRY(edit.check_writable(&reply));

  anchor_paragraph_id(document.comments->comments[*parent], parent_paragraph_id);
  document.comments->comments.push_back(std::move(reply));
  std::vector<oxml::CommentExEntry>& entries = document.comments_extended->entries;
  // The parent may have no entry so far. It gets a plain one, so that the reply's parent id leads
  // to an entry; an existing entry keeps its own parent and flag.
  if (std::none_of(entries.begin(), entries.end(),
                   [&](const oxml::CommentExEntry& e) { return e.para_id == parent_paragraph_id; }))
    entries.push_back(new_entry(parent_paragraph_id));
  // This entry is the reply's only tie to the thread, as no range markers are added to the body
  // for it.
  entries.push_back(new_entry(std::move(reply_paragraph_id), parent_paragraph_id));
  document.comments_modified = true;
  edit.commit();
  return id;
}

Result<bool, DocumentError> resolve_comment(WordDocument& document, int32_t id, bool resolved) {
  const std::optional<size_t> comment = find_comment(document, id);
  // An unknown id is reported as false, not as an error, and nothing has been changed by then.
  if (!comment) return false;
  TAVRO_TRY(check_comment_parts_editable(document));

  detail::CommentEdit edit(document);
  TAVRO_ASSIGN_OR_RETURN(const std::string paragraph_id, own_or_new_paragraph_id(document, *comment));
  TAVRO_TRY(ensure_comment_parts(document));
  TAVRO_TRY(add_comment_part_relationships(document));
  // No comment is being added, hence the null in place of a new one.
  TAVRO_TRY(edit.check_writable(nullptr));

  anchor_paragraph_id(document.comments->comments[*comment], paragraph_id);

  std::vector<oxml::CommentExEntry>& entries = document.comments_extended->entries;
  std::unordered_map<std::string_view, size_t> entry_of;  // the first entry of each paragraph id
  // The keys are views into the entries' own strings, so the map must not be used once an entry
  // has been appended below.
  for (size_t i = 0; i < entries.size(); ++i) entry_of.emplace(entries[i].para_id, i);
  std::string root = paragraph_id;
  std::unordered_set<std::string> visited;
  // Climbs from the comment to the root of its thread: for C replying to B and B to A, root goes
  // C, B, A and stops because A's entry has no parent. The visited set ends the climb if the
  // parents form a circle.
  while (visited.insert(root).second) {
    const auto found = entry_of.find(root);
    if (found == entry_of.end() || !entries[found->second].para_id_parent) break;
    root = *entries[found->second].para_id_parent;
  }
  // The flag is set on the root's entry, so resolving a reply marks the thread's first comment and
  // leaves the reply's own flag alone.
  if (const auto found = entry_of.find(root); found != entry_of.end()) {
    entries[found->second].done = resolved;
  } else {
    // Happens when the comment has no entry yet, or when a parent id names no entry; the new entry
    // then takes that id.
    entries.push_back(new_entry(root, std::nullopt, resolved));
  }
  document.comments_modified = true;
  edit.commit();
  return true;
}

Result<bool, DocumentError> remove_comment(WordDocument& document, int32_t id) {
  if (!find_comment(document, id)) return false;
  TAVRO_TRY(check_comment_parts_editable(document));

  detail::CommentEdit edit(document);
  // Gathered before any removal, because the walk needs the complete models.
  const RemovedThread removed = gather_removed_thread(document, id);
  oxml::CommentsPartModel& comments = *document.comments;
  // The part is dropped only if it is marked as created and no comment would stay. A part without
  // that mark is kept even when it ends up empty.
  const bool drop_comments =
      document.comments_part_created &&
      std::all_of(comments.comments.begin(), comments.comments.end(),
                  [&](const oxml::CommentEntry& c) { return removed.ids.contains(c.id); });
  const auto is_removed = [&](const oxml::CommentEntry& c) { return removed.ids.contains(c.id); };
  // A part that stays is written at the next save, as the removal leaves it.
  if (!drop_comments && edit.model_unchecked()) {
    // The removal is tried on a copy, so a refusal returns while the real model is still
    // untouched.
    oxml::CommentsPartModel remaining = comments;
    remove_keeping_positions(remaining.comments, remaining.extra_xml_positions, is_removed);
    TAVRO_TRY(edit.check_model_writable(remaining));
  }

  remove_keeping_positions(comments.comments, comments.extra_xml_positions, is_removed);
  if (document.comments_extended) {
    oxml::CommentsExtendedPartModel& extended = *document.comments_extended;
    remove_keeping_positions(extended.entries, extended.extra_xml_positions, [&](const oxml::CommentExEntry& e) {
      return removed.paragraph_ids.contains(e.para_id);
    });
  }
  // Decided after the entries are removed, since it asks whether any are left; drop_comments had
  // to be known earlier, for the write check.
  const bool drop_extended = document.comments_extended && document.comments_extended->entries.empty() &&
                             document.comments_extended_part_created && document.comments_extended_part_name;
  if (drop_comments) {
    // The `comments` reference dangles from here on and must not be used again.
    document.comments.reset();
    document.comments_modified = false;
  } else {
    document.comments_modified = true;
  }

  // The ids cover the whole removed thread, so markers belonging to removed replies go as well.
  oxml::strip_comment_markers_in_blocks(document.body.edit().body.items, removed.ids);
  // The model may exist without a part name, and then there is no package part to remove.
  if (drop_comments && document.comments_part_name) {
    remove_created_part(document, document.comments_part_name, document.comments_part_created,
                        kCommentsRelationshipType);
    edit.note_part_removed();
  }
  if (drop_extended) {
    document.comments_extended.reset();
    remove_created_part(document, document.comments_extended_part_name, document.comments_extended_part_created,
                        kCommentsExtendedRelationshipType);
    edit.note_part_removed();
  }
  edit.commit();
  return true;
}

std::vector<CommentView> list_comments(const WordDocument& document) {
  std::vector<CommentView> out;
  if (!document.comments) return out;
  const std::vector<oxml::CommentEntry>& comments = document.comments->comments;
  std::unordered_map<std::string_view, int32_t> comment_of;  // first paragraph id -> id; the later wins
  for (const oxml::CommentEntry& comment : comments)
    if (const std::optional<std::string>* first = first_paragraph_id(comment)) comment_of[**first] = comment.id;
  std::unordered_map<std::string_view, const oxml::CommentExEntry*> entry_of;  // the first entry wins
  if (document.comments_extended)
    for (const oxml::CommentExEntry& entry : document.comments_extended->entries)
      entry_of.emplace(entry.para_id, &entry);
  out.reserve(comments.size());
  for (const oxml::CommentEntry& comment : comments) {
    CommentView view;
    view.id = comment.id;
    view.author = comment.author;
    view.initials = comment.initials;
    view.date = comment.date;
    for (size_t i = 0; i < comment.paragraphs.size(); ++i) {
      // The line break goes between paragraphs, not after the last: the texts "a", "" and "b" give
      // "a\n\nb".
      if (i > 0) view.text += '\n';
      view.text += accepted_paragraph_text(comment.paragraphs[i]);
    }
    const oxml::CommentExEntry* entry = nullptr;
    if (const std::optional<std::string>* first = first_paragraph_id(comment)) {
      // Ids are matched as exact text, so "0000000a" and "0000000A" are different keys here,
      // although both parse to the same number.
      const auto found = entry_of.find(**first);
      if (found != entry_of.end()) entry = found->second;
    }
    if (entry != nullptr) {
      // An absent flag counts as unresolved. The value comes from the comment's own entry, not
      // from the root of its thread.
      view.resolved = entry->done == true;
      if (entry->para_id_parent) {
        const auto parent = comment_of.find(*entry->para_id_parent);
        // The parent stays absent when no comment has that id on its first paragraph.
        if (parent != comment_of.end()) view.parent_id = parent->second;
      }
    }
    out.push_back(std::move(view));
  }
  return out;
}

}  // namespace tavro::document

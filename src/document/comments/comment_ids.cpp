// Tested by tests/cpp/document/comments/comment_ids_test.cpp.
#include "document/comments/comment_ids.h"

#include <algorithm>
#include <limits>

#include "document/ids/comment_paragraph_id.h"
#include "document/ids/id_allocation.h"

namespace tavro::document {
namespace {

// Gathers the paragraph ids used by the two comment models and picks free ones, either from a set
// the caller keeps between calls or in one pass when a single id is wanted. Ids are text in the
// models and numbers here; text that does not parse is skipped. The search for gaps lives in
// allocate_comment_paragraph_id alone, and next_comment_paragraph_id turns to it once the top
// value is taken.
constexpr uint32_t kLargestParagraphId = std::numeric_limits<uint32_t>::max();

void collect_paragraph_id(IdSetU32& used, std::string_view text) {
  if (std::optional<uint32_t> value = parse_comment_paragraph_id(text)) used.insert(*value);
}

}  // namespace

IdSetU32 collect_comment_paragraph_ids(const std::optional<oxml::CommentsPartModel>& comments,
                                       const std::optional<oxml::CommentsExtendedPartModel>& extended) {
  IdSetU32 used;
  if (comments)
    for (const oxml::CommentEntry& comment : comments->comments)
      for (const std::optional<std::string>& id : comment.paragraph_ids)
        if (id) collect_paragraph_id(used, *id);
  if (extended)
    for (const oxml::CommentExEntry& entry : extended->entries) collect_paragraph_id(used, entry.para_id);
  return used;
}

Result<std::string, DocumentError> allocate_comment_paragraph_id(IdSetU32& used) {
  uint32_t value = 1;
  // The set {3, 7} gives 8 although 1 is free; {1, 2, FFFFFFFF} gives 3.
  if (!used.empty()) {
    const uint32_t largest = *std::max_element(used.begin(), used.end());
    if (largest < kLargestParagraphId) {
      value = largest + 1;
    } else {
      // At most used.size() + 1 probes find a free value unless every one is taken.
      uint64_t candidate = 1;
      while (candidate <= kLargestParagraphId && used.contains(static_cast<uint32_t>(candidate))) ++candidate;
      // The 64-bit candidate can pass the top value. A 32-bit one would wrap to 0 after FFFFFFFF,
      // and a full range would go unnoticed.
      if (candidate > kLargestParagraphId)
        return Err(DocumentError::other("no available comment paragraph id remains"));
      value = static_cast<uint32_t>(candidate);
    }
  }
  // Recording the value makes the next call with the same set give a different id.
  used.insert(value);
  return comment_paragraph_id_text(value);
}

Result<std::string, DocumentError> next_comment_paragraph_id(
    const std::optional<oxml::CommentsPartModel>& comments,
    const std::optional<oxml::CommentsExtendedPartModel>& extended, std::optional<uint32_t> also_taken) {
  // The ids collect_comment_paragraph_ids would gather, seen one by one: only their
  // largest matters until it is the top value.
  std::optional<uint32_t> largest = also_taken;
  const auto see = [&](std::string_view text) {
    if (std::optional<uint32_t> value = parse_comment_paragraph_id(text)) largest = std::max(largest.value_or(0), *value);
  };
  if (comments)
    for (const oxml::CommentEntry& comment : comments->comments)
      for (const std::optional<std::string>& id : comment.paragraph_ids)
        if (id) see(*id);
  if (extended)
    for (const oxml::CommentExEntry& entry : extended->entries) see(entry.para_id);
  if (!largest) return comment_paragraph_id_text(1);
  if (*largest < kLargestParagraphId) return comment_paragraph_id_text(*largest + 1);
  IdSetU32 used = collect_comment_paragraph_ids(comments, extended);
  // This id may be in neither model yet, so without the insert the gap search could hand it out
  // again.
  if (also_taken) used.insert(*also_taken);
  return allocate_comment_paragraph_id(used);
}

Result<int32_t, DocumentError> reserve_comment_id(IdentifierInventory& inventory) {
  TAVRO_ASSIGN_OR_RETURN(const int32_t id, allocate_comment_id(inventory.comment_ids));
  // Reached only when the allocation succeeded, since the macro above returns on an error.
  inventory.authored_comment_ids.insert(id);
  return id;
}

}  // namespace tavro::document

// Tested by tests/cpp/document/ids/id_allocation_test.cpp.
#include "document/ids/id_allocation.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "core/str_cat.h"

namespace tavro::document {
namespace {

constexpr int32_t kMaxId32 = std::numeric_limits<int32_t>::max();

std::optional<int32_t> lowest_free_id(const IdSet32& used) {
  // At most used.size() + 1 probes: among that many candidates one is free unless the
  // whole range is taken.
  for (int64_t id = 0; id <= kMaxId32; ++id)
    if (used.count(static_cast<int32_t>(id)) == 0) return static_cast<int32_t>(id);
  return std::nullopt;
}

// The rule of allocate_id_above_maximum, given the largest id in use (none for an
// empty set).
Result<uint32_t, DocumentError> next_id_above_largest(std::optional<uint32_t> largest, uint32_t minimum,
                                                      std::string_view kind) {
  if (!largest) return minimum;
  if (*largest == std::numeric_limits<uint32_t>::max()) return Err(id_range_exhausted_error(kind));
  return *largest + 1;
}

std::optional<uint32_t> largest_id(const IdSetU32& used) {
  if (used.empty()) return std::nullopt;
  return *std::max_element(used.begin(), used.end());
}

}  // namespace

DocumentError id_range_exhausted_error(std::string_view kind) {
  return DocumentError::other(str_cat({kind, " id range is exhausted"}));
}

Result<int32_t, DocumentError> allocate_bookmark_id(IdSet32& used) {
  const std::optional<int32_t> id = lowest_free_id(used);
  if (!id) return Err(id_range_exhausted_error("bookmark"));
  used.insert(*id);
  return *id;
}

Result<int32_t, DocumentError> allocate_comment_id(IdSet32& used) {
  std::optional<int32_t> id = 0;
  if (!used.empty()) {
    const int32_t largest = *std::max_element(used.begin(), used.end());
    if (largest >= -1 && largest < kMaxId32)
      id = largest + 1;
    else
      id = lowest_free_id(used);
  }
  if (!id) return Err(id_range_exhausted_error("comment"));
  used.insert(*id);
  return *id;
}

Result<uint32_t, DocumentError> allocate_id_above_maximum(IdSetU32& used, uint32_t minimum, std::string_view kind) {
  TAVRO_ASSIGN_OR_RETURN(const uint32_t id, next_id_above_largest(largest_id(used), minimum, kind));
  used.insert(id);
  return id;
}

Result<uint32_t, DocumentError> allocate_id_above_maximum(std::set<uint32_t>& used, uint32_t minimum,
                                                         std::string_view kind) {
  const std::optional<uint32_t> largest = used.empty() ? std::nullopt : std::optional<uint32_t>(*used.rbegin());
  TAVRO_ASSIGN_OR_RETURN(const uint32_t id, next_id_above_largest(largest, minimum, kind));
  used.insert(id);
  return id;
}

Result<uint32_t, DocumentError> allocate_pending_id(IdSetU32& used, uint32_t floor, std::string_view kind) {
  // Neither the floor of an empty set nor one above the largest id is ever in the set:
  // the collision check cannot fire today and stays only as a guard of the contract.
  TAVRO_ASSIGN_OR_RETURN(const uint32_t id, next_id_above_largest(largest_id(used), floor, kind));
  if (id < floor) return Err(id_range_exhausted_error(kind));
  if (!used.insert(id).second) return Err(pending_id_collision_error(kind, id));
  return id;
}

DocumentError pending_id_collision_error(std::string_view kind, int64_t id) {
  return DocumentError::other(str_cat({"pending ", kind, " id collision for ", std::to_string(id)}));
}

}  // namespace tavro::document

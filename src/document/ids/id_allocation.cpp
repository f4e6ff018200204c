// Tested by tests/cpp/document/ids/id_allocation_test.cpp.
#include "document/ids/id_allocation.h"

#include <algorithm>
#include <limits>
#include <optional>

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
  uint32_t id = minimum;
  if (!used.empty()) {
    const uint32_t largest = *std::max_element(used.begin(), used.end());
    if (largest == std::numeric_limits<uint32_t>::max()) return Err(id_range_exhausted_error(kind));
    id = largest + 1;
  }
  used.insert(id);
  return id;
}

}  // namespace tavro::document

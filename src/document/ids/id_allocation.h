// Allocators of story element ids: bookmark and comment ids (signed 32-bit) and the
// unsigned ids (drawings, numbering) that continue above the largest in use. Each
// allocation is one pass over a hash set (the gap searches: one probe per candidate);
// over an ordered set, logarithmic.
// Tested by tests/cpp/document/ids/id_allocation_test.cpp.
//
// The caller owns the used-id set; each allocator adds the id it returns, so two calls
// in a row give two ids. On failure the set is unchanged. Failures are Other errors
// "{kind} id range is exhausted".
//
//   IdSet32 used = {0, 1, 2};
//   allocate_bookmark_id(used);  // 3
#ifndef TAVRO_DOCUMENT_IDS_ID_ALLOCATION_H_
#define TAVRO_DOCUMENT_IDS_ID_ALLOCATION_H_

#include <cstdint>
#include <set>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"
#include "document/ids/identifier_inventory.h"

namespace tavro::document {

// The smallest id from 0 to 2147483647 not in the set; negative ids never matter.
// Probes the set once per candidate. Error: "bookmark id range is exhausted".
[[nodiscard]] Result<int32_t, DocumentError> allocate_bookmark_id(IdSet32& used);

// One more than the largest id when that is -1 to 2147483646; otherwise (the largest
// at the top of the range or below -1) the smallest free id from 0. An empty set gives
// 0. Error: "comment id range is exhausted".
[[nodiscard]] Result<int32_t, DocumentError> allocate_comment_id(IdSet32& used);

// `minimum` for an empty set, else one more than the largest id. Error: "{kind} id
// range is exhausted" when the largest is 4294967295.
[[nodiscard]] Result<uint32_t, DocumentError> allocate_id_above_maximum(IdSetU32& used, uint32_t minimum,
                                                                       std::string_view kind);

// The same for an ordered set, which finds its largest id without a pass over it.
[[nodiscard]] Result<uint32_t, DocumentError> allocate_id_above_maximum(std::set<uint32_t>& used, uint32_t minimum,
                                                                       std::string_view kind);

// The save pipeline's allocator of new drawing and numbering ids: allocate_id_above_maximum
// with `floor` as the minimum, which also fails "{kind} id range is exhausted" when one
// above the largest id is still below the floor. With the floors in use (0 and 1) it
// gives exactly what allocate_id_above_maximum gives. Error "pending {kind} id
// collision for {id}" should the chosen id already be taken, which one above the
// largest never is.
[[nodiscard]] Result<uint32_t, DocumentError> allocate_pending_id(IdSetU32& used, uint32_t floor,
                                                                std::string_view kind);

// "{kind} id range is exhausted".
DocumentError id_range_exhausted_error(std::string_view kind);

// "pending {kind} id collision for {id}".
DocumentError pending_id_collision_error(std::string_view kind, int64_t id);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_IDS_ID_ALLOCATION_H_

// The positions of the children of w:abstractNum and w:num that the readers record and
// the writer writes retained fragments at: a fragment at a child's slot stands before
// that child, one at the slot after it behind it. Internal to src/oxml; tested through
// tests/cpp/oxml/numbering/numbering_test.cpp and numbering_writer_test.cpp.
#ifndef TAVRO_OXML_NUMBERING_DETAIL_NUMBERING_SLOTS_H_
#define TAVRO_OXML_NUMBERING_DETAIL_NUMBERING_SLOTS_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "oxml/common/detail/slot_table.h"

namespace tavro::oxml::detail {

// The children before the levels, in schema order.
inline constexpr std::array<std::string_view, 6> kAbstractNumChildNames = {
    "nsid", "multiLevelType", "tmpl", "name", "styleLink", "numStyleLink"};

consteval uint64_t abstract_num_slot(std::string_view local) { return slot_in(kAbstractNumChildNames, local); }

// Level i stands at kAbstractNumFirstLevelSlot + i; the slot before the first level
// (after numStyleLink and what follows it) is one less.
inline constexpr uint64_t kAbstractNumFirstLevelSlot = 7;

// w:num: abstractNumId, then level override i at kNumFirstOverrideSlot + i.
inline constexpr uint64_t kNumAbstractNumIdSlot = 0;
inline constexpr uint64_t kNumFirstOverrideSlot = 1;

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_NUMBERING_DETAIL_NUMBERING_SLOTS_H_

// The compile-time lookup of a child name in a schema slot table (the child names of a
// property container in schema order), so that code that names a slot takes its
// number from the table instead of writing it by hand. A name that is not in the table
// does not compile. Tested through the property reader and writer tests.
//
//   static_assert(slot_in(kTrPrChildNames, "cantSplit") == 6);
#ifndef TAVRO_OXML_COMMON_DETAIL_SLOT_TABLE_H_
#define TAVRO_OXML_COMMON_DETAIL_SLOT_TABLE_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace tavro::oxml::detail {

template <size_t N>
consteval size_t slot_in(const std::array<std::string_view, N>& table, std::string_view local) {
  for (size_t i = 0; i < N; ++i)
    if (table[i] == local) return i;
  throw "not a child name of the slot table";  // reached only at compile time: a build error
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_SLOT_TABLE_H_

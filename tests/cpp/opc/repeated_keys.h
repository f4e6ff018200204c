// The entry lists the readers of [Content_Types].xml and the relationship parts are
// tried on for repeated keys, which they compare one by one in a short list and
// through a hash set in a long one.
#ifndef TAVRO_TESTS_CPP_OPC_REPEATED_KEYS_H_
#define TAVRO_TESTS_CPP_OPC_REPEATED_KEYS_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace tavro::opc {

// No entry repeats another (the `repeat_at` of such a list).
inline constexpr size_t kNoRepeat = ~size_t{0};

// `list(n, repeat_at, repeat_of, fault_after)` makes a part of n entries where entry
// `repeat_at` repeats the key of entry `repeat_of` before it, with a fault later in the
// part or not. For lengths on both sides of the change, `whole(part, n)` checks each
// list without a repeat; each with one (of the first entry, of one half-way, of the one
// just before) must give `repeat_error` through `dump`, before the fault.
template <class List, class Dump, class Whole>
void try_repeated_keys(List list, Dump dump, const std::string& repeat_error, Whole whole) {
  for (const size_t n : {1, 2, 15, 16, 17, 18, 40}) {
    whole(list(n, kNoRepeat, 0, false), n);
    for (size_t at = 1; at < n; ++at)
      for (const size_t of : {size_t{0}, at / 2, at - 1})
        for (const bool fault_after : {false, true})
          EXPECT_EQ(dump(list(n, at, of, fault_after)), repeat_error) << n << " entries, " << at << " repeats " << of;
  }
}

}  // namespace tavro::opc

#endif  // TAVRO_TESTS_CPP_OPC_REPEATED_KEYS_H_

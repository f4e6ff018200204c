// The rule of the package's XML entry lists that no two entries share a key (a
// relationship's Id; a content type's Extension or PartName, whose letters compare
// without case). Internal to src/opc; tested through
// tests/cpp/opc/relationships_xml_test.cpp and content_types_xml_test.cpp.
#ifndef TAVRO_OPC_DETAIL_SEEN_KEYS_H_
#define TAVRO_OPC_DETAIL_SEEN_KEYS_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tavro::opc::detail {

// A list holds a dozen entries or so. Until it holds this many, a new key is compared
// with those before one by one, which allocates nothing where a hash set allocates a
// node per entry.
inline constexpr size_t kKeysComparedOneByOne = 16;

// Whether `key` matches no key of `earlier` (the entries taken so far; `key_of` gives an
// entry's key), where `equal` says whether two keys match and `fold` makes the form in
// which matching keys are equal. From kKeysComparedOneByOne entries on the folded keys
// are kept in `hashed` (filled with those of `earlier` the first time), so that a long
// list is still checked in linear time.
template <class Earlier, class KeyOf, class Equal, class Fold>
[[nodiscard]] bool key_is_new(const Earlier& earlier, KeyOf key_of, Equal equal, Fold fold,
                              std::unordered_set<std::string>& hashed, std::string_view key) {
  if (earlier.size() < kKeysComparedOneByOne)
    return std::none_of(earlier.begin(), earlier.end(), [&](const auto& e) { return equal(key_of(e), key); });
  if (hashed.empty())
    for (const auto& e : earlier) hashed.insert(fold(key_of(e)));
  return hashed.insert(fold(key)).second;
}

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_SEEN_KEYS_H_

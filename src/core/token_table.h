// Lookups in a table of tokens (the texts of an enumeration, or the child names of a
// container in schema order): exact and case-sensitive, linear in the table. Tested by
// tests/cpp/core/token_table_test.cpp.
//
//   constexpr std::array<std::string_view, 2> kNames = {"portrait", "landscape"};
//   token_index(kNames, "landscape");           // 1
//   token_enum<Orientation>(kNames, "upright"); // nothing
#ifndef TAVRO_CORE_TOKEN_TABLE_H_
#define TAVRO_CORE_TOKEN_TABLE_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tavro {

// The index of the first entry equal to `token`, or nothing.
template <size_t N>
constexpr std::optional<size_t> token_index(const std::array<std::string_view, N>& table, std::string_view token) {
  for (size_t i = 0; i < N; ++i)
    if (table[i] == token) return i;
  return std::nullopt;
}

// The same as the enumerator of that index, for an enumeration whose values follow
// the table's order from 0.
template <typename Enum, size_t N>
constexpr std::optional<Enum> token_enum(const std::array<std::string_view, N>& table, std::string_view token) {
  if (std::optional<size_t> i = token_index(table, token)) return static_cast<Enum>(*i);
  return std::nullopt;
}

}  // namespace tavro

#endif  // TAVRO_CORE_TOKEN_TABLE_H_

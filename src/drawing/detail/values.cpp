// Tested through the readers (tests/cpp/drawing/fill_test.cpp, line_test.cpp, ...).
#include "drawing/detail/values.h"

#include <concepts>

#include "core/parse_int.h"

namespace tavro::drawing::detail {
namespace {

// Turns attribute text into integers, booleans and token indexes, giving nothing for text that
// does not fit. The signed and unsigned integer parsers share this template and differ only in T,
// so 4294967295 is a value for parse_decimal_uint32 but nothing for parse_decimal_int32.
template <std::integral T>
std::optional<T> parse_decimal(std::string_view text) {
  auto v = parse_int<T>(text);  // sign, digits only, no overflow
  if (!v) return std::nullopt;
  return *v;
}

}  // namespace

std::optional<int32_t> parse_decimal_int32(std::string_view text) { return parse_decimal<int32_t>(text); }
std::optional<int64_t> parse_decimal_int64(std::string_view text) { return parse_decimal<int64_t>(text); }
std::optional<uint32_t> parse_decimal_uint32(std::string_view text) { return parse_decimal<uint32_t>(text); }

std::optional<bool> parse_xsd_boolean(std::string_view text) {
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  return std::nullopt;
}

// The first match wins; in kRectAlignmentTokens "ctr" gives 4.
std::optional<size_t> token_index(std::span<const std::string_view> tokens, std::string_view text) {
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i] == text) return i;
  return std::nullopt;
}

}  // namespace tavro::drawing::detail

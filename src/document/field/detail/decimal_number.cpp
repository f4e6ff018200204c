// Tested by tests/cpp/document/field/numeric_picture_test.cpp.
//
// The form is checked here and the value read by std::from_chars, which rounds
// correctly. from_chars reports both overflow and underflow as out of range without a
// value; the decimal magnitude of the text tells the two apart.
#include "document/field/detail/decimal_number.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

#include "core/ascii.h"

namespace tavro::document::detail {

std::optional<double> parse_decimal_number(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t mantissa_begin = i;
  size_t int_digits = 0, frac_digits = 0;
  while (i < text.size() && is_ascii_digit(text[i])) ++i, ++int_digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_ascii_digit(text[i])) ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  const size_t mantissa_end = i;
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    size_t exp_digits = 0;
    while (i < text.size() && is_ascii_digit(text[i])) {
      // Saturates far beyond any exponent that changes the outcome.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
      ++i, ++exp_digits;
    }
    if (exp_digits == 0) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;

  double value = 0;
  const char* begin = text.data() + mantissa_begin;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // The magnitude is 10^(position of the first non-zero digit relative to the point,
    // plus the exponent); a zero mantissa never comes here.
    int64_t magnitude = static_cast<int64_t>(int_digits);
    for (size_t k = mantissa_begin; k < mantissa_end; ++k) {
      if (text[k] == '.') continue;
      if (text[k] != '0') break;
      --magnitude;
    }
    value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace tavro::document::detail

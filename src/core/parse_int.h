// Decimal integer parsing with the four failure reasons that messages report.
// Tested by tests/cpp/core/parse_int_test.cpp.
//
// The grammar is an optional sign followed by one or more ASCII digits, nothing
// else: no whitespace, no "0x", no digit separators. "-" is accepted only for
// signed targets ("-0" included); for unsigned targets it is an invalid digit.
//   parse_int<int32_t>("+17") -> 17
//   parse_int<uint8_t>("256") -> Err(PosOverflow)
#ifndef TAVRO_CORE_PARSE_INT_H_
#define TAVRO_CORE_PARSE_INT_H_

#include <concepts>
#include <limits>
#include <string_view>

#include "core/result.h"

namespace tavro {

enum class ParseIntError {
  Empty,         // "cannot parse integer from empty string"
  InvalidDigit,  // "invalid digit found in string"
  PosOverflow,   // "number too large to fit in target type"
  NegOverflow,   // "number too small to fit in target type"
};

constexpr std::string_view error_text(ParseIntError e) {
  switch (e) {
    case ParseIntError::Empty: return "cannot parse integer from empty string";
    case ParseIntError::InvalidDigit: return "invalid digit found in string";
    case ParseIntError::PosOverflow: return "number too large to fit in target type";
    case ParseIntError::NegOverflow: return "number too small to fit in target type";
  }
  return {};
}

template <std::integral T>
[[nodiscard]] constexpr Result<T, ParseIntError> parse_int(std::string_view s) {
  if (s.empty()) return Err(ParseIntError::Empty);
  bool negative = false;
  size_t i = 0;
  if (s[0] == '+' || s[0] == '-') {
    if (s.size() == 1) return Err(ParseIntError::InvalidDigit);
    if (s[0] == '-') {
      if constexpr (!std::numeric_limits<T>::is_signed) return Err(ParseIntError::InvalidDigit);
      negative = true;
    }
    i = 1;
  }
  T value = 0;
  for (; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch < '0' || ch > '9') return Err(ParseIntError::InvalidDigit);
    const T digit = static_cast<T>(ch - '0');
    if (negative) {
      if (__builtin_mul_overflow(value, T{10}, &value) || __builtin_sub_overflow(value, digit, &value))
        return Err(ParseIntError::NegOverflow);
    } else {
      if (__builtin_mul_overflow(value, T{10}, &value) || __builtin_add_overflow(value, digit, &value))
        return Err(ParseIntError::PosOverflow);
    }
  }
  return value;
}

}  // namespace tavro

#endif  // TAVRO_CORE_PARSE_INT_H_

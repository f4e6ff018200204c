// General formats: the \* switch of a field (case changes, Roman numerals, letter
// numbers, ordinals, and the formats that leave the text alone).
// Tested by tests/cpp/document/field/general_format_test.cpp.
//
//   apply_general_format("14", "ROMAN") == "XIV"
//   apply_general_format("hello  world", "Caps") == "Hello  World"
//
// Everything is linear in the text; case mapping uses the root locale's full mappings.
#ifndef TAVRO_DOCUMENT_FIELD_GENERAL_FORMAT_H_
#define TAVRO_DOCUMENT_FIELD_GENERAL_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/field/field_error.h"

namespace tavro::document {

// The text under one \* argument, matched with ASCII letters folded to lower case
// ("ROMAN" and "ALPHABETIC" in exactly these capitals first, for the upper-case
// forms). Fails with GeneralFormatUnsupported (the folded argument) for an unknown or
// empty argument, and with the errors of the functions below for the numeric formats.
[[nodiscard]] Result<std::string, FieldError> apply_general_format(std::string_view text, std::string_view argument);

// The text trimmed of White_Space, an optional single '+', then ASCII digits only,
// valued 1 to 4294967295 (" +007 " is 7). Anything else fails with
// GeneralFormatInteger.
[[nodiscard]] Result<uint32_t, FieldError> parse_general_format_integer(std::string_view text);

// The Roman numeral of 1 to 3999 (1994 is "MCMXCIV"); a larger value fails with
// RomanRange.
[[nodiscard]] Result<std::string, FieldError> format_roman_numeral(uint32_t value, bool upper);

// Bijective base 26 over the letters: 1 is "A", 26 "Z", 27 "AA", 703 "AAA".
std::string format_alphabetic_number(uint32_t value, bool upper);

// "st", "nd", "rd" or "th" for the value (11th, 12th, 13th, 21st, 112th).
std::string_view ordinal_suffix(uint32_t value);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_GENERAL_FORMAT_H_

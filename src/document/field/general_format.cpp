// Tested by tests/cpp/document/field/general_format_test.cpp.
#include "document/field/general_format.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "document/field/capitalize_first_character.h"

namespace tavro::document {
namespace {

// Turns a field's text into the form one general format names, either by reading it as a positive
// integer and rewriting that number or by changing letter case. apply_general_format picks the
// branch from the argument and uses the other functions as its steps. When formats are chained,
// each gets the previous one's output, so a numeric format fails after one that left letters:
// "14th" from ordinal cannot then become roman.
constexpr uint32_t kMaxRoman = 3999;

// The first scalar value of `text` under the full upper-case mapping, the rest
// unchanged; a leading byte that is not UTF-8 stays as it is.
std::string upper_first_character(std::string_view text) {
  // decode_utf8 moves end past the first character, so the substring from there is the untouched
  // rest.
  size_t end = 0;
  const std::optional<char32_t> first = decode_utf8(text, end);
  if (!first) return std::string(text);
  return capitalize_first_character(*first, text.substr(end));
}

// Upper-cases the first character and every character right after White_Space.
std::string capitalise_words(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Starts true so that the first word is capitalised without a space before it.
  bool after_space = true;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const std::optional<char32_t> c = decode_utf8(text, pos);
    if (!c) {
      // Copies one undecodable byte and moves on, which keeps the loop advancing. The byte counts
      // as part of a word, so a letter right after it is not capitalised.
      out.push_back(text[pos++]);
      after_space = false;
      continue;
    }
    // Other characters are copied as they stand, not lower-cased: "hELLO foo-bar" becomes "HELLO
    // Foo-bar".
    if (!after_space) out.append(text.substr(start, pos - start));
    else out += capitalize_first_character(*c, {});
    after_space = is_white_space(*c);
  }
  return out;
}

}  // namespace

Result<uint32_t, FieldError> parse_general_format_integer(std::string_view text) {
  std::string_view t = trim_white_space(text);
  // Only one plus sign is dropped; a second one, or a minus, fails the digit test.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (!is_ascii_digits(t)) return Err(FieldError::of(FieldErrorKind::GeneralFormatInteger));
  uint64_t value = 0;
  for (const char c : t) {
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Testing after each digit keeps value small enough that the next multiplication cannot
    // overflow 64 bits, however long the text. "4294967295" passes and "4294967296" fails.
    if (value > UINT32_MAX) return Err(FieldError::of(FieldErrorKind::GeneralFormatInteger));
  }
  if (value == 0) return Err(FieldError::of(FieldErrorKind::GeneralFormatInteger));
  return static_cast<uint32_t>(value);
}

Result<std::string, FieldError> format_roman_numeral(uint32_t value, bool upper) {
  if (value == 0 || value > kMaxRoman) return Err(FieldError::of(FieldErrorKind::RomanRange));
  // Must stay in descending order with the subtractive pairs included, as the loop below takes the
  // largest entry that fits: 1994 gives M, CM, XC, IV.
  static constexpr std::array<std::pair<uint32_t, std::string_view>, 13> kTable = {{
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"},
  }};
  std::string out;
  for (const auto& [worth, letters] : kTable) {
    while (value >= worth) {
      out += letters;
      value -= worth;
    }
  }
  if (!upper) out = ascii_lowercase(out);
  return out;
}

std::string format_alphabetic_number(uint32_t value, bool upper) {
  const char base = upper ? 'A' : 'a';
  std::string out;
  uint64_t n = value;
  while (n > 0) {
    // Letters run from 1 to 26 with no zero, hence the subtraction before each division. For 28, c
    // is 27, giving B and n = 1, then A; reversed, that is "AB". Zero gives an empty text.
    const uint64_t c = n - 1;
    out.push_back(static_cast<char>(base + c % 26));
    if (c < 26) break;
    n = c / 26;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

std::string_view ordinal_suffix(uint32_t value) {
  // 11, 12 and 13 take "th" in every hundred, so they are tested before the last digit: 111 gives
  // "th", 121 gives "st".
  const uint32_t hundreds = value % 100;
  if (hundreds >= 11 && hundreds <= 13) return "th";
  switch (value % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

Result<std::string, FieldError> apply_general_format(std::string_view text, std::string_view argument) {
  const std::string folded = ascii_lowercase(argument);
  if (folded == "roman") {
    TAVRO_ASSIGN_OR_RETURN(const uint32_t n, parse_general_format_integer(text));
    // Matching ignores case, but only the all-capitals spelling gives capitals: "Roman" yields
    // lower-case numerals just as "roman" does. Alphabetic follows the same rule.
    return format_roman_numeral(n, argument == "ROMAN");
  }
  if (folded == "alphabetic") {
    TAVRO_ASSIGN_OR_RETURN(const uint32_t n, parse_general_format_integer(text));
    return format_alphabetic_number(n, argument == "ALPHABETIC");
  }
  if (folded == "arabic") {
    TAVRO_ASSIGN_OR_RETURN(const uint32_t n, parse_general_format_integer(text));
    return std::to_string(n);
  }
  if (folded == "ordinal") {
    TAVRO_ASSIGN_OR_RETURN(const uint32_t n, parse_general_format_integer(text));
    std::string out = std::to_string(n);
    out += ordinal_suffix(n);
    return out;
  }
  if (folded == "upper") return to_upper_full(text);
  if (folded == "lower") return to_lower_full(text);
  if (folded == "firstcap") return upper_first_character(text);
  if (folded == "caps") return capitalise_words(text);
  if (folded == "charformat" || folded == "mergeformat") return std::string(text);
  // An empty argument also ends here. The error carries the lower-cased argument, not the spelling
  // in the instruction.
  return Err(FieldError::with(FieldErrorKind::GeneralFormatUnsupported, folded));
}

}  // namespace tavro::document

// Tested by tests/cpp/document/field/toc_switches_test.cpp.
#include "document/field/toc_level.h"

#include <string>

#include "core/ascii.h"
#include "core/unicode.h"

namespace tavro::document {

// Reads outline levels out of switch text, singly or as a range, with the caller's label carried
// into each error. The range reader hands each side to the single-level reader, so blanks, a '+'
// and leading zeros are accepted around either number.
Result<uint8_t, FieldError> parse_toc_level(std::string_view text, std::string_view label) {
  std::string_view t = trim_white_space(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (!is_ascii_digits(t)) return Err(FieldError::with(FieldErrorKind::TocLevel, std::string(label)));
  // Leading zeros are allowed; any other digit past the first non-zero one makes the
  // value at least 10.
  const size_t significant = t.find_first_not_of('0');
  // Exactly one digit may remain from the first non-zero one on: "007" gives 7, "010" leaves two
  // digits and fails, and "0" has no non-zero digit at all.
  if (significant == std::string_view::npos || t.size() - significant != 1)
    return Err(FieldError::with(FieldErrorKind::TocLevel, std::string(label)));
  return static_cast<uint8_t>(t[significant] - '0');
}

Result<TocLevelRange, FieldError> parse_toc_level_range(std::string_view text, std::string_view label) {
  // Only the first '-' splits, so "1-2-3" fails on its second part, "2-3", and "-3" fails on its
  // empty first part.
  const size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    TAVRO_ASSIGN_OR_RETURN(const uint8_t level, parse_toc_level(text, label));
    return TocLevelRange{level, level};
  }
  TAVRO_ASSIGN_OR_RETURN(const uint8_t first, parse_toc_level(text.substr(0, dash), label));
  TAVRO_ASSIGN_OR_RETURN(const uint8_t last, parse_toc_level(text.substr(dash + 1), label));
  if (first > last) return Err(FieldError::with(FieldErrorKind::TocLevelRangeOrder, std::string(label)));
  return TocLevelRange{first, last};
}

}  // namespace tavro::document

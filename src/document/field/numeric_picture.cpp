// Tested by tests/cpp/document/field/numeric_picture_test.cpp.
//
// One pass cuts the picture into sections and checks its quoting; a second finds the
// placeholders of the chosen section and takes its quoted runs out of the digit
// pattern as insertions. std::to_chars writes the fixed-point digits (exact, ties to
// even); fill, grouping and insertions are then laid around those digits.
#include "document/field/numeric_picture.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "document/field/detail/decimal_number.h"

namespace tavro::document {
namespace {

constexpr bool is_picture_quote(char c) { return c == '"' || c == '\''; }
constexpr bool is_placeholder(char c) { return c == '#' || c == '0'; }
constexpr size_t kMaxSections = 3;

// Calls `f` with the index of every character outside quoted runs, the quote
// characters themselves excluded; false when a run is never closed.
template <class F>
bool for_each_unquoted(std::string_view s, F f) {
  char open = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (open != 0) {
      if (c == open) open = 0;
    } else if (is_picture_quote(c)) {
      open = c;
    } else {
      f(i);
    }
  }
  return open == 0;
}

Result<std::vector<std::string_view>, FieldError> split_sections(std::string_view picture) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  const bool closed = for_each_unquoted(picture, [&](size_t i) {
    if (picture[i] != ';') return;
    sections.push_back(picture.substr(start, i - start));
    start = i + 1;
  });
  sections.push_back(picture.substr(start));
  if (!closed || sections.size() > kMaxSections) return Err(FieldError::of(FieldErrorKind::NumericPictureSections));
  return sections;
}

// A quoted run inside the digit pattern, written after `placeholders_before` places.
struct Insertion {
  std::string text;
  size_t placeholders_before = 0;
};

}  // namespace

std::string unquote_picture_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char open = 0;
  for (const char c : text) {
    if (open != 0) {
      if (c == open) {
        open = 0;
        continue;
      }
    } else if (is_picture_quote(c)) {
      open = c;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

Result<std::string, FieldError> format_numeric_picture(std::string_view value_text, std::string_view picture) {
  const std::optional<double> value = detail::parse_decimal_number(value_text);
  if (!value || !std::isfinite(*value)) return Err(FieldError::of(FieldErrorKind::NumericValueNotFinite));
  TAVRO_ASSIGN_OR_RETURN(const std::vector<std::string_view> sections, split_sections(picture));

  // The section, and whether the minus sign is written; the digits always come from
  // the magnitude, so a negative zero shows as zero.
  size_t chosen = 0;
  bool minus = false;
  const double shown = std::fabs(*value);
  if (*value < 0) {
    if (sections.size() == 1) minus = true;
    else chosen = 1;
  } else if (*value == 0 && sections.size() == 3) {
    chosen = 2;
  }
  const std::string_view section = sections[chosen];

  size_t first = std::string_view::npos, last = std::string_view::npos;
  // The sections were cut from a picture whose runs all close.
  (void)for_each_unquoted(section, [&](size_t i) {
    if (!is_placeholder(section[i])) return;
    if (first == std::string_view::npos) first = i;
    last = i;
  });
  if (first == std::string_view::npos) return unquote_picture_text(section);
  const std::string prefix = unquote_picture_text(section.substr(0, first));
  const std::string suffix = unquote_picture_text(section.substr(last + 1));

  // The digit pattern without its quoted runs, which become insertions.
  std::string pattern;
  std::vector<Insertion> insertions;
  size_t places = 0;
  std::string run;
  char open = 0;
  for (size_t i = first; i <= last; ++i) {
    const char c = section[i];
    if (open != 0) {
      if (c == open) {
        open = 0;
        insertions.push_back({std::move(run), places});
        run.clear();
      } else {
        run.push_back(c);
      }
    } else if (is_picture_quote(c)) {
      open = c;
    } else {
      pattern.push_back(c);
      if (is_placeholder(c)) ++places;
    }
  }

  const size_t dot = pattern.find('.');
  const std::string_view int_part = std::string_view(pattern).substr(0, dot);
  const std::string_view frac_part =
      dot == std::string::npos ? std::string_view() : std::string_view(pattern).substr(dot + 1);
  bool grouped = false;
  for (const char c : int_part) {
    if (c == ',') grouped = true;
    else if (!is_placeholder(c)) return Err(FieldError::of(FieldErrorKind::NumericPictureTokens));
  }
  for (const char c : frac_part)
    if (!is_placeholder(c)) return Err(FieldError::of(FieldErrorKind::NumericPictureTokens));
  if (frac_part.size() > kMaxNumericPictureFractionPlaces)
    return Err(FieldError::of(FieldErrorKind::NumericPictureTokens));
  const size_t fraction_places = frac_part.size();
  size_t fraction_zeros = 0;
  for (const char c : frac_part) fraction_zeros += c == '0';

  // The largest double has 309 integer digits.
  std::string fixed(fraction_places + 320, '\0');
  const auto written = std::to_chars(fixed.data(), fixed.data() + fixed.size(), shown, std::chars_format::fixed,
                                     static_cast<int>(fraction_places));
  fixed.resize(static_cast<size_t>(written.ptr - fixed.data()));
  const size_t fixed_dot = fixed.find('.');
  std::string int_digits = fixed.substr(0, fixed_dot);
  std::string frac_digits = fixed_dot == std::string::npos ? std::string() : fixed.substr(fixed_dot + 1);

  while (frac_digits.size() > fraction_zeros && frac_digits.back() == '0') frac_digits.pop_back();
  if (int_part.find('0') == std::string_view::npos && int_digits == "0") int_digits.clear();

  std::string number;
  size_t int_places = 0;
  for (const char c : int_part) int_places += is_placeholder(c);
  size_t fill = int_places > int_digits.size() ? int_places - int_digits.size() : 0;
  for (const char c : int_part) {
    if (fill == 0) break;
    if (!is_placeholder(c)) continue;
    number.push_back(c == '0' ? '0' : ' ');
    --fill;
  }
  for (size_t i = 0; i < int_digits.size(); ++i) {
    if (grouped && i > 0 && (int_digits.size() - i) % 3 == 0) number.push_back(',');
    number.push_back(int_digits[i]);
  }
  if (fraction_places != 0) {
    number.push_back('.');
    number += frac_digits;
    for (size_t i = frac_digits.size(); i < fraction_places; ++i) number.push_back(frac_part[i] == '0' ? '0' : ' ');
  }

  std::string out;
  out.reserve(prefix.size() + number.size() + suffix.size() + 1);
  if (minus) out.push_back('-');
  out += prefix;
  if (insertions.empty()) {
    out += number;
  } else {
    size_t shown_places = 0;
    for (const char c : number) shown_places += c != ',' && c != '.';
    const size_t overflow = shown_places > places ? shown_places - places : 0;
    size_t next = 0, seen = 0;
    for (const char c : number) {
      out.push_back(c);
      if (c == ',' || c == '.') continue;
      ++seen;
      while (next < insertions.size() && insertions[next].placeholders_before + overflow == seen)
        out += insertions[next++].text;
    }
  }
  out += suffix;
  return out;
}

}  // namespace tavro::document

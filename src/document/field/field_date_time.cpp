// Tested by tests/cpp/document/field/field_date_time_test.cpp.
//
// The weekday comes from the day count since 1970-01-01 of the proleptic Gregorian
// calendar (the era-based civil-to-days conversion), in 64-bit arithmetic so that
// every signed 32-bit year is in range.
#include "document/field/field_date_time.h"

#include <array>
#include <optional>
#include <vector>

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf8.h"

namespace tavro::document {
namespace {

// Reads a civil date and time from text and writes one out through a picture. Parsing trims the
// text, cuts it into date and time, splits those at '-' and ':' and turns the pieces into numbers;
// formatting walks the picture from left to right and hands runs of token letters to append_token.
// Both pass the value through is_valid_field_date_time, parsing at its end and formatting at its
// start, and the helpers that index the name tables rely on that check.
constexpr std::array<std::string_view, 12> kMonthNames = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};
// Sunday comes first because weekday() returns 0 for it and its result is the index here.
constexpr std::array<std::string_view, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                           "Thursday", "Friday", "Saturday"};

// The default also answers 31 for month 0 or 13, so the month's own range has to be checked
// separately.
uint8_t month_length(int32_t year, uint8_t month) {
  switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return is_leap_year(year) ? 29 : 28;
    default: return 31;
  }
}

// 0 for Sunday.
unsigned weekday(const FieldDateTime& v) {
  // Widened first, since the decrement below would overflow a 32-bit year at its minimum.
  int64_t y = v.year;
  const int64_t m = v.month;
  // January and February count as months of the year before, which puts the leap day at the end of
  // the counted year.
  if (m <= 2) --y;
  // Division truncates toward zero, so negative years are shifted to round down: -1 gives era -1
  // and year 399 of that era.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days since 1 March: the month term is 0 for March, so 5 March gives 4.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + v.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 2024-03-05, era 5, yoe 24 and doy 4 give doe 8770 and 19787 days; adding 4 and taking the
  // remainder by 7 leaves 2, Tuesday.
  const int64_t days = era * 146097 + doe - 719468;  // days since 1970-01-01, a Thursday
  const int64_t w = (days + 4) % 7;
  // Days before the epoch can leave a negative remainder: 1969-12-27 is day -5, giving -1 and then
  // 6, Saturday.
  return static_cast<unsigned>(w < 0 ? w + 7 : w);
}

// An optional '+' and ASCII digits, at most `max`.
std::optional<uint64_t> read_number(std::string_view s, uint64_t max) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (!is_ascii_digits(s)) return std::nullopt;
  uint64_t value = 0;
  for (const char c : s) {
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Tested after each digit, so the value never grows far enough to wrap, however long the text;
    // leading zeros do no harm.
    if (value > max) return std::nullopt;
  }
  return value;
}

std::vector<std::string_view> split(std::string_view s, char at) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // Runs one step past the end to close the last piece. Empty pieces are kept, so "-5-03-01"
  // yields four and is refused as a date.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == at) {
      pieces.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

void append_two_digits(std::string& out, unsigned v) {
  out.push_back(static_cast<char>('0' + v / 10 % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

void append_four_digit_year(std::string& out, int32_t year) {
  // Negated in 64 bits because the smallest 32-bit year has no positive counterpart in 32 bits.
  std::string digits = std::to_string(year < 0 ? -static_cast<int64_t>(year) : static_cast<int64_t>(year));
  const size_t width = year < 0 ? 3 : 4;  // the minus sign counts as one of the four
  if (year < 0) out.push_back('-');
  // The test keeps the unsigned subtraction from wrapping for long years: 5 gives "0005", -5 gives
  // "-005", and 12024 stays whole.
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

void append_token(std::string& out, char letter, size_t run, const FieldDateTime& v) {
  // A single letter writes the number unpadded; any longer run that reaches this writes two
  // digits, so "HHH" looks like "HH".
  const auto number = [&](unsigned n) {
    if (run == 1) out += std::to_string(n);
    else append_two_digits(out, n);
  };
  switch (letter) {
    case 'M':
      if (run >= 4) out += kMonthNames[v.month - 1];
      else if (run == 3) out += kMonthNames[v.month - 1].substr(0, 3);
      else number(v.month);
      return;
    case 'd':
      if (run >= 4) out += kWeekdayNames[weekday(v)];
      else if (run == 3) out += kWeekdayNames[weekday(v)].substr(0, 3);
      else number(v.day);
      return;
    case 'y':
      if (run == 2) {
        const int32_t r = v.year % 100;
        // The remainder keeps the sign of the year, so -1 becomes 99 here.
        append_two_digits(out, static_cast<unsigned>(r < 0 ? r + 100 : r));
      } else {
        append_four_digit_year(out, v.year);
      }
      return;
    case 'H': number(v.hour); return;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    case 'h': number(v.hour % 12 == 0 ? 12u : static_cast<unsigned>(v.hour % 12)); return;
    case 'm': number(v.minute); return;
    case 's': number(v.second); return;
    default: return;
  }
}

// Must agree with the cases of append_token: a letter listed only here would be consumed and write
// nothing.
constexpr bool is_token_letter(char c) {
  return c == 'M' || c == 'd' || c == 'y' || c == 'H' || c == 'h' || c == 'm' || c == 's';
}

// The length of the scalar value at `pos`, or 1 for a byte that is not UTF-8.
size_t scalar_length(std::string_view s, size_t pos) {
  // Decodes on a copy of the position; the result is at least 1, so the picture loop always moves
  // forward.
  size_t next = pos;
  return decode_utf8(s, next) ? next - pos : 1;
}

}  // namespace

bool is_leap_year(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool is_valid_field_date_time(const FieldDateTime& v) {
  // The month is tested before the day because month_length gives a length even for a month that
  // does not exist.
  return v.month >= 1 && v.month <= 12 && v.day >= 1 && v.day <= month_length(v.year, v.month) && v.hour <= 23 &&
         v.minute <= 59 && v.second <= 59;
}

Result<FieldDateTime, FieldError> parse_field_date_time(std::string_view text) {
  const auto fail = [] { return Err(FieldError::of(FieldErrorKind::DateTimeValueUnsupported)); };
  std::string_view t = trim_white_space(text);
  if (!t.empty() && t.back() == 'Z') t.remove_suffix(1);
  // A 'T' anywhere wins over an earlier space; with neither, cut stays npos and the whole text is
  // the date.
  size_t cut = t.find('T');
  if (cut == std::string_view::npos) cut = t.find(' ');
  const std::string_view date = t.substr(0, cut);
  const std::string_view time = cut == std::string_view::npos ? std::string_view() : t.substr(cut + 1);

  const std::vector<std::string_view> ymd = split(date, '-');
  if (ymd.size() != 3) return fail();
  // The limits are those of the member types, so the casts below lose nothing; calendar ranges are
  // left to the final check.
  const auto year = read_number(ymd[0], INT32_MAX);
  const auto month = read_number(ymd[1], 255);
  const auto day = read_number(ymd[2], 255);
  if (!year || !month || !day) return fail();
  FieldDateTime v{static_cast<int32_t>(*year), static_cast<uint8_t>(*month), static_cast<uint8_t>(*day), 0, 0, 0};
  // An empty time, as in "2024-03-05T", leaves midnight.
  if (!time.empty()) {
    const std::vector<std::string_view> hms = split(time, ':');
    if (hms.size() != 3) return fail();
    const auto hour = read_number(hms[0], 255);
    const auto minute = read_number(hms[1], 255);
    const auto second = read_number(hms[2].substr(0, hms[2].find('.')), 255);
    if (!hour || !minute || !second) return fail();
    v.hour = static_cast<uint8_t>(*hour);
    v.minute = static_cast<uint8_t>(*minute);
    v.second = static_cast<uint8_t>(*second);
  }
  // Catches what the number limits let through, such as 2023-02-29 or hour 24.
  if (!is_valid_field_date_time(v)) return fail();
  return v;
}

Result<std::string, FieldError> format_date_time_picture(const FieldDateTime& v, std::string_view picture) {
  if (!is_valid_field_date_time(v)) return Err(FieldError::of(FieldErrorKind::DateTimeInvalid));
  std::string out;
  size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    if (c == '\\') {
      if (i + 1 == picture.size()) return Err(FieldError::of(FieldErrorKind::DateTimePictureEscape));
      // Takes the whole scalar value, so an escaped multi-byte character is not split.
      const size_t len = scalar_length(picture, i + 1);
      out.append(picture.substr(i + 1, len));
      i += 1 + len;
    } else if (c == '"') {
      // Quoted text is copied untouched, so a backslash inside it is an ordinary character.
      const size_t close = picture.find('"', i + 1);
      if (close == std::string_view::npos) return Err(FieldError::of(FieldErrorKind::DateTimePictureQuoting));
      out.append(picture.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (equals_ignore_ascii_case(picture.substr(i, 5), "AM/PM")) {
      out += v.hour < 12 ? "AM" : "PM";
      i += 5;
    } else if (is_token_letter(c)) {
      size_t run = 1;
      while (i + run < picture.size() && picture[i + run] == c) ++run;
      append_token(out, c, run, v);
      i += run;
    } else {
      const size_t len = scalar_length(picture, i);
      out.append(picture.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace tavro::document

// Tested by tests/cpp/document/compare/revision_timestamp_test.cpp.
//
// The checks run in a fixed order (separator, date, calendar, offset, clock, range) and
// every failure is the one message; the day count is the usual one over 400-year eras.
#include "document/compare/revision_timestamp.h"

#include <algorithm>
#include <optional>

#include "core/ascii.h"
#include "core/str_cat.h"

namespace tavro::document {
namespace {

// Two ASCII digits at `at` as a number.
std::optional<unsigned> timestamp_two_digits(std::string_view s, size_t at) {
  // The length test comes first, so a text that is too short gives no value and is not read past
  // its end.
  if (at + 2 > s.size() || !is_ascii_digit(s[at]) || !is_ascii_digit(s[at + 1])) return std::nullopt;
  return static_cast<unsigned>((s[at] - '0') * 10 + (s[at + 1] - '0'));
}

// By this rule 2000 and 2024 are leap years and 1900 is not.
bool timestamp_leap_year(unsigned year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The month must already be known to lie in 1 to 12, as any other number would fall to the default
// and get 31.
unsigned timestamp_month_length(unsigned year, unsigned month) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return timestamp_leap_year(year) ? 29 : 28;
    default:
      return 31;
  }
}

// The fields of a valid timestamp; none when a rule is broken.
struct TimestampFields {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int64_t offset = 0;  // seconds east of UTC
  // A view into the parsed text, so the fields must not outlive it.
  std::string_view fraction;
  size_t separator = 0;             // index of the 'T' or 't'
  std::optional<size_t> zone_letter;  // index of a 'Z' or 'z'
};

std::optional<TimestampFields> read_timestamp_fields(std::string_view text) {
  TimestampFields f;
  f.separator = text.find_first_of("Tt");
  if (f.separator == std::string_view::npos) return std::nullopt;
  if (text.find_first_of("Tt", f.separator + 1) != std::string_view::npos) return std::nullopt;
  const std::string_view date = text.substr(0, f.separator);
  std::string_view time = text.substr(f.separator + 1);
  if (time.empty()) return std::nullopt;

  // Fixing the length and both hyphens here lets the digit pairs be read at constant positions.
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  const auto century = timestamp_two_digits(date, 0);
  const auto year_low = timestamp_two_digits(date, 2);
  const auto month = timestamp_two_digits(date, 5);
  const auto day = timestamp_two_digits(date, 8);
  if (!century || !year_low || !month || !day) return std::nullopt;
  f.year = *century * 100 + *year_low;
  f.month = *month;
  f.day = *day;
  // The month is tested before its length is asked for, and the order of the conditions guarantees
  // that.
  if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > timestamp_month_length(f.year, f.month)) return std::nullopt;

  if (time.back() == 'Z' || time.back() == 'z') {
    // An index into the whole text, not into `time`, because the parser later rewrites that letter
    // in its copy of the text.
    f.zone_letter = text.size() - 1;
    time.remove_suffix(1);
  } else {
    // An offset such as "+02:00" takes six characters; without this test the subtraction below
    // would wrap.
    if (time.size() < 6) return std::nullopt;
    const size_t at = time.size() - 6;
    const char sign = time[at];
    if ((sign != '+' && sign != '-') || time[at + 3] != ':') return std::nullopt;
    const auto hours = timestamp_two_digits(time, at + 1);
    const auto minutes = timestamp_two_digits(time, at + 4);
    if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
    // The sign is applied after the cast to a signed type: "-05:30" gives -(18000 + 1800) =
    // -19800.
    f.offset = (sign == '-' ? -1 : 1) * static_cast<int64_t>(*hours * 3600 + *minutes * 60);
    time.remove_suffix(6);
  }

  const size_t dot = time.find('.');
  // Without a dot this takes the whole remaining time, since the length is then npos.
  const std::string_view clock = time.substr(0, dot);
  if (dot != std::string_view::npos) {
    f.fraction = time.substr(dot + 1);
    if (!is_ascii_digits(f.fraction)) return std::nullopt;  // also refuses an empty one
  }
  if (clock.size() != 8 || clock[2] != ':' || clock[5] != ':') return std::nullopt;
  const auto hour = timestamp_two_digits(clock, 0);
  const auto minute = timestamp_two_digits(clock, 3);
  const auto second = timestamp_two_digits(clock, 6);
  // A second of 60 is refused, so a leap second does not parse.
  if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  f.hour = *hour;
  f.minute = *minute;
  f.second = *second;
  return f;
}

}  // namespace

// Counts days from 1970-01-01, which gives 0. Years are taken to begin in March, so that a leap
// day falls at the end of its year and January and February belong to the year before.
int64_t days_from_civil(int64_t year, unsigned month, unsigned day) {
  const int64_t y = month <= 2 ? year - 1 : year;
  // Rounds towards minus infinity, where plain division would round towards zero: year -1 gives
  // era -1 and year 399 of that era.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // The day of the March-based year, counted from 1: March 1 gives 1 and April 1 gives 155 / 5 + 1
  // = 32.
  const int64_t doy = (153 * (month <= 2 ? month + 9 : month - 3) + 2) / 5 + day;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719469;
}

// "2500" becomes "25", and a text of zeros only becomes empty.
std::string_view trim_trailing_zeros(std::string_view text) {
  const size_t last = text.find_last_not_of('0');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

int compare_revision_timestamps(const RevisionTimestamp& a, const RevisionTimestamp& b) {
  if (a.seconds != b.seconds) return a.seconds < b.seconds ? -1 : 1;
  const size_t n = std::max(a.fraction.size(), b.fraction.size());
  // Digits are compared from the left with missing ones read as '0', so fractions of any length
  // need no conversion: "5" equals "50" and is greater than "05".
  for (size_t i = 0; i < n; ++i) {
    const char ca = i < a.fraction.size() ? a.fraction[i] : '0';
    const char cb = i < b.fraction.size() ? b.fraction[i] : '0';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

Result<RevisionTimestamp, DocumentError> parse_revision_timestamp(std::string_view text) {
  const auto invalid = [text] {
    return Err(DocumentError::other(str_cat({"invalid RFC 3339 revision timestamp: ", text})));
  };
  const std::optional<TimestampFields> f = read_timestamp_fields(text);
  if (!f) return invalid();
  int64_t seconds = 0;
  // The offset is subtracted because local time east of UTC runs ahead: 1970-01-01T02:00:00+02:00
  // gives 7200 - 7200 = 0. Each builtin reports overflow by returning true, which ends in the
  // common error.
  if (__builtin_mul_overflow(days_from_civil(f->year, f->month, f->day), int64_t{86400}, &seconds) ||
      __builtin_add_overflow(seconds, int64_t{f->hour} * 3600 + f->minute * 60 + f->second, &seconds) ||
      __builtin_sub_overflow(seconds, f->offset, &seconds)) {
    return invalid();
  }
  RevisionTimestamp at;
  at.seconds = seconds;
  at.fraction = std::string(trim_trailing_zeros(f->fraction));
  at.text = std::string(text);
  // Only the letters' case is normalized in the stored text; its offset and fraction digits stay
  // as written, while the trimmed fraction serves the comparison.
  at.text[f->separator] = 'T';
  if (f->zone_letter) at.text[*f->zone_letter] = 'Z';
  return at;
}

}  // namespace tavro::document

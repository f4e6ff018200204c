// Tested by tests/cpp/document/revision/revision_selection_test.cpp.
#include "document/compare/detail/revision_date.h"

#include <algorithm>

namespace tavro::document::detail {

namespace {

// Reads a date-time by cutting it from the outside in: the date, the zone suffix, the fraction,
// then the clock time, giving up with an empty result at the first part that does not fit. Whole
// seconds are moved to UTC as an integer while the fraction stays a digit string, so no precision
// is lost however long it is. The day count checks nothing itself and relies on the parser's range
// checks before it.
bool revision_date_digits(std::string_view s, size_t at, size_t n, int64_t& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

bool revision_date_leap(int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// Counts years from March, so a leap day falls at the end of its year and needs no special case.
// For 1970-01-01, y is 1969, era 4, yoe 369 and doy 307, which add up to 719469 and give day 0.
// Since doy starts at 1, the constant already includes that extra day.
int64_t revision_date_days_from_civil(int64_t year, int64_t month, int64_t day) {
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month <= 2 ? month + 9 : month - 3) + 2) / 5 + day;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719469;
}

}  // namespace

std::optional<RevisionInstant> parse_revision_instant(std::string_view text) {
  const size_t t = text.find_first_of("Tt");
  if (t == std::string_view::npos || text.find_first_of("Tt", t + 1) != std::string_view::npos) return std::nullopt;
  const std::string_view date = text.substr(0, t);
  std::string_view time = text.substr(t + 1);
  if (time.empty() || date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  int64_t year = 0, month = 0, day = 0;
  if (!revision_date_digits(date, 0, 4, year) || !revision_date_digits(date, 5, 2, month) ||
      !revision_date_digits(date, 8, 2, day))
    return std::nullopt;
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Must come before the table lookup, which uses month - 1 as its index.
  if (month < 1 || month > 12) return std::nullopt;
  const int64_t month_days = month == 2 && revision_date_leap(year) ? 29 : kMonthDays[month - 1];
  if (day < 1 || day > month_days) return std::nullopt;

  int64_t offset = 0;
  if (time.back() == 'Z' || time.back() == 'z') {
    time.remove_suffix(1);
  } else {
    if (time.size() < 6) return std::nullopt;
    const std::string_view zone = time.substr(time.size() - 6);
    int64_t hours = 0, minutes = 0;
    if ((zone[0] != '+' && zone[0] != '-') || zone[3] != ':' || !revision_date_digits(zone, 1, 2, hours) ||
        !revision_date_digits(zone, 4, 2, minutes) || hours > 23 || minutes > 59)
      return std::nullopt;
    // Subtracted below, since local time runs ahead of UTC by a positive offset: 12:00:00+02:00
    // has offset 7200 and becomes 10:00:00Z.
    offset = (zone[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    time.remove_suffix(6);
  }
  std::string_view fraction;
  if (const size_t dot = time.find('.'); dot != std::string_view::npos) {
    fraction = time.substr(dot + 1);
    time = time.substr(0, dot);
    if (fraction.empty() || !std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
  }
  int64_t hour = 0, minute = 0, second = 0;
  if (time.size() != 8 || time[2] != ':' || time[5] != ':' || !revision_date_digits(time, 0, 2, hour) ||
      !revision_date_digits(time, 3, 2, minute) || !revision_date_digits(time, 6, 2, second) || hour > 23 ||
      minute > 59 || second > 59)
    return std::nullopt;
  // Years 0000 to 9999 keep every product far inside 64 bits.
  RevisionInstant instant;
  instant.seconds =
      revision_date_days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  instant.fraction = std::string(fraction);
  return instant;
}

int compare_revision_instants(const RevisionInstant& a, const RevisionInstant& b) {
  if (a.seconds != b.seconds) return a.seconds < b.seconds ? -1 : 1;
  const size_t n = std::max(a.fraction.size(), b.fraction.size());
  for (size_t i = 0; i < n; ++i) {
    // Padding keeps place value: "5" against "49" is decided at the first digit, so .5 is the
    // later.
    const char ca = i < a.fraction.size() ? a.fraction[i] : '0';
    const char cb = i < b.fraction.size() ? b.fraction[i] : '0';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

}  // namespace tavro::document::detail

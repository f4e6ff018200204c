// Tests of src/document/field/field_date_time.cpp.
#include "document/field/field_date_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::document {
namespace field_date_time_test {

// Checks the date-time picture formatter, the validity check and the text parser against tables of
// inputs and exact outputs. The value below is shared by the formatting and parsing tables: its
// one-digit month, day, minute and second and its afternoon hour make padded and unpadded, 12-hour
// and 24-hour tokens give different text. The formatter and the parser are each tested on the same
// calendar rules as the validity check, so a change to those rules shows up in all three groups.
constexpr FieldDateTime kTuesday{2024, 3, 5, 14, 7, 9};

// Gives the error's message in place of the formatted text, so a row can expect success or failure
// in the same column.
std::string format(const FieldDateTime& v, std::string_view picture) {
  const auto r = format_date_time_picture(v, picture);
  return r ? *r : error_text(r.error());
}

TEST(FormatDateTimePicture, TokensOfOneValue) {
  // Runs longer than the longest token keep its meaning: MMMMMM is still the full month name and
  // hhhh still two digits, while y, yyy and yyyyy all give four-digit years. AM/PM matches in
  // either case but prints in capitals. A final backslash is an error outside quotes and plain
  // text inside them.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"M/d/yyyy", "3/5/2024"},
      {"MM/dd/yy", "03/05/24"},
      {"h:mm:ss AM/PM", "2:07:09 PM"},
      {"HH:mm", "14:07"},
      {"dddd, MMMM d, yyyy", "Tuesday, March 5, 2024"},
      {"ddd MMM", "Tue Mar"},
      {"MMMMMM", "March"},
      {"MMdd", "0305"},
      {"\\h\"h\"h", "hh2"},  // escaped and quoted letters are text, the last is a token
      {"am/pm", "PM"},
      {"Am/pM", "PM"},
      {"A/P", "A/P"},
      {"'yy'", "'24'"},  // apostrophes are ordinary characters
      {"HHH", "14"},
      {"hhhh", "02"},
      {"y", "2024"},
      {"yyy", "2024"},
      {"yyyyy", "2024"},
      {"s ss m", "9 09 7"},
      {"DYS", "DYS"},
      {"\"\"", ""},
      {"\"a\\\"", "a\\"},  // no escapes inside quotes
      {"\u00e9t\u00e9 \\\u00e9", "\u00e9t\u00e9 \u00e9"},
      {"", ""},
      {"x\\", "date-time picture ends with an escape"},
      {"\"abc", "date-time picture has unclosed quoting"},
  };
  for (const auto& [picture, out] : cases) EXPECT_EQ(format(kTuesday, picture), out) << picture;
}

TEST(FormatDateTimePicture, HoursYearsAndWeekdays) {
  struct Case {
    FieldDateTime value;
    std::string picture;
    std::string out;
  };
  // Hours 0 and 12 both show as 12. The minus sign counts towards the four places of yyyy, so -5
  // gives -005. The two-digit year is brought into 0 to 99: -1 gives 99, and -2147483648 leaves
  // -48, which becomes 52. Year 0 exists, so the last day of year -1, a Friday, comes right before
  // the Saturday that opens year 0.
  const std::vector<Case> cases = {
      {{2024, 1, 1, 0, 30, 0}, "h:mm AM/PM", "12:30 AM"},
      {{2024, 1, 1, 12, 5, 0}, "h:mm AM/PM", "12:05 PM"},
      {{2024, 1, 1, 13, 5, 0}, "h:mm AM/PM", "1:05 PM"},
      {{2024, 1, 1, 11, 59, 59}, "h AM/PM", "11 AM"},
      {{5, 1, 1, 0, 0, 0}, "yyyy yy", "0005 05"},
      {{-5, 1, 1, 0, 0, 0}, "yyyy", "-005"},
      {{-1, 1, 1, 0, 0, 0}, "yy", "99"},
      {{12345, 1, 1, 0, 0, 0}, "yyyy", "12345"},
      {{-2147483647 - 1, 1, 1, 0, 0, 0}, "yyyy yy", "-2147483648 52"},
      {{1970, 1, 1, 0, 0, 0}, "dddd", "Thursday"},
      {{2000, 2, 29, 0, 0, 0}, "dddd", "Tuesday"},
      {{1, 1, 1, 0, 0, 0}, "dddd", "Monday"},
      {{0, 1, 1, 0, 0, 0}, "dddd", "Saturday"},
      {{-1, 12, 31, 0, 0, 0}, "dddd", "Friday"},
      {{2147483647, 12, 31, 0, 0, 0}, "ddd", "Tue"},
      {{1900, 2, 29, 0, 0, 0}, "d", "field date and time is invalid"},
      {{2023, 2, 29, 0, 0, 0}, "d", "field date and time is invalid"},
      {{2024, 4, 31, 0, 0, 0}, "d", "field date and time is invalid"},
      {{2024, 13, 1, 0, 0, 0}, "d", "field date and time is invalid"},
      {{2024, 1, 0, 0, 0, 0}, "d", "field date and time is invalid"},
      {{2024, 1, 1, 24, 0, 0}, "d", "field date and time is invalid"},
      {{2024, 1, 1, 0, 60, 0}, "d", "field date and time is invalid"},
      {{2024, 1, 1, 0, 0, 60}, "\\", "field date and time is invalid"},  // the value is checked first
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.value, c.picture), c.out) << c.picture << " " << c.value.year;
}

// The Gregorian rule runs on through zero and negative years: 0 and -400 divide by 400 and are
// leap years, -100 is a century that does not, and -4 is an ordinary fourth year.
TEST(IsValidFieldDateTime, LeapYears) {
  EXPECT_TRUE(is_valid_field_date_time({2000, 2, 29, 0, 0, 0}));
  EXPECT_FALSE(is_valid_field_date_time({1900, 2, 29, 0, 0, 0}));
  EXPECT_TRUE(is_valid_field_date_time({0, 2, 29, 0, 0, 0}));
  EXPECT_TRUE(is_valid_field_date_time({-4, 2, 29, 0, 0, 0}));
  EXPECT_FALSE(is_valid_field_date_time({-100, 2, 29, 0, 0, 0}));
  EXPECT_TRUE(is_valid_field_date_time({-400, 2, 29, 0, 0, 0}));
}

TEST(ParseFieldDateTime, Table) {
  struct Case {
    std::string text;
    // Empty marks a text the parser must reject.
    std::optional<FieldDateTime> value;
  };
  // The date and time are joined by one T or one space, not both. A time needs hours, minutes and
  // seconds, though each may have a single digit. A final Z is accepted, an offset such as +01:00
  // is not.
  const std::vector<Case> cases = {
      {"2024-03-05", FieldDateTime{2024, 3, 5, 0, 0, 0}},
      {"2024-03-05T14:07:09", kTuesday},
      {"2024-03-05 14:07:09.250Z", kTuesday},
      {" 2024-3-5T ", FieldDateTime{2024, 3, 5, 0, 0, 0}},
      {"2024-03-05T", FieldDateTime{2024, 3, 5, 0, 0, 0}},
      {"2024-03-05Z", FieldDateTime{2024, 3, 5, 0, 0, 0}},
      {"+2024-03-05", FieldDateTime{2024, 3, 5, 0, 0, 0}},
      {"2024-+03-+05T+14:+07:+09.x-y", kTuesday},  // what follows the seconds' point is ignored
      {"\u30002024-03-05\u3000", FieldDateTime{2024, 3, 5, 0, 0, 0}},
      {"0002024-03-05T14:07:09", kTuesday},
      {"2000-02-29", FieldDateTime{2000, 2, 29, 0, 0, 0}},
      {"2147483647-12-31", FieldDateTime{2147483647, 12, 31, 0, 0, 0}},
      {"2024-03-05T14:07", std::nullopt},  // no seconds
      {"2024-03-05T14:07:09+01:00", std::nullopt},
      {"05/03/2024", std::nullopt},
      {"2024-02-30", std::nullopt},
      {"2023-02-29", std::nullopt},
      {"1900-02-29", std::nullopt},
      {"-5-01-01", std::nullopt},
      {"2147483648-01-01", std::nullopt},
      {"2024-256-01", std::nullopt},
      {"2024-03-05ZZ", std::nullopt},
      {"2024-03-05T14:07:09Z ", kTuesday},
      {"2024-03-05T14:07:9 ", kTuesday},
      {"2024-03-05T24:00:00", std::nullopt},
      {"2024-03-05 T14:07:09", std::nullopt},
      {"2024-03", std::nullopt},
      {"", std::nullopt},
      {"2024-03-05T 14:07:09", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto r = parse_field_date_time(c.text);
    if (c.value) {
      // Stops the test at the first wrong row, because the next line reads the value.
      ASSERT_TRUE(r) << c.text;
      EXPECT_EQ(*r, *c.value) << c.text;
    } else {
      ASSERT_FALSE(r) << c.text;
      // Every rejected row expects this one message, whether the text is malformed or names a day
      // that does not exist.
      EXPECT_EQ(error_text(r.error()), "date-time field value is not a supported civil date and time");
    }
  }
}

}  // namespace field_date_time_test
}  // namespace tavro::document

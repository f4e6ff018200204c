// Tests of src/document/compare/revision_timestamp.cpp.
#include "document/compare/revision_timestamp.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::document {
namespace {

// Checks how revision timestamps are read, refused, ordered and turned into day counts. A parsed
// value has three parts: seconds since 1970 in UTC, the fraction digits without trailing zeros,
// and the text to be written out. Ordering uses the seconds and the fraction, so two different
// texts can be the same instant, while the text keeps the offset and the digits as they were
// given. The last test takes the calendar and trimming helpers on their own.
TEST(RevisionTimestamp, Accepted) {
  struct Case {
    std::string_view text;
    int64_t seconds;
    std::string_view fraction;
    std::string_view written;  // what w:date gets
  };
  // A negative offset is added to reach UTC: -23:59 puts 23 * 3600 + 59 * 60 = 86340 seconds on
  // top of the local time. February 29 of year 0000 lies 31 + 28 = 59 days after January 1, so its
  // seconds are 59 * 86400 larger.
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0, "", "1970-01-01T00:00:00Z"},
      {"2024-02-29T12:00:00Z", 1709208000, "", "2024-02-29T12:00:00Z"},
      {"2000-02-29T00:00:00Z", 951782400, "", "2000-02-29T00:00:00Z"},
      // An offset is taken off: the seconds of 2023-12-31T23:00:00Z.
      {"2024-01-01T00:00:00+01:00", 1704063600, "", "2024-01-01T00:00:00+01:00"},
      {"2024-01-01T00:00:00-00:00", 1704067200, "", "2024-01-01T00:00:00-00:00"},
      {"2024-01-01T00:00:00-23:59", 1704067200 + 23 * 3600 + 59 * 60, "", "2024-01-01T00:00:00-23:59"},
      // Lower-case separator and zone are accepted and written in upper case.
      {"2024-01-01t00:00:00z", 1704067200, "", "2024-01-01T00:00:00Z"},
      {"2024-01-01t00:00:00.5+02:00", 1704060000, "5", "2024-01-01T00:00:00.5+02:00"},
      // Fractions keep their digits without trailing zeros; any length.
      {"2024-01-01T00:00:00.5Z", 1704067200, "5", "2024-01-01T00:00:00.5Z"},
      {"2024-01-01T00:00:00.50Z", 1704067200, "5", "2024-01-01T00:00:00.50Z"},
      {"2024-01-01T00:00:00.500Z", 1704067200, "5", "2024-01-01T00:00:00.500Z"},
      {"2024-01-01T00:00:00.000Z", 1704067200, "", "2024-01-01T00:00:00.000Z"},
      {"2024-01-01T00:00:00.050Z", 1704067200, "05", "2024-01-01T00:00:00.050Z"},
      {"2024-01-01T00:00:00.123456789012345678901234567890Z", 1704067200, "12345678901234567890123456789",
       "2024-01-01T00:00:00.123456789012345678901234567890Z"},
      {"2023-12-31T23:59:59Z", 1704067199, "", "2023-12-31T23:59:59Z"},
      // Year 0000 is a leap year of the proleptic calendar, before 1970.
      {"0000-01-01T00:00:00Z", -62167219200, "", "0000-01-01T00:00:00Z"},
      {"0000-02-29T00:00:00Z", -62167219200 + 59 * 86400, "", "0000-02-29T00:00:00Z"},
      {"9999-12-31T23:59:59Z", 253402300799, "", "9999-12-31T23:59:59Z"},
  };
  for (const Case& c : cases) {
    auto at = parse_revision_timestamp(c.text);
    ASSERT_TRUE(at.ok()) << c.text;
    EXPECT_EQ(at->seconds, c.seconds) << c.text;
    EXPECT_EQ(at->fraction, c.fraction) << c.text;
    EXPECT_EQ(at->text, c.written) << c.text;
  }
}

TEST(RevisionTimestamp, Refused) {
  // The day is checked against the real length of its month: 1900 divides by 100 but not by 400,
  // so it has no February 29, unlike 2000 among the accepted cases. Each remaining case breaks the
  // fixed layout or a range, such as hour 24, second 60 or an offset without its colon.
  const std::string_view cases[] = {
      "",
      "2023-02-29T12:00:00Z",
      "1900-02-29T00:00:00Z",
      "2024-04-31T00:00:00Z",
      "2024-00-10T00:00:00Z",
      "2024-13-10T00:00:00Z",
      "2024-01-00T00:00:00Z",
      "2024-01-01T00:00:00",        // no offset
      "2024-01-01T00:00:00ZT",      // a second separator
      "2024-01-01T00:00:00tZ",
      "2024-01-01 00:00:00Z",       // blank for the separator
      "2024-1-01T00:00:00Z",        // one-digit month
      "2024-01-01T",
      "2024-01-01TZ",
      "2024-01-01T24:00:00Z",
      "2024-01-01T23:59:60Z",       // no leap second
      "2024-01-01T23:60:00Z",
      "2024-01-01T00:00:00+24:00",
      "2024-01-01T00:00:00+01:60",
      "2024-01-01T00:00:00+0100",
      "2024-01-01T00:00:00.Z",      // a dot without digits
      "2024-01-01T00:00:00.5aZ",
      "2024-01-01T00:00:00Z ",      // trailing blank
      " 2024-01-01T00:00:00Z",
      "2024-01-01T0:00:00Z",
      "2024-01-01T00:00Z",
      "+2024-01-01T00:00:00Z",
      "2024/01/01T00:00:00Z",
      "2024-01-01T00:00:00.5.5Z",
      "2024-01-01T00:00:00z+01:00",
  };
  for (const std::string_view text : cases) {
    auto at = parse_revision_timestamp(text);
    ASSERT_FALSE(at.ok()) << text;
    EXPECT_EQ(at.error().kind(), DocumentErrorKind::Other);
    // The message quotes the input exactly as passed, stray blanks included.
    EXPECT_EQ(error_text(at.error()), "invalid RFC 3339 revision timestamp: " + std::string(text));
  }
}

TEST(RevisionTimestamp, OrdersInstants) {
  struct Case {
    std::string_view a, b;
    int order;  // sign of compare_revision_timestamps(a, b)
  };
  // Fractions are compared by decimal place and not as whole numbers: 49 is larger than 5, yet .49
  // comes before .5. A missing fraction equals one made of zeros only.
  const Case cases[] = {
      {"2024-01-01T00:00:00.5Z", "2024-01-01T00:00:00.50Z", 0},
      {"2024-01-01T00:00:00.49Z", "2024-01-01T00:00:00.5Z", -1},
      {"2024-01-01T00:00:00.5Z", "2024-01-01T00:00:00.49Z", 1},
      {"2024-01-01T00:00:00Z", "2024-01-01T00:00:00.000Z", 0},
      {"2024-01-01T00:00:00Z", "2024-01-01T00:00:00.0001Z", -1},
      // The same instant written at two offsets, and with the letters in lower case.
      {"2024-01-01T10:00:00+01:00", "2024-01-01t09:00:00z", 0},
      // Seconds decide before the fraction.
      {"2024-01-01T00:00:00.9Z", "2024-01-01T00:00:01Z", -1},
      {"0000-01-01T00:00:00Z", "1970-01-01T00:00:00Z", -1},
  };
  for (const Case& c : cases) {
    auto a = parse_revision_timestamp(c.a);
    auto b = parse_revision_timestamp(c.b);
    ASSERT_TRUE(a.ok() && b.ok()) << c.a << " " << c.b;
    const int order = compare_revision_timestamps(*a, *b);
    // Only the sign of the result counts, so it is reduced to -1, 0 or 1 before the comparison.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " " << c.b;
  }
}

TEST(RevisionTimestamp, DaysFromCivilAndTrimming) {
  // Day 0 is 1970-01-01 and earlier dates are negative. The value for year 0, -719528, times 86400
  // gives the -62167219200 seconds expected of the parser above.
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
  EXPECT_EQ(days_from_civil(1969, 12, 31), -1);
  EXPECT_EQ(days_from_civil(2000, 3, 1), 11017);
  EXPECT_EQ(days_from_civil(0, 1, 1), -719528);
  EXPECT_EQ(trim_trailing_zeros("5000"), "5");
  EXPECT_EQ(trim_trailing_zeros("000"), "");
  // Only zeros at the end may go. A leading zero holds a decimal place: .0501 and .501 are
  // different fractions.
  EXPECT_EQ(trim_trailing_zeros("0501"), "0501");
}

}  // namespace
}  // namespace tavro::document

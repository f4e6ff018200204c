// FieldDateTime, the explicit civil date and time of a field evaluation, with its
// reader and the date-time picture language of the \@ switch and of DATE and TIME.
// Tested by tests/cpp/document/field/field_date_time_test.cpp.
//
// Pure functions: no clock, no time zone, no locale; the names are English and the
// calendar is the proleptic Gregorian one for every year, zero and negative included.
//
//   FieldDateTime t{2024, 3, 5, 14, 7, 9};
//   format_date_time_picture(t, "dddd, MMMM d, yyyy") == "Tuesday, March 5, 2024"
//
// Linear in the text or the picture.
#ifndef TAVRO_DOCUMENT_FIELD_FIELD_DATE_TIME_H_
#define TAVRO_DOCUMENT_FIELD_FIELD_DATE_TIME_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/field/field_error.h"

namespace tavro::document {

// A civil date and time without zone or fraction of a second.
struct FieldDateTime {
  int32_t year = 0;
  uint8_t month = 1;   // 1 to 12
  uint8_t day = 1;     // 1 to the length of the month
  uint8_t hour = 0;    // 0 to 23
  uint8_t minute = 0;  // 0 to 59
  uint8_t second = 0;  // 0 to 59

  friend bool operator==(const FieldDateTime&, const FieldDateTime&) = default;
};

// Divisible by 4 and not by 100, or divisible by 400.
bool is_leap_year(int32_t year);

// True when every member lies within its valid values.
bool is_valid_field_date_time(const FieldDateTime& value);

// A field's text read as "year-month-day", optionally followed by 'T' (else the first
// space) and "hour:minute:second", the seconds optionally followed by '.' and anything;
// White_Space around the text and one final 'Z' are dropped ("2024-03-05 14:07:09.250Z").
// Each number is an optional '+' and ASCII digits. Fails with DateTimeValueUnsupported
// when the text has another form or the value is not valid.
[[nodiscard]] Result<FieldDateTime, FieldError> parse_field_date_time(std::string_view text);

// The value written by the picture: runs of M, d, y, H, h, m and s are tokens,
// "AM/PM" in any case gives AM or PM, '\' escapes one character and double quotes
// enclose literal text; everything else is written as it is. Fails with
// DateTimeInvalid for an invalid value, DateTimePictureEscape for a final '\' and
// DateTimePictureQuoting for an unclosed double quote.
[[nodiscard]] Result<std::string, FieldError> format_date_time_picture(const FieldDateTime& value,
                                                                       std::string_view picture);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_FIELD_DATE_TIME_H_

// The instant of a revision's w:date: an RFC 3339 date-time read into whole seconds of
// UTC and the digits of its fraction. Comparison checks its timestamp argument with it
// before any work; the date-range selection of revision resolution orders w:date
// values by it.
// Tested by tests/cpp/document/compare/revision_timestamp_test.cpp.
//
// The separator and the zone letter may be written in lower case, as RFC 3339 allows;
// `text` gives the timestamp as it is to be written into w:date, with those two
// letters in upper case (a lower-case form is not a valid xsd:dateTime).
//
//   TAVRO_ASSIGN_OR_RETURN(RevisionTimestamp at, parse_revision_timestamp("2024-01-01t00:00:00z"));
//   at.seconds == 1704067200; at.text == "2024-01-01T00:00:00Z"
#ifndef TAVRO_DOCUMENT_COMPARE_REVISION_TIMESTAMP_H_
#define TAVRO_DOCUMENT_COMPARE_REVISION_TIMESTAMP_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"

namespace tavro::document {

struct RevisionTimestamp {
  int64_t seconds = 0;   // since 1970-01-01T00:00:00 UTC, the offset applied
  std::string fraction;  // digits of the fractional second as written, without
                         // trailing '0's; empty for no fraction or only zeros
  std::string text;      // the input with 't' and 'z' upper-cased: what w:date gets

  friend bool operator==(const RevisionTimestamp&, const RevisionTimestamp&) = default;
};

// Reads `text` as YYYY-MM-DDTHH:MM:SS[.digits](Z|+HH:MM|-HH:MM): calendar dates of the
// proleptic Gregorian calendar from year 0000, no leap second, a fraction of any
// length, an offset below 24 hours.
// Errors: Other "invalid RFC 3339 revision timestamp: {text}" for anything else.
[[nodiscard]] Result<RevisionTimestamp, DocumentError> parse_revision_timestamp(std::string_view text);

// Days from 1970-01-01 to year-month-day (month 1 to 12), negative before it.
int64_t days_from_civil(int64_t year, unsigned month, unsigned day);

// Negative, zero or positive as a is before, at or after b: seconds first, then the
// fraction digits position by position, the shorter padded with '0' ("5" equals "50",
// "49" is before "5"). `text` plays no part: the same instant may be written many ways.
int compare_revision_timestamps(const RevisionTimestamp& a, const RevisionTimestamp& b);

// `text` without its trailing '0' characters.
std::string_view trim_trailing_zeros(std::string_view text);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_REVISION_TIMESTAMP_H_

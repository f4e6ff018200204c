// The instant of a w:date value, as the date-range selection of revision resolution
// orders them: whole seconds of UTC and the fraction digits without trailing zeros.
// Tested by tests/cpp/document/revision/revision_selection_test.cpp.
//
// A reading of its own, private to the selection, that accepts what a w:date may hold
// (RFC 3339 date-times with 'T' and 'Z' in either case and a numeric offset) and says
// nothing about why a text is refused: a revision with such a date is simply never
// selected by a range.
#ifndef TAVRO_DOCUMENT_COMPARE_DETAIL_REVISION_DATE_H_
#define TAVRO_DOCUMENT_COMPARE_DETAIL_REVISION_DATE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::document::detail {

struct RevisionInstant {
  int64_t seconds = 0;   // since 1970-01-01T00:00:00Z, the offset applied
  std::string fraction;  // digits of the fractional second, trailing '0's dropped
  friend bool operator==(const RevisionInstant&, const RevisionInstant&) = default;
};

// The instant, or nothing for a text that is no RFC 3339 date-time (a leap second
// included).
std::optional<RevisionInstant> parse_revision_instant(std::string_view text);

// Negative, zero or positive as a is before, at or after b: seconds first, then the
// fraction digits position by position, the shorter padded with '0'.
int compare_revision_instants(const RevisionInstant& a, const RevisionInstant& b);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_COMPARE_DETAIL_REVISION_DATE_H_

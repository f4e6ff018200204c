// Reading decimal number texts for the numeric picture and the field comparisons.
// Tested by tests/cpp/document/field/numeric_picture_test.cpp.
#ifndef TAVRO_DOCUMENT_FIELD_DETAIL_DECIMAL_NUMBER_H_
#define TAVRO_DOCUMENT_FIELD_DETAIL_DECIMAL_NUMBER_H_

#include <optional>
#include <string_view>

namespace tavro::document::detail {

// The value of the whole text read as an optional sign ('+' or '-'), digits with at
// most one '.' (a digit on at least one side of it) and an optional exponent ('e' or
// 'E', an optional sign, digits); no white space, no grouping. Correctly rounded to
// the nearest double; a value beyond the double range reads as an infinity of its
// sign and one below it as a zero of its sign. Nothing when the text does not have
// this form. Linear in the text.
std::optional<double> parse_decimal_number(std::string_view text);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_FIELD_DETAIL_DECIMAL_NUMBER_H_

// Numeric pictures: the \# switch of a field ("#,##0.00;(#,##0.00);'zero'").
// Tested by tests/cpp/document/field/numeric_picture_test.cpp.
//
// A picture has up to three sections (positive, negative, zero) cut at semicolons
// outside quoted runs; a run opens at a double quote or an apostrophe and ends at the
// next same character. In the chosen section, '#' and '0' outside runs are digit
// placeholders; the text before the first and after the last is a literal prefix and
// suffix; quoted runs between them are literal insertions that move right when the
// number has more integer digits than the pattern has places. The number is written in
// fixed point with as many decimals as the fraction part has places, correctly rounded
// from the double (exact ties to even).
//
//   format_numeric_picture("1234.5", "#,##0.00") == "1,234.50"
//   format_numeric_picture("-1234.5", "#,##0.00;(#,##0.00)") == "(1,234.50)"
//
// Linear in the value text plus the picture plus the written number.
#ifndef TAVRO_DOCUMENT_FIELD_NUMERIC_PICTURE_H_
#define TAVRO_DOCUMENT_FIELD_NUMERIC_PICTURE_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/field/field_error.h"

namespace tavro::document {

// The most fraction places a picture may have; fixed-point text of more digits is not
// offered, so a longer fraction part is refused as an unsupported token.
inline constexpr size_t kMaxNumericPictureFractionPlaces = 65535;

// The value text formatted by the picture. Fails with
// - NumericValueNotFinite: the text is not a decimal number (optional sign, digits
//   with at most one '.', optional exponent; no spaces, no grouping) or is infinite;
// - NumericPictureSections: a quoted run is never closed, or there are more than
//   three sections;
// - NumericPictureTokens: the digit pattern has more than one '.', a character other
//   than '#', '0' and ',' before it or other than '#' and '0' after it, or more than
//   kMaxNumericPictureFractionPlaces places after it.
// A negative zero is shown as zero by every section choice.
[[nodiscard]] Result<std::string, FieldError> format_numeric_picture(std::string_view value,
                                                                     std::string_view picture);

// The picture text with its quoting removed: outside a run a double quote or an
// apostrophe opens one and is dropped, inside the same character closes it and is
// dropped; everything else passes through.
std::string unquote_picture_text(std::string_view text);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_NUMERIC_PICTURE_H_

// The OfficeMath writers of the comparison instance: the save path's equation and math
// paragraph-properties writers over a buffer the comparison of documents owns and
// lends for each call. Tested by tests/cpp/oxml/math/math_comparison_writer_test.cpp.
//
// Each appends to `out` exactly the bytes its save-path twin (oxml/math/office_math_writer.h)
// writes on a writer without indentation, with the same errors; a character XML does
// not allow fails the call (InvalidValue) as it fails a save.
//
//   std::string out;
//   TAVRO_TRY(write_office_math_for_comparison(out, equation, true));
#ifndef TAVRO_OXML_MATH_MATH_COMPARISON_WRITER_H_
#define TAVRO_OXML_MATH_MATH_COMPARISON_WRITER_H_

#include <string>

#include "core/result.h"
#include "oxml/math/office_math.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// write_office_math: one m:oMath, declaring m with `declare_m`. Errors: those of
// write_office_math.
[[nodiscard]] Result<void, xml::OxmlError> write_office_math_for_comparison(std::string& out,
                                                                          const CT_OMath& equation, bool declare_m);

// write_math_paragraph_properties: one m:oMathParaPr. Errors: those of re-reading its
// recorded sources.
[[nodiscard]] Result<void, xml::OxmlError> write_math_paragraph_properties_for_comparison(
    std::string& out, const MathParagraphProperties& properties);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_MATH_MATH_COMPARISON_WRITER_H_

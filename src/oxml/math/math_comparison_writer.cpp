// Tested by tests/cpp/oxml/math/math_comparison_writer_test.cpp.
//
// The save path's writers take the writer they write through, so this instance is
// those writers over an unindented writer on the lent buffer.
#include "oxml/math/math_comparison_writer.h"

#include "oxml/common/detail/comparison_buffer.h"
#include "oxml/math/office_math_writer.h"
#include "xml/writer.h"

namespace tavro::oxml {

Result<void, xml::OxmlError> write_office_math_for_comparison(std::string& out, const CT_OMath& equation,
                                                              bool declare_m) {
  return detail::write_to_comparison_buffer(
      out, [&](xml::Writer& w) { return write_office_math(w, equation, declare_m); });
}

Result<void, xml::OxmlError> write_math_paragraph_properties_for_comparison(std::string& out,
                                                                            const MathParagraphProperties& properties) {
  return detail::write_to_comparison_buffer(
      out, [&](xml::Writer& w) { return write_math_paragraph_properties(w, properties); });
}

}  // namespace tavro::oxml

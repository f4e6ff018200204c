// Tested by tests/cpp/oxml/field/field_comparison_writer_test.cpp.
//
// The save path's writers take the writer they write through, so this instance is
// those writers over an unindented writer on the lent buffer: one algorithm, two
// outputs, and no second copy to drift.
#include "oxml/field/field_comparison_writer.h"

#include "oxml/common/detail/comparison_buffer.h"
#include "oxml/field/field_result_writer.h"
#include "oxml/field/field_writer.h"
#include "xml/writer.h"

namespace tavro::oxml {

Result<void, xml::OxmlError> write_complex_field_runs_for_comparison(std::string& out, const Field& field,
                                                                     bool declare_w) {
  return detail::write_to_comparison_buffer(
      out, [&](xml::Writer& w) { return write_complex_field_runs(w, field, declare_w); });
}

Result<void, xml::OxmlError> write_field_result_runs_for_comparison(std::string& out, const Field& field,
                                                                    bool declare_w) {
  return detail::write_to_comparison_buffer(
      out, [&](xml::Writer& w) { return write_field_result_runs(w, field, declare_w); });
}

Result<void, xml::OxmlError> write_field_char_run_for_comparison(std::string& out, std::string_view type,
                                                                 std::optional<bool> dirty, bool declare_w) {
  return detail::write_to_comparison_buffer(
      out, [&](xml::Writer& w) { write_field_char_run(w, type, dirty, declare_w); });
}

Result<void, xml::OxmlError> write_instruction_text_run_for_comparison(std::string& out, std::string_view text,
                                                                       bool declare_w) {
  return detail::write_to_comparison_buffer(
      out, [&](xml::Writer& w) { write_instruction_text_run(w, text, declare_w); });
}

Result<void, xml::OxmlError> write_nested_field_runs_for_comparison(std::string& out, const Field& field,
                                                                    bool declare_w) {
  return detail::write_to_comparison_buffer(
      out, [&](xml::Writer& w) { return write_nested_field_runs(w, field, declare_w); });
}

}  // namespace tavro::oxml

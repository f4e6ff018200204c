// The field run writers of the comparison instance: the save path's field writers over
// a buffer the comparison of documents owns and lends for each call. Tested by
// tests/cpp/oxml/field/field_comparison_writer_test.cpp.
//
// Each appends to `out` exactly the bytes its save-path twin (oxml/field/field_writer.h,
// oxml/field/field_result_writer.h) writes on a writer without indentation, with the
// same errors; a character XML does not allow fails the call (InvalidValue) as it
// fails a save. The tests of a field and its patching are shared with the save path.
//
//   std::string out;
//   TAVRO_TRY(write_complex_field_runs_for_comparison(out, field, false));
#ifndef TAVRO_OXML_FIELD_FIELD_COMPARISON_WRITER_H_
#define TAVRO_OXML_FIELD_FIELD_COMPARISON_WRITER_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "oxml/field/field.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// write_complex_field_runs. Errors: InvalidValue for nesting past the limit.
[[nodiscard]] Result<void, xml::OxmlError> write_complex_field_runs_for_comparison(std::string& out,
                                                                                 const Field& field, bool declare_w);

// write_field_result_runs.
[[nodiscard]] Result<void, xml::OxmlError> write_field_result_runs_for_comparison(std::string& out,
                                                                                const Field& field, bool declare_w);

// write_field_char_run.
[[nodiscard]] Result<void, xml::OxmlError> write_field_char_run_for_comparison(std::string& out, std::string_view type,
                                                                             std::optional<bool> dirty,
                                                                             bool declare_w);

// write_instruction_text_run.
[[nodiscard]] Result<void, xml::OxmlError> write_instruction_text_run_for_comparison(std::string& out,
                                                                                   std::string_view text,
                                                                                   bool declare_w);

// write_nested_field_runs. Errors: InvalidValue for nesting past the limit.
[[nodiscard]] Result<void, xml::OxmlError> write_nested_field_runs_for_comparison(std::string& out,
                                                                                const Field& field, bool declare_w);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FIELD_FIELD_COMPARISON_WRITER_H_

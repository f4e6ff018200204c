// A field's result text as run content: tabs, line feeds and the column and page break
// characters become w:tab and w:br, the text between them w:t.
// Tested by tests/cpp/oxml/field/field_writer_test.cpp.
//
//   TAVRO_TRY(write_field_result_runs(w, field, false));  // <w:r><w:t>3</w:t></w:r>
#ifndef TAVRO_OXML_FIELD_FIELD_RESULT_WRITER_H_
#define TAVRO_OXML_FIELD_FIELD_RESULT_WRITER_H_

#include <optional>
#include <string_view>

#include "core/result.h"
#include "oxml/field/field.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// True when the text is non-empty and begins or ends with a White_Space character.
bool needs_preserved_space(std::string_view text);

// The text a field written anew shows: its cached result, or "1" for an empty result
// of a PAGE or NUMPAGES field.
std::string_view field_result_text(const Field& field);

// One w:r (xmlns:w on it with `declare_w`) holding the field's result; an empty result
// of a PAGE or NUMPAGES field is "1". Errors: none in practice (the writer's).
[[nodiscard]] Result<void, xml::OxmlError> write_field_result_runs(xml::Writer& writer, const Field& field,
                                                                 bool declare_w);

// The same, under the name the simple-field rewrite uses.
[[nodiscard]] inline Result<void, xml::OxmlError> write_simple_field_result_run(xml::Writer& writer,
                                                                              const Field& field, bool declare_w) {
  return write_field_result_runs(writer, field, declare_w);
}

// The result as bare run content. `template_tag` (raw content of a retained w:t start
// tag) lends its attributes, except xml:space, to the first w:t; with a template and a
// text that begins with a control character an empty w:t comes first. With `declare`,
// every element without a template declares xmlns:w. Errors: XmlAttr (template).
[[nodiscard]] Result<void, xml::OxmlError> write_field_result_content(xml::Writer& writer, std::string_view text,
                                                                    std::optional<std::string_view> template_tag,
                                                                    bool declare);

// One w:t. Errors: XmlAttr (template).
[[nodiscard]] Result<void, xml::OxmlError> write_field_text_element(xml::Writer& writer, std::string_view text,
                                                                  std::optional<std::string_view> template_tag,
                                                                  bool declare);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FIELD_FIELD_RESULT_WRITER_H_

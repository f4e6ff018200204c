// Legacy form data written back: the current value of a form field put into the
// retained w:ffData of its source, every other byte kept.
// Tested by tests/cpp/oxml/field/legacy_form_field_test.cpp.
//
// Only the value is written: w:default of a text input, w:checked of a check box,
// w:result of a drop-down list, each set on the existing element or inserted where the
// schema order puts it.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string xml, write_legacy_form_data(xml, prefixes, data));
#ifndef TAVRO_OXML_FIELD_LEGACY_FORM_WRITER_H_
#define TAVRO_OXML_FIELD_LEGACY_FORM_WRITER_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/field/field.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// Errors: InvalidValue "legacy form value kind does not match the field kind";
// MissingElement "legacy form {kind} value" (no kind element in the form element);
// Xml, XmlAttr and scope errors of the source.
[[nodiscard]] Result<std::string, xml::OxmlError> write_legacy_form_data(std::string_view source_xml,
                                                                       const WordPrefixScope& word_prefixes,
                                                                       const LegacyFormFieldData& data);

// MissingElement "typed legacy form data": a read field's form data was removed.
xml::OxmlError legacy_form_data_error();

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FIELD_LEGACY_FORM_WRITER_H_

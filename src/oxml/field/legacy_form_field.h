// The parsed-field constructor: a Field read from a document, with the typed legacy
// form data (text box, check box, drop-down list) read out of its source XML.
// Tested by tests/cpp/oxml/field/legacy_form_field_test.cpp.
//
// The form data is the w:ffData that stands directly inside the field's first begin
// w:fldChar (or, for a source that is a bare w:ffData, at the top). It is checked
// strictly: schema order, singletons, placement, value syntax and limits, and against
// the field's instruction ("FORMTEXT", "FORMCHECKBOX", "FORMDROPDOWN"). A problem never
// fails the field: it then has no typed data and legacy_form_parse_error set, and its
// XML is written back as read. Elements the vocabulary does not know are ignored.
//
// One pass over the source XML; linear in its size.
//
//   Field f = read_legacy_form_field(instruction, "Yes", {}, std::nullopt,
//                                    FieldForm::Complex, runs_xml, {"w"});
#ifndef TAVRO_OXML_FIELD_LEGACY_FORM_FIELD_H_
#define TAVRO_OXML_FIELD_LEGACY_FORM_FIELD_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/field/field.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// The legacy form data of `raw_xml`: nothing when it holds no form element.
// Errors: InvalidValue with the reader's message ("out-of-order modeled child in
// w:ffData", "duplicate legacy form singleton w:name", "w:name exceeds 20 characters",
// "w:ffData kind contradicts its field instruction", ...); MissingElement ("w:ffData
// form kind", "w:name w:val attribute"); XmlAttr, Utf8 and Xml from the XML.
[[nodiscard]] Result<std::optional<LegacyFormFieldData>, xml::OxmlError> read_legacy_form_data(
    std::string_view raw_xml, const WordPrefixScope& word_prefixes, const FieldInstruction& instruction,
    std::string_view cached_result);

// The Field read from a document: the given values, the form data of `raw_xml` (absent
// with legacy_form_parse_error set when it does not read), an empty nested_order and a
// Parsed source with the next source id and copies of everything as read. Never fails.
Field read_legacy_form_field(FieldInstruction instruction, std::string cached_result,
                             std::vector<CachedDisplaySegment> cached_segments, std::optional<bool> dirty,
                             FieldForm form, std::string raw_xml, WordPrefixScope word_prefixes);


}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FIELD_LEGACY_FORM_FIELD_H_

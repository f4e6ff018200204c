// The writer of `w:rPr`: a CT_RPr back into one element, modelled children in schema
// order, retained children merged back at their recorded places.
// Tested by tests/cpp/oxml/properties/run_properties_writer_test.cpp.
//
// Besides the fields, the writer puts back what the reader kept so that nothing is lost:
// tokens outside the enumerations (`underline_token`, `highlight_token`), the attributes
// of modelled children without a field (by slot), the attributes of the w:rPr tag, and
// the foreign attributes of a w:rtl (from its source copy). On/off children are written
// bare for true and with w:val="false" for false.
//
// Without retained children one pass; with them the modelled children are rendered into
// a buffer of their own and merged (merge_retained_rpr_children): linear in the output
// plus the sort of the retained children.
//
//   TAVRO_TRY(write_run_properties(writer, run.properties.value(), std::nullopt));
#ifndef TAVRO_OXML_PROPERTIES_RUN_PROPERTIES_WRITER_H_
#define TAVRO_OXML_PROPERTIES_RUN_PROPERTIES_WRITER_H_

#include <optional>
#include <string>

#include "core/result.h"
#include "oxml/properties/run_properties.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// True when writing `properties` would give nothing: every field absent, every list empty.
bool rpr_is_empty(const CT_RPr& properties);

// Appends zero or one w:rPr. `word_namespace` is the namespace that the prefix w denoted
// where the run was read, when an enclosing hyperlink rebinds w, and none otherwise; it
// is declared on retained fragments that use w without binding it.
// Errors: Xml, XmlAttr, Utf8 from re-reading retained XML (the merge, the w:rtl source
// copy, completing a fragment); what was already appended stays.
[[nodiscard]] Result<void, xml::OxmlError> write_run_properties(xml::Writer& writer, const CT_RPr& properties,
                                                              const std::optional<std::string>& word_namespace);

// The same for run properties that stood in the part: when they hold nothing to write,
// a w:rPr start and end tag, so that the element read comes back.
[[nodiscard]] Result<void, xml::OxmlError> write_present_run_properties(
    xml::Writer& writer, const CT_RPr& properties, const std::optional<std::string>& word_namespace);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_PROPERTIES_RUN_PROPERTIES_WRITER_H_

// The styles part writer: a CT_Styles (styles.h) back into the bytes of
// `word/styles.xml`, indented by two spaces per level.
// Tested by tests/cpp/oxml/styles/styles_writer_test.cpp.
//
// Modelled children come from the model in schema order; retained children of a style
// are put back by rank, after the modelled child of the same rank. A kept scalar
// source, w:tblPr text or table style override is written byte for byte while the model
// agrees with it; otherwise the new value is written into the kept text
// (kept_fragment.h) or the element is rebuilt from the model with its unmodelled
// children. Root attributes and root children such as w:latentStyles come back at
// their place among the defaults and the styles.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string bytes, write_styles_part(build_default_styles()));
//
// Linear in the model and its kept text (each kept source is read once more).
#ifndef TAVRO_OXML_STYLES_STYLES_WRITER_H_
#define TAVRO_OXML_STYLES_STYLES_WRITER_H_

#include <string>

#include "core/result.h"
#include "oxml/styles/styles.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// Errors: Xml, XmlAttr, Utf8 from reading kept text back; the errors of the property
// writers. No bytes on failure.
[[nodiscard]] Result<std::string, xml::OxmlError> write_styles_part(const CT_Styles& styles);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_STYLES_STYLES_WRITER_H_

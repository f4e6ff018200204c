// The effective paragraph properties of a body paragraph, as SEQ's heading restart and
// STYLEREF's list check read them.
// Tested by tests/cpp/document/field/sequence_field_test.cpp.
#ifndef TAVRO_DOCUMENT_FIELD_DETAIL_EFFECTIVE_PARAGRAPH_PROPERTIES_H_
#define TAVRO_DOCUMENT_FIELD_DETAIL_EFFECTIVE_PARAGRAPH_PROPERTIES_H_

#include "oxml/body/paragraph.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/styles/styles.h"

namespace tavro::document::detail {

// The resolved properties of the paragraph's style (the default paragraph style
// without properties or style reference), with its own properties laid over them.
oxml::CT_PPr effective_paragraph_properties(const oxml::CT_P& paragraph, const oxml::CT_Styles& styles);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_FIELD_DETAIL_EFFECTIVE_PARAGRAPH_PROPERTIES_H_

// The writer of `w:pPr`: a CT_PPr back into one element, modelled children in schema
// order, the numbering reference with its kept sources, retained children merged back
// at their recorded places. Tested by tests/cpp/oxml/properties/paragraph_properties_writer_test.cpp.
//
// Nothing is written for properties that hold nothing, so callers call it
// unconditionally. Besides the fields it puts back what the reader kept: a w:jc token
// outside ST_Jc, attributes of modelled children by slot, the w:pPr tag's attributes,
// the foreign attributes of a w:bidi (its source copy), the retained children of
// w:pBdr and w:tabs, and of w:numPr its attributes, its ilvl and numId sources (the
// source rewritten only when the typed value changed) and its other children.
//
// One pass without retained children; with them one rendering into a buffer of its own
// and one merge (merge_retained_ppr_children). Linear in the output plus the sorts.
//
//   TAVRO_TRY(write_paragraph_properties(writer, *paragraph.properties));
#ifndef TAVRO_OXML_PROPERTIES_PARAGRAPH_PROPERTIES_WRITER_H_
#define TAVRO_OXML_PROPERTIES_PARAGRAPH_PROPERTIES_WRITER_H_

#include "core/result.h"
#include "oxml/properties/paragraph_properties.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// True when writing `properties` would give nothing. A `line_rule` alone counts as
// nothing: without a line value it is not written.
bool ppr_is_empty(const CT_PPr& properties);

// Appends zero or one w:pPr.
// Errors: InvalidValue "w:numPr shadows the Word namespace" (a kept w:numPr attribute
// xmlns:w bound elsewhere); Xml, XmlAttr, Utf8 from re-reading retained XML (a numbering
// source whose value changed, the w:bidi source copy, the merge); the errors of
// write_run_properties and write_section_properties. What was written stays.
[[nodiscard]] Result<void, xml::OxmlError> write_paragraph_properties(xml::Writer& writer,
                                                                    const CT_PPr& properties);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_PROPERTIES_PARAGRAPH_PROPERTIES_WRITER_H_

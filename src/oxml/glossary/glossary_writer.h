// The glossary document writer: a GlossaryDocument (glossary.h) back into the bytes of
// its part by splicing. Only entries whose values differ from the copies taken when
// they were read are rebuilt; inside one, only a changed w:docPartPr or w:docPartBody is
// replaced, and inside the w:docPartPr only the changed children are rewritten (a new
// w:val put into the retained child, its other attributes and content kept). Every
// other byte of the part comes out as it was read.
// Tested by tests/cpp/oxml/glossary/glossary_writer_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string bytes, write_glossary_document_part(glossary));
//
// Linear in the part and the changed entries.
#ifndef TAVRO_OXML_GLOSSARY_GLOSSARY_WRITER_H_
#define TAVRO_OXML_GLOSSARY_GLOSSARY_WRITER_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/glossary/glossary.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// What takes the place of source[start, end); start == end inserts.
struct GlossaryReplacement {
  size_t start = 0;
  size_t end = 0;
  std::string bytes;
};

// `source` with the replacements applied (sorted by start, then end, stably).
// Errors: InvalidValue "overlapping or invalid retained glossary source spans".
[[nodiscard]] Result<std::string, xml::OxmlError> splice_glossary_spans(std::string_view source,
                                                                      std::vector<GlossaryReplacement> replacements);

// The replacement of every entry whose properties or body differ from the copies taken
// when it was read, in entry order; an unchanged entry gives none. Errors: as
// write_glossary_document_part, but for the splice of the part.
[[nodiscard]] Result<std::vector<GlossaryReplacement>, xml::OxmlError> collect_glossary_replacements(
    const std::vector<CT_DocPart>& entries);

// An empty element `prefix`:`local` with the one attribute `prefix`:val holding `value`,
// escaped by the writer: `<w:name w:val="A &amp; B"/>`.
void write_glossary_val_element(xml::Writer& writer, std::string_view prefix, std::string_view local,
                                std::string_view value);

// Errors: MissingElement "w:category requires both name and gallery values" (changed
// properties with one category value only), "serialized w:body wrapper", "root
// element", "glossary property container", "element start tag"; InvalidValue
// "duplicate direct w:{} child" (a retained w:category with two w:name or w:gallery),
// "overlapping or invalid retained glossary source spans"; the errors of the body
// writer and of reading retained children again.
[[nodiscard]] Result<std::string, xml::OxmlError> write_glossary_document_part(const GlossaryDocument& glossary);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_GLOSSARY_GLOSSARY_WRITER_H_

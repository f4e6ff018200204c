// Tested by tests/cpp/oxml/document_part_writer_test.cpp.
#include "oxml/document_part_writer.h"

#include <algorithm>
#include <variant>

#include "oxml/page_setup.h"
#include "oxml/paragraph_writer.h"
#include "oxml/section_properties.h"
#include "oxml/word_prefix_scope.h"

namespace tavro::oxml {

// Turns a document body into the text of the main document part. The root binds w, r, mc and wp
// and adds the document's own declarations, so that the raw fragments and paragraphs below it can
// use those prefixes. Retained XML is written before the body, body items keep their order, and
// the section properties come last in the body. The first child that fails ends the writing, and
// its error is returned instead of partial text.
Result<void, xml::OxmlError> write_body_element(xml::Writer& writer, const CT_Body& body) {
  writer.start("w:body");
  for (const BodyItem& item : body.items) {
    if (const auto* p = std::get_if<CT_P>(&item)) {
      TAVRO_TRY(write_paragraph(writer, *p, std::nullopt));
    } else if (const auto* raw = std::get_if<RawXml>(&item)) {
      writer.append_raw(raw->xml);
    }
  }
  if (body.section_properties) TAVRO_TRY(write_section_properties(writer, *body.section_properties));
  writer.end("w:body");
  return Ok{};
}

Result<std::string, xml::OxmlError> write_document_part(const DocumentBody& document) {
  std::string out;
  xml::Writer writer(out, xml::Indent{' ', 2});
  writer.declaration();
  writer.begin_tag("w:document");
  writer.attribute("xmlns:w", kWordMainNamespace);
  writer.attribute("xmlns:r", kRelationshipsNamespace);
  writer.attribute("xmlns:mc", kMarkupCompatibilityNamespace);
  const bool has_wp = std::any_of(document.extra_namespaces.begin(), document.extra_namespaces.end(),
                                  [](const auto& d) { return d.first == "xmlns:wp"; });
  // A tag may hold an attribute name only once, so wp is bound here only when extra_namespaces
  // does not already bring it.
  if (!has_wp) writer.attribute("xmlns:wp", kWordprocessingDrawingNamespace);
  for (const auto& [name, value] : document.extra_namespaces) writer.attribute(name, value);
  writer.finish_start();
  if (document.background) writer.append_raw(*document.background);
  for (const std::string& x : document.extra_xml) writer.append_raw(x);
  TAVRO_TRY(write_body_element(writer, document.body));
  writer.end("w:document");
  return out;
}

}  // namespace tavro::oxml

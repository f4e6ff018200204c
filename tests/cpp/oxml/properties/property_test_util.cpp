/*
 * Wraps child markup in a container literal and hands it to the readers under test. Run and
 * paragraph properties go through the fragment parsers, which are told that w is a Word prefix
 * because the literals do not declare it. Section properties come from a live reader, with the
 * namespace scope extended at each start tag on the way down.
 */
#include "property_test_util.h"

#include "support/model_dump.h"
#include "xml/reader.h"

namespace tavro::oxml::testing {

Result<CT_RPr, xml::OxmlError> rpr_of(std::string_view children) {
  const std::string xml = "<w:rPr>" + std::string(children) + "</w:rPr>";
  return parse_run_properties_fragment(xml, {"w"}, {});
}

Result<CT_PPr, xml::OxmlError> ppr_of(std::string_view children) {
  const std::string xml = "<w:pPr>" + std::string(children) + "</w:pPr>";
  return parse_paragraph_properties_fragment(xml, {"w"});
}

Result<CT_SectPr, xml::OxmlError> sect_from(std::string_view xml) {
  xml::Reader reader(xml);
  WordPrefixScope scope;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(xml::OxmlError(ev.error()));
    if (ev->is_eof()) return Err(xml::OxmlError::missing_element("sectPr"));
    // An empty-element tag is not a start event, so a self-closing sectPr is passed over and the
    // loop ends in the missing-element error.
    if (!ev->is_start()) continue;
    auto bindings = collect_word_namespace_declarations(ev->content, scope);
    if (!bindings) return Err(bindings.error());
    auto inner = extend_namespace_scope(ev->content, scope);
    if (!inner) return Err(inner.error());
    scope = std::move(*inner);
    // Checked after the scope is extended, so declarations on the sectPr tag itself count; its
    // prefix is not compared.
    if (xml::local_name(ev->name) == "sectPr") return read_section_properties(reader, scope, *bindings);
  }
}

Result<CT_SectPr, xml::OxmlError> sect_of(std::string_view children) {
  const std::string xml = "<w:body xmlns:w=\"" + std::string(kW) + "\" xmlns:r=\"" + std::string(kR) +
                          "\"><w:sectPr>" + std::string(children) + "</w:sectPr></w:body>";
  return sect_from(xml);
}

std::string dump_retained(const std::vector<std::string>& fragments,
                          const std::vector<RetainedChildPosition>& positions) {
  return dump_retained_children(fragments, positions);
}

std::string dump_positions(const CT_SectPr& s) { return dump_section_retained(s); }

}  // namespace tavro::oxml::testing

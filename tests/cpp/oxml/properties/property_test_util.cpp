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
    if (!ev->is_start()) continue;
    auto bindings = collect_word_namespace_declarations(ev->content, scope);
    if (!bindings) return Err(bindings.error());
    auto inner = extend_namespace_scope(ev->content, scope);
    if (!inner) return Err(inner.error());
    scope = std::move(*inner);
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

namespace {
std::string anchor_text(const std::optional<CT_SectPrReferenceAnchor>& a) {
  if (!a) return "-";
  std::string out(hdr_ftr_type_token(a->reference.hdr_ftr_type));
  out += '/';
  out += a->reference.rel_id;
  out += '#';
  out += std::to_string(a->source_occurrence);
  return out;
}
}  // namespace

std::string dump_positions(const CT_SectPr& s) {
  std::string out;
  for (size_t i = 0; i < s.extra_xml.size(); ++i) {
    if (!out.empty()) out += " | ";
    if (i < s.extra_xml_positions.size()) {
      const SectPrChildPosition& p = s.extra_xml_positions[i];
      if (const auto* schema = std::get_if<SectPrSchemaPosition>(&p)) {
        out += 'S';
        out += std::to_string(schema->slot);
        out += '.';
        out += std::to_string(schema->occurrence);
      } else if (const auto* h = std::get_if<SectPrHeaderPosition>(&p)) {
        out += "H(";
        out += anchor_text(h->preceding);
        out += ',';
        out += anchor_text(h->following);
        out += ')';
      } else if (const auto* f = std::get_if<SectPrFooterPosition>(&p)) {
        out += "F(";
        out += anchor_text(f->preceding);
        out += ',';
        out += anchor_text(f->following);
        out += ')';
      }
    }
    out += '=';
    out += s.extra_xml[i];
  }
  return out;
}

}  // namespace tavro::oxml::testing

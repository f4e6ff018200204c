// Tested by tests/cpp/oxml/table/table_borders_test.cpp.
#include "oxml/table/table_borders.h"

#include <utility>

#include "oxml/common/detail/property_xml.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

// The field an edge's local name fills, or nullptr.
std::optional<CT_BorderEdge>* edge_field(CT_TblBorders& b, std::string_view local) {
  if (local == "top") return &b.top;
  if (local == "bottom") return &b.bottom;
  if (local == "left" || local == "start") return &b.left;
  if (local == "right" || local == "end") return &b.right;
  if (local == "insideH") return &b.inside_h;
  if (local == "insideV") return &b.inside_v;
  return nullptr;
}

}  // namespace

Result<CT_TblBorders, xml::OxmlError> read_table_borders(xml::Reader& reader, const WordPrefixScope& scope,
                                                        const std::vector<NamespaceBinding>& bindings) {
  CT_TblBorders borders;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    // Children with content are captured whole, so the first end tag is the set's own.
    if (ev.is_eof() || ev.is_end()) break;
    if (!ev.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, scope));
    const std::string_view local = xml::local_name(ev.name);
    std::optional<CT_BorderEdge>* field = nullptr;
    if (ev.is_empty() && is_word_qname(ev.name, local, child)) field = edge_field(borders, local);
    if (field != nullptr) {
      TAVRO_ASSIGN_OR_RETURN(CT_BorderEdge edge, read_border_edge(ev.content, child, bindings));
      *field = std::move(edge);
      if (field == &borders.left) borders.left_is_start = local == "start";
      if (field == &borders.right) borders.right_is_end = local == "end";
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::retain_completed(reader, ev, bindings));
    borders.extra_xml.push_back(std::move(fragment));
  }
  return borders;
}

}  // namespace tavro::oxml

// Tested by tests/cpp/oxml/table/table_borders_test.cpp.
#include "oxml/table/table_borders.h"

#include <utility>

#include "oxml/common/detail/property_xml.h"
#include "oxml/table/detail/edge_set.h"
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
  TAVRO_TRY(read_table_borders_into(reader, scope, bindings, borders));
  return borders;
}

Result<void, xml::OxmlError> read_table_borders_into(xml::Reader& reader, const WordPrefixScope& scope,
                                                     const std::vector<NamespaceBinding>& bindings,
                                                     CT_TblBorders& borders) {
  // The border rule: every edge name is modelled, whatever its attributes.
  TAVRO_TRY(detail::read_edge_set(
      reader, scope, bindings, borders.extra_xml,
      [&](const xml::Event& ev, std::string_view local, const WordPrefixScope& child) -> Result<bool, xml::OxmlError> {
        std::optional<CT_BorderEdge>* field = edge_field(borders, local);
        if (field == nullptr) return false;
        // An error ends the whole read, so the half-read edge in place is never seen.
        TAVRO_TRY(read_border_edge_into(ev.content, child, bindings, field->emplace()));
        if (field == &borders.left) borders.left_is_start = local == "start";
        if (field == &borders.right) borders.right_is_end = local == "end";
        return true;
      }));
  return Ok{};
}

}  // namespace tavro::oxml

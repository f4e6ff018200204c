// Tested by tests/cpp/oxml/table/cell_margins_test.cpp.
#include "oxml/table/cell_margins.h"

#include <utility>

#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/table/table_width.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

std::optional<CellMarginEdge> margin_edge(std::string_view local) {
  if (local == "top") return CellMarginEdge::Top;
  if (local == "bottom") return CellMarginEdge::Bottom;
  if (local == "left" || local == "start") return CellMarginEdge::Left;
  if (local == "right" || local == "end") return CellMarginEdge::Right;
  return std::nullopt;
}

std::optional<Twips>& edge_field(CT_TblCellMar& m, CellMarginEdge e) {
  switch (e) {
    case CellMarginEdge::Top: return m.top;
    case CellMarginEdge::Bottom: return m.bottom;
    case CellMarginEdge::Left: return m.left;
    case CellMarginEdge::Right: return m.right;
  }
  return m.right;  // unreachable: the switch names every edge
}

}  // namespace

Result<CT_TblCellMar, xml::OxmlError> read_cell_margins(xml::Reader& reader, const WordPrefixScope& scope,
                                                       const std::vector<NamespaceBinding>& bindings) {
  CT_TblCellMar margins;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    // Children with content are captured whole, so the first end tag is the set's own.
    if (ev.is_eof() || ev.is_end()) break;
    if (!ev.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, scope));
    const std::string_view local = xml::local_name(ev.name);
    std::optional<CellMarginEdge> edge;
    if (ev.is_empty() && is_word_qname(ev.name, local, child)) edge = margin_edge(local);
    if (edge) {
      const auto index = static_cast<size_t>(*edge);
      TAVRO_ASSIGN_OR_RETURN(std::optional<Twips> width, read_margin_edge_width(ev.content, child));
      edge_field(margins, *edge) = width;
      margins.edge_attributes[index].clear();
      if (width) {
        TAVRO_ASSIGN_OR_RETURN(margins.edge_attributes[index],
                               collect_extra_attributes(ev.content, child, bindings, {"w"}));
        if (*edge == CellMarginEdge::Left) margins.left_is_start = local == "start";
        if (*edge == CellMarginEdge::Right) margins.right_is_end = local == "end";
        continue;
      }
    }
    TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::retain_completed(reader, ev, bindings));
    margins.extra_xml.push_back(std::move(fragment));
  }
  return margins;
}

}  // namespace tavro::oxml

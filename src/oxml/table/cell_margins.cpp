// Tested by tests/cpp/oxml/table/cell_margins_test.cpp.
#include "oxml/table/cell_margins.h"

#include <utility>

#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/table/detail/edge_set.h"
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
  // The margin rule: an edge without a Word w undoes the edge and is kept whole.
  TAVRO_TRY(detail::read_edge_set(
      reader, scope, bindings, margins.extra_xml,
      [&](const xml::Event& ev, std::string_view local, const WordPrefixScope& child) -> Result<bool, xml::OxmlError> {
        const std::optional<CellMarginEdge> edge = margin_edge(local);
        if (!edge) return false;
        const auto index = static_cast<size_t>(*edge);
        TAVRO_ASSIGN_OR_RETURN(std::optional<Twips> width, read_margin_edge_width(ev.content, child));
        edge_field(margins, *edge) = width;
        margins.edge_attributes[index].clear();
        if (!width) return false;
        TAVRO_ASSIGN_OR_RETURN(margins.edge_attributes[index],
                               collect_extra_attributes(ev.content, child, bindings, {"w"}));
        if (*edge == CellMarginEdge::Left) margins.left_is_start = local == "start";
        if (*edge == CellMarginEdge::Right) margins.right_is_end = local == "end";
        return true;
      }));
  return margins;
}

}  // namespace tavro::oxml

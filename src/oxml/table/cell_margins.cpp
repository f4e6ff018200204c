// Tested by tests/cpp/oxml/table/cell_margins_test.cpp.
#include "oxml/table/cell_margins.h"

#include <utility>

#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/table/detail/edge_set.h"
#include "oxml/table/detail/recent_edges.h"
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
  // The margin edges this set and the sets before it modelled, where the part's reading
  // holds them (oxml/table/detail/recent_edges.h): what an edge reads as, and its scope,
  // are a function of its bytes past its name, the set's scope and the bindings, so an
  // edge whose bytes are those of one held, which read without fault and declared
  // nothing, is a copy of it, and neither its scope nor its attributes are walked again.
  detail::RecentEdges* recent = detail::RecentEdgesScope::current();
  if (recent != nullptr && !recent->serves(scope, bindings)) recent = nullptr;
  // What the scope's test of a child found, for the edge rule of the same child (asked
  // just after), keyed by where the child's bytes are.
  const char* last_at = nullptr;
  const detail::RecentEdges::Margin* last = nullptr;
  const auto held_margin = [&](std::string_view attributes) {
    return recent != nullptr ? recent->find_margin(attributes) : nullptr;
  };
  const auto repeats = [&](std::string_view tag) {
    const std::string_view attributes = detail::past_tag_name(tag);
    last_at = attributes.data();
    last = held_margin(attributes);
    return last != nullptr;
  };
  // The margin rule: an edge without a Word w undoes the edge and is kept whole.
  TAVRO_TRY(detail::read_edge_set(
      reader, scope, bindings, margins.extra_xml,
      [&](const xml::Event& ev, std::string_view local, const WordPrefixScope& child) -> Result<bool, xml::OxmlError> {
        const std::optional<CellMarginEdge> edge = margin_edge(local);
        if (!edge) return false;
        const auto index = static_cast<size_t>(*edge);
        const std::string_view attributes = detail::past_tag_name(ev.content);
        const detail::RecentEdges::Margin* held = last_at == attributes.data() ? last : held_margin(attributes);
        last_at = nullptr;
        if (held != nullptr) {
          edge_field(margins, *edge) = held->width;
          margins.edge_attributes[index] = held->attributes;
        } else {
          TAVRO_ASSIGN_OR_RETURN(std::optional<Twips> width, read_margin_edge_width(ev.content, child));
          edge_field(margins, *edge) = width;
          margins.edge_attributes[index].clear();
          if (!width) return false;
          TAVRO_ASSIGN_OR_RETURN(margins.edge_attributes[index],
                                 collect_extra_attributes(ev.content, child, bindings, {"w"}));
          if (recent != nullptr && attributes.find("xmlns") == std::string_view::npos)
            recent->remember_margin(attributes, *width, margins.edge_attributes[index]);
        }
        if (*edge == CellMarginEdge::Left) margins.left_is_start = local == "start";
        if (*edge == CellMarginEdge::Right) margins.right_is_end = local == "end";
        return true;
      },
      repeats));
  return margins;
}

}  // namespace tavro::oxml

// Tested by tests/cpp/oxml/properties/borders_test.cpp.
#include "oxml/properties/borders.h"

#include <utility>

#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

std::optional<CT_BorderEdge>& edge_of(CT_PBdr& b, PBdrSlot s) {
  switch (s) {
    case PBdrSlot::Top: return b.top;
    case PBdrSlot::Left: return b.left;
    case PBdrSlot::Bottom: return b.bottom;
    case PBdrSlot::Right: return b.right;
    case PBdrSlot::Between: return b.between;
    case PBdrSlot::Bar: return b.bar;
    case PBdrSlot::End: break;
  }
  return b.bar;  // unreachable: End names no edge
}

}  // namespace

std::optional<PBdrSlot> pbdr_edge_slot(std::string_view local) {
  if (local == "top") return PBdrSlot::Top;
  if (local == "left" || local == "start") return PBdrSlot::Left;
  if (local == "bottom") return PBdrSlot::Bottom;
  if (local == "right" || local == "end") return PBdrSlot::Right;
  if (local == "between") return PBdrSlot::Between;
  if (local == "bar") return PBdrSlot::Bar;
  return std::nullopt;
}

Result<CT_PBdr, xml::OxmlError> read_paragraph_borders(xml::Reader& reader, const WordPrefixScope& prefixes,
                                                      const std::vector<NamespaceBinding>& bindings) {
  CT_PBdr borders;
  std::vector<std::string> pending;  // retained children waiting for the next edge
  const auto flush = [&](PBdrSlot slot) {
    for (std::string& f : pending) {
      borders.extra_xml.push_back(std::move(f));
      borders.extra_xml_positions.push_back(PBdrChildPosition{slot});
    }
    pending.clear();
  };
  TAVRO_TRY(detail::walk_children(
      reader, detail::any_end_tag, detail::word_prefixes_of(prefixes),
      [&](const xml::Event& ev, const WordPrefixScope& child) -> Result<void, xml::OxmlError> {
        std::optional<PBdrSlot> slot;
        if (is_word_qname(ev.name, xml::local_name(ev.name), child)) slot = pbdr_edge_slot(xml::local_name(ev.name));
        if (ev.is_empty() && slot) {
          flush(*slot);
          // An error ends the whole read, so the half-read edge in place is never seen.
          TAVRO_TRY(read_border_edge_into(ev.content, child, bindings, edge_of(borders, *slot).emplace()));
          return Ok{};
        }
        TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::retain_completed(reader, ev, bindings));
        if (slot) {
          // An edge written with a start tag and an end tag is not read; it goes back at
          // the place of its edge.
          borders.extra_xml.push_back(std::move(fragment));
          borders.extra_xml_positions.push_back(PBdrChildPosition{*slot});
        } else {
          pending.push_back(std::move(fragment));
        }
        return Ok{};
      }));
  flush(PBdrSlot::End);
  return borders;
}

}  // namespace tavro::oxml

// CT_PBdr, the paragraph border set of `w:pBdr`, and its reader.
// Tested by tests/cpp/oxml/properties/borders_test.cpp.
//
// The six edges are modelled from empty-element edge children. Everything else inside
// `w:pBdr` (an edge written with a start and an end tag, foreign children, comments
// aside) is kept as a completed fragment with the slot of the edge it stood before, so a
// save puts it back. Children with content are consumed whole, so a nested element that
// happens to be named like the container cannot end the border set early.
// One pass over the element: linear in its size.
#ifndef TAVRO_OXML_PROPERTIES_BORDERS_H_
#define TAVRO_OXML_PROPERTIES_BORDERS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/property_values.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

// Slots of the `w:pBdr` children in schema order; kPBdrEndSlot is after the last edge.
enum class PBdrSlot : uint8_t { Top, Left, Bottom, Right, Between, Bar, End };

// Where a retained child of `w:pBdr` goes back: before the modelled edge of `slot`
// (End: after every edge).
struct PBdrChildPosition {
  PBdrSlot slot = PBdrSlot::End;
  friend bool operator==(const PBdrChildPosition&, const PBdrChildPosition&) = default;
};

struct CT_PBdr {
  static constexpr std::string_view kXmlName = "w:pBdr";

  std::optional<CT_BorderEdge> top;
  std::optional<CT_BorderEdge> bottom;
  std::optional<CT_BorderEdge> left;     // w:left or w:start
  std::optional<CT_BorderEdge> right;    // w:right or w:end
  std::optional<CT_BorderEdge> between;
  std::optional<CT_BorderEdge> bar;
  std::vector<std::string> extra_xml;    // retained children, completed fragments
  std::vector<PBdrChildPosition> extra_xml_positions;  // one per fragment
  std::vector<ExtraAttribute> attributes;  // attributes of the w:pBdr tag itself

  friend bool operator==(const CT_PBdr&, const CT_PBdr&) = default;
};

// The slot of an edge's local name ("start" is Left, "end" is Right), or nothing.
std::optional<PBdrSlot> pbdr_edge_slot(std::string_view local_name);

// Reads the children of a `w:pBdr` whose start tag the reader has just delivered, up to
// its own end tag (depth counted) or the end of input. `prefixes` is the Word prefix list
// of the w:pBdr element, `bindings` those that complete retained fragments. Fails with
// Xml, XmlAttr, Utf8, ParseInt (from read_border_edge) and the capture errors.
[[nodiscard]] Result<CT_PBdr, xml::OxmlError> read_paragraph_borders(
    xml::Reader& reader, const WordPrefixScope& prefixes, const std::vector<NamespaceBinding>& bindings);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_PROPERTIES_BORDERS_H_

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
  // Sets repeat their edges (a table's four sides drawn alike, as a rule). What an edge
  // reads as, and its scope, are a function of its bytes past its name, the set's scope
  // and the bindings: an edge whose bytes past its name are those of the last edge read,
  // which declared nothing, is that edge's copy, and neither its scope nor its
  // attributes are walked again (they read without fault the first time).
  std::string_view last_attributes;
  const std::optional<CT_BorderEdge>* last = nullptr;  // the field the last edge filled; null: none to copy
  const auto repeats = [&](std::string_view tag) {
    return last != nullptr && detail::past_tag_name(tag) == last_attributes;
  };
  // The border rule: every edge name is modelled, whatever its attributes.
  TAVRO_TRY(detail::read_edge_set(
      reader, scope, bindings, borders.extra_xml,
      [&](const xml::Event& ev, std::string_view local, const WordPrefixScope& child) -> Result<bool, xml::OxmlError> {
        std::optional<CT_BorderEdge>* field = edge_field(borders, local);
        if (field == nullptr) return false;
        const std::string_view attributes = detail::past_tag_name(ev.content);
        if (last != nullptr && attributes == last_attributes) {
          if (field != last) *field = *last;
          last = field;
        } else {
          // An error ends the whole read, so the half-read edge in place is never seen.
          TAVRO_TRY(read_border_edge_into(ev.content, child, bindings, field->emplace()));
          last_attributes = attributes;
          last = attributes.find("xmlns") == std::string_view::npos ? field : nullptr;
        }
        if (field == &borders.left) borders.left_is_start = local == "start";
        if (field == &borders.right) borders.right_is_end = local == "end";
        return true;
      },
      repeats));
  return Ok{};
}

}  // namespace tavro::oxml

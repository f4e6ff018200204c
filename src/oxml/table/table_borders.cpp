// Tested by tests/cpp/oxml/table/table_borders_test.cpp.
#include "oxml/table/table_borders.h"

#include <array>
#include <cstring>
#include <utility>

#include "oxml/common/detail/property_xml.h"
#include "oxml/table/detail/edge_set.h"
#include "oxml/table/detail/recent_edges.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

// The field an edge's local name fills, or nullptr: the names differ in their size or,
// where that is shared, their first or last byte.
std::optional<CT_BorderEdge>* edge_field(CT_TblBorders& b, std::string_view local) {
  const auto is = [local]<size_t N>(const char (&known)[N]) {
    return local.size() == N - 1 && std::memcmp(local.data(), known, N - 1) == 0;
  };
  switch (local.size()) {
    case 3: return is("top") ? &b.top : is("end") ? &b.right : nullptr;
    case 4: return is("left") ? &b.left : nullptr;
    case 5: return is("start") ? &b.left : is("right") ? &b.right : nullptr;
    case 6: return is("bottom") ? &b.bottom : nullptr;
    case 7: return is("insideH") ? &b.inside_h : is("insideV") ? &b.inside_v : nullptr;
    default: return nullptr;
  }
}

// The edges a set holds, each by the bytes past its name that it was read from. Sets
// repeat their edges (a table's four sides drawn alike, or top and bottom alike and left
// and right alike). What an edge reads as, and its scope, are a function of those bytes,
// the set's scope and the bindings: an edge whose bytes are those of an edge the set
// holds, which declares nothing, is a copy of it, and neither its scope nor its
// attributes are walked again (they read without fault the first time).
class EdgesRead {
 public:
  // The field that holds what `attributes` read as, or null.
  const std::optional<CT_BorderEdge>* find(std::string_view attributes) const {
    for (size_t i = 0; i < count_; ++i)
      if (detail::same_edge_bytes(held_[i].attributes, attributes)) return held_[i].field;
    return nullptr;
  }
  // `field` now holds what `attributes` read as; `plain`: they declare nothing.
  void note(const std::optional<CT_BorderEdge>* field, std::string_view attributes, bool plain) {
    size_t i = 0;
    while (i < count_ && held_[i].field != field) ++i;
    if (i == count_) {
      if (!plain || count_ == held_.size()) return;  // the size: unreachable, a set has six fields
      ++count_;
    }
    held_[i] = plain ? Held{field, attributes} : held_[--count_];
  }

 private:
  struct Held {
    const std::optional<CT_BorderEdge>* field = nullptr;
    std::string_view attributes;
  };
  std::array<Held, 6> held_{};
  size_t count_ = 0;
};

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
  EdgesRead read;
  // Then those of the sets read before, where the part's reading holds them.
  detail::RecentEdges* recent = detail::RecentEdgesScope::current();
  if (recent != nullptr && !recent->serves(scope, bindings)) recent = nullptr;
  // What the scope's test of a child found, for the edge rule of the same child: the
  // walk asks both of every child, one just after the other, and neither memo changes
  // in between. Keyed by where the child's bytes are, so a child it was not made for
  // never takes it.
  struct Lookup {
    const char* at = nullptr;
    const std::optional<CT_BorderEdge>* alike = nullptr;
    const CT_BorderEdge* held = nullptr;
  } last;
  const auto look_up = [&](std::string_view attributes) {
    Lookup found{attributes.data(), read.find(attributes), nullptr};
    if (found.alike == nullptr && recent != nullptr) found.held = recent->find(attributes);
    return found;
  };
  const auto repeats = [&](std::string_view tag) {
    last = look_up(detail::past_tag_name(tag));
    return last.alike != nullptr || last.held != nullptr;
  };
  // The border rule: every edge name is modelled, whatever its attributes.
  TAVRO_TRY(detail::read_edge_set(
      reader, scope, bindings, borders.extra_xml,
      [&](const xml::Event& ev, std::string_view local, const WordPrefixScope& child) -> Result<bool, xml::OxmlError> {
        std::optional<CT_BorderEdge>* field = edge_field(borders, local);
        if (field == nullptr) return false;
        const std::string_view attributes = detail::past_tag_name(ev.content);
        const Lookup found = last.at == attributes.data() ? last : look_up(attributes);
        last = Lookup{};
        const std::optional<CT_BorderEdge>* alike = found.alike;
        const CT_BorderEdge* held = found.held;
        bool plain = true;  // the edge's tag declares nothing
        if (alike != nullptr) {
          if (alike != field) *field = *alike;
        } else if (held != nullptr) {
          *field = *held;
        } else {
          // An error ends the whole read, so the half-read edge in place is never seen.
          TAVRO_TRY(read_border_edge_into(ev.content, child, bindings, field->emplace()));
          plain = attributes.find("xmlns") == std::string_view::npos;
          if (plain && recent != nullptr) recent->remember(attributes, **field);
        }
        read.note(field, attributes, plain);
        if (field == &borders.left) borders.left_is_start = local == "start";
        if (field == &borders.right) borders.right_is_end = local == "end";
        return true;
      },
      repeats));
  return Ok{};
}

}  // namespace tavro::oxml

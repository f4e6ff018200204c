// Tested by tests/cpp/document/scan/story_identifiers_test.cpp.
//
// The value spans of wp:docPr ids come from the attribute iterator itself: a value is
// a view into the scanned XML, so its offset is exact and no second parse of the tag
// is needed to find it again.
#include "document/scan/story_identifiers.h"

#include <map>
#include <optional>
#include <utility>

#include "core/parse_int.h"
#include "oxml/common/namespaces.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::document {
namespace {

DocumentError invalid_story_xml(const xml::Error& e) {
  return DocumentError::other("invalid story XML: " + e.to_string());
}

Result<xml::Event, DocumentError> next_story_event(xml::NsReader& reader) {
  auto next = reader.next();
  if (!next) return Err(invalid_story_xml(next.error()));
  return *next;
}

// The prefix is resolved with the bindings the reader holds at this moment, so pass the event it
// returned last.
bool is_element(const xml::NsReader& reader, const xml::Event& ev, std::string_view ns, std::string_view local) {
  const xml::ResolvedName n = reader.resolve_element(ev.name);
  return n.ns.is(ns) && n.local == local;
}

// Calls `visit` for each attribute of `tag`; a malformed or repeated attribute is
// invalid story XML.
template <typename Visit>
Result<void, DocumentError> for_each_story_attribute(const xml::Event& tag, Visit&& visit) {
  xml::Attributes attrs(tag);
  return xml::for_each_attribute(attrs, std::forward<Visit>(visit), invalid_story_xml);
}

// An unescaped value; `message` + ": " + the reader's text when it cannot be.
Result<std::string, DocumentError> unescape_or(std::string_view raw, std::string_view message) {
  auto v = xml::unescape(raw);
  if (!v) return Err(DocumentError::other(std::string(message) + ": " + v.error().to_string()));
  return std::move(*v);
}

// A drawing id: an optional '+' and digits, within 32 bits unsigned. Both failures
// carry `message`, the first with the unescaping error after it.
Result<uint32_t, DocumentError> parse_drawing_id(std::string_view raw, std::string_view message) {
  // Gives unescape a buffer that lives until the number is parsed. Character references count as
  // the characters they stand for: "&#49;2" reads as 12.
  std::string scratch;
  auto value = xml::unescape(raw, scratch);
  if (!value) return Err(DocumentError::other(std::string(message) + ": " + value.error().to_string()));
  auto id = parse_int<uint32_t>(*value);
  if (!id) return Err(DocumentError::other(std::string(message)));
  return *id;
}

// The unprefixed id attribute of a wp:docPr tag, if it has one.
Result<std::optional<xml::Attribute>, DocumentError> docpr_id_attribute(const xml::Event& tag) {
  std::optional<xml::Attribute> found;
  TAVRO_TRY(for_each_story_attribute(tag, [&](const xml::Attribute& a) -> Result<void, DocumentError> {
    // The first match is kept, but the walk goes on to the last attribute, so a malformed one
    // after the id still fails the scan.
    if (!found && a.name == "id") found = a;
    return Ok{};
  }));
  return found;
}

}  // namespace

bool is_story_relationship_attribute(const xml::NsReader& reader, std::string_view qname,
                                     const NamespaceScope& inherited) {
  if (xml::is_namespace_declaration(qname)) return false;
  const xml::ResolvedName n = reader.resolve_attribute(qname);
  // An unprefixed attribute does not take the default namespace, so an empty prefix must not get
  // as far as the inherited lookup.
  if (n.prefix.empty()) return false;
  return n.ns.is(oxml::kRelationshipsNamespace) ||
         (n.ns.state == xml::Namespace::State::Unknown &&
          lookup_declared_namespace(inherited, n.prefix) == std::optional<std::string>(oxml::kRelationshipsNamespace));
}

Result<std::vector<std::string>, DocumentError> collect_story_relationship_ids(std::string_view xml,
                                                                              const NamespaceScope& inherited) {
  std::vector<std::string> ids;
  // A main part may name thousands of hyperlinks and pictures, and every part is
  // scanned at open: the set keeps the scan linear, the vector keeps first-use order.
  std::unordered_set<std::string> seen;
  xml::NsReader reader(xml);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, next_story_event(reader));
    if (ev.is_eof()) return ids;
    if (!ev.is_tag()) continue;
    TAVRO_TRY(for_each_story_attribute(ev, [&](const xml::Attribute& a) -> Result<void, DocumentError> {
      if (!is_story_relationship_attribute(reader, a.name, inherited)) return Ok{};
      TAVRO_ASSIGN_OR_RETURN(std::string id, unescape_or(a.value, "invalid story relationship id"));
      // Ids are compared after unescaping, so "rId1" and "rId&#49;" are one id. The insert copies
      // the string, which leaves it free to be moved into the list afterwards.
      if (seen.insert(id).second) ids.push_back(std::move(id));
      return Ok{};
    }));
  }
}

Result<std::set<uint32_t>, DocumentError> collect_story_drawing_ids(std::string_view xml) {
  std::set<uint32_t> ids;
  xml::NsReader reader(xml);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, next_story_event(reader));
    if (ev.is_eof()) return ids;
    if (!ev.is_tag() || !is_element(reader, ev, oxml::kWordprocessingDrawingNamespace, "docPr")) continue;
    TAVRO_ASSIGN_OR_RETURN(const std::optional<xml::Attribute> id, docpr_id_attribute(ev));
    // A wp:docPr without an id is passed over here, whereas collect_drawing_id_value_spans treats
    // it as an error.
    if (!id) continue;
    TAVRO_ASSIGN_OR_RETURN(const uint32_t value, parse_drawing_id(id->value, "invalid drawing id"));
    ids.insert(value);
  }
}

Result<std::vector<DrawingIdOccurrence>, DocumentError> collect_story_drawing_occurrences(
    std::string_view xml, const std::vector<uint32_t>& expected_ids,
    const std::unordered_set<std::string>& authored_picture_relationships) {
  std::map<uint32_t, size_t> remaining;
  // Repeated ids are counted: {5, 5, 7} leaves two occurrences of 5 and one of 7 to be found.
  for (uint32_t id : expected_ids) ++remaining[id];

  // What is known of the open container between its start and end tags. Whether it is listed is
  // decided at the end tag, because the picture may come before or after the wp:docPr.
  struct Container {
    size_t depth = 0;                        // element depth outside the container
    std::optional<DrawingIdOccurrence> id;   // the last wp:docPr inside it
    bool authored_picture = false;
  };
  std::optional<Container> open;
  std::vector<DrawingIdOccurrence> out;
  size_t depth = 0;
  const auto is_container = [](const xml::NsReader& r, const xml::Event& ev) {
    return is_element(r, ev, oxml::kWordprocessingDrawingNamespace, "anchor") ||
           is_element(r, ev, oxml::kWordprocessingDrawingNamespace, "inline");
  };

  xml::NsReader reader(xml);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, next_story_event(reader));
    if (ev.is_eof()) break;
    if (ev.is_end()) {
      if (depth > 0) --depth;
      // The depth was stored before the container's own start tag was counted, so its end tag
      // brings the count back to that number: opened at 2, its content stands at 3 or more, and
      // its end returns to 2. A nested container ends at a greater depth and does not close this
      // one.
      if (open && depth == open->depth && is_container(reader, ev)) {
        Container c = std::move(*open);
        // Cleared before any of the branches below, so the next container can open whichever of
        // them is taken.
        open.reset();
        if (!c.id) {
          if (c.authored_picture) return Err(DocumentError::other("authored picture has no wp:docPr identity"));
          continue;
        }
        // An authored picture is listed without using up an expected occurrence. If expected_ids
        // has an entry for its id too, another container must meet that entry or the scan fails at
        // the end.
        if (c.authored_picture) {
          c.id->authored_picture = true;
          out.push_back(*c.id);
          continue;
        }
        auto left = remaining.find(c.id->id);
        // With {5} expected and two containers of id 5, the first is listed and takes the count to
        // 0, and the second is passed over.
        if (left != remaining.end() && left->second > 0) {
          --left->second;
          out.push_back(*c.id);
        }
      }
      continue;
    }
    if (!ev.is_tag()) continue;
    if (ev.is_start()) {
      // Only a start tag opens a container; an empty one has nothing inside to identify it. The
      // depth is stored before it is raised, which the test at the end tag relies on.
      if (!open && is_container(reader, ev)) open = Container{depth, std::nullopt, false};
      ++depth;
    }
    if (!open) continue;
    if (is_element(reader, ev, oxml::kWordprocessingDrawingNamespace, "docPr")) {
      TAVRO_ASSIGN_OR_RETURN(const std::optional<xml::Attribute> id, docpr_id_attribute(ev));
      if (!id) continue;
      TAVRO_ASSIGN_OR_RETURN(const uint32_t value, parse_drawing_id(id->value, "invalid story drawing id"));
      // The raw value is a view into xml, so the distance between the two data pointers is its
      // byte offset. In a text that begins with <wp:docPr id="12"/> the value runs from 14 to 16.
      // The unescaped text could not serve here, since it may lie in another buffer.
      const size_t start = static_cast<size_t>(id->value.data() - xml.data());
      // A later wp:docPr in the same container replaces this one, and so does one in a nested
      // container.
      open->id = DrawingIdOccurrence{start, start + id->value.size(), false, value};
    } else if (is_element(reader, ev, oxml::kDrawingMainNamespace, "blip")) {
      TAVRO_TRY(for_each_story_attribute(ev, [&](const xml::Attribute& a) -> Result<void, DocumentError> {
        const xml::ResolvedName n = reader.resolve_attribute(a.name);
        if (n.local != "embed" || !n.ns.is(oxml::kRelationshipsNamespace)) return Ok{};
        TAVRO_ASSIGN_OR_RETURN(const std::string rel, unescape_or(a.value, "invalid story relationship id"));
        // Set on the container, not on its id, because a wp:docPr read afterwards replaces the id
        // as a whole. One matching blip is enough, and later ones do not clear it.
        if (authored_picture_relationships.count(rel) != 0) open->authored_picture = true;
        return Ok{};
      }));
    }
  }
  // Any count left over fails the whole call, so a caller never gets a list that misses an
  // expected occurrence.
  for (const auto& [id, count] : remaining)
    if (count > 0) return Err(DocumentError::other("authored drawing occurrences changed during source-order allocation"));
  return out;
}

Result<std::vector<ValueSpan>, DocumentError> collect_drawing_id_value_spans(std::string_view xml) {
  std::vector<ValueSpan> spans;
  xml::NsReader reader(xml);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, next_story_event(reader));
    if (ev.is_eof()) return spans;
    if (!ev.is_tag() || !is_element(reader, ev, oxml::kWordprocessingDrawingNamespace, "docPr")) continue;
    TAVRO_ASSIGN_OR_RETURN(const std::optional<xml::Attribute> id, docpr_id_attribute(ev));
    if (!id) return Err(DocumentError::other("wp:docPr requires an unqualified id attribute"));
    const size_t start = static_cast<size_t>(id->value.data() - xml.data());
    // The value is not parsed, so one that is no number still gets its span. Spans come in
    // ascending order and refer to the text as scanned: writing a value of another length moves
    // every later one, which a caller has to allow for, for instance by replacing from the last to
    // the first.
    spans.push_back({start, start + id->value.size()});
  }
}

}  // namespace tavro::document

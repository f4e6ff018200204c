// Tested by tests/cpp/document/save/story_relationship_rewrite_test.cpp.
//
// The rewrite reads the story once with the namespace-resolving reader and records
// every replacement against the input as it was; they are applied at the end from the
// last to the first, so that ids which exchange values (rId1 <-> rId2) come out right
// and earlier offsets stay valid while later ranges change length.
#include "document/save/story_relationship_rewrite.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "core/ascii.h"
#include "core/str_cat.h"
#include "document/ids/part_names.h"
#include "document/ids/relationship_types.h"
#include "document/integrity/embedded_inventory.h"
#include "document/scan/story_identifiers.h"
#include "opc/package.h"
#include "opc/part_name.h"
#include "xml/attributes.h"
#include "xml/unescape.h"

namespace tavro::document {
namespace {


// Edits ids in story XML text, hands out new ids, and filters and orders relationship lists for a
// save. Both XML rewriters gather ranges measured on the untouched input and leave the editing to
// apply_value_replacements, which works on a copy. Numbering state belongs to the caller:
// first_new_relationship_id_counter gives the starting counter, then allocate_relationship_id
// advances it and records each id in the caller's set. The two next_ functions resume from the
// caller's iterator and are called again until they return nullopt.
bool lists_relationship_id(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

std::string apply_value_replacements(std::string_view source, std::vector<ValueReplacement> replacements) {
  std::stable_sort(replacements.begin(), replacements.end(),
                   [](const ValueReplacement& a, const ValueReplacement& b) { return a.start < b.start; });
  std::string out(source);
  // With "rId1 rId2" and the ranges 0-4 to "rId10" and 5-9 to "rId3", the second is written first,
  // giving "rId1 rId3", then the first, giving "rId10 rId3". Front to back, the longer first value
  // would already have moved the second range by one byte.
  for (auto it = replacements.rbegin(); it != replacements.rend(); ++it)
    out.replace(it->start, it->end - it->start, it->value);
  return out;
}

Result<std::string, DocumentError> reassign_drawing_id_values(std::string_view xml,
                                                              const std::vector<DrawingIdOccurrence>& occurrences,
                                                              IdSetU32& drawing_ids) {
  std::vector<ValueReplacement> replacements;
  for (const DrawingIdOccurrence& o : occurrences) {
    // An id is requested for each occurrence, not for each distinct old value. A failure here
    // returns before any text is built, so the caller never sees a half-rewritten story.
    TAVRO_ASSIGN_OR_RETURN(const uint32_t id, allocate_pending_id(drawing_ids, 1, "drawing"));
    replacements.push_back({o.value_start, o.value_end, std::to_string(id)});
  }
  return apply_value_replacements(xml, std::move(replacements));
}

Result<std::string, DocumentError> rewrite_story_relationship_attributes(std::string_view xml,
                                                                         const RelationshipIdMap& map,
                                                                         const NamespaceScope& inherited) {
  if (map.empty()) return std::string(xml);
  const auto invalid_xml = [](const xml::Error& e) { return DocumentError::other("invalid story XML: " + e.to_string()); };
  std::vector<ValueReplacement> replacements;
  xml::NsReader reader(xml);
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(invalid_xml(next.error()));
    const xml::Event ev = *next;
    if (ev.is_eof()) break;
    if (!ev.is_tag()) continue;
    xml::Attributes attrs(ev);
    TAVRO_TRY(xml::for_each_attribute(
        attrs,
        [&](const xml::Attribute& a) -> Result<void, DocumentError> {
          // Decoding comes before the namespace and name tests, so a malformed value fails the
          // rewrite even on an attribute that has nothing to do with relationships. Moving it
          // below those tests would change which input is rejected.
          auto value = xml::unescape(a.value);
          if (!value) return Err(DocumentError::other("invalid story relationship id: " + value.error().to_string()));
          if (!is_story_relationship_attribute(reader, a.name, inherited)) return Ok{};
          const std::string_view local = xml::local_name(a.name);
          if (local != "id" && local != "link" && local != "embed") return Ok{};
          // The lookup uses the decoded value while the recorded range covers the raw bytes, so an
          // id spelled with a character reference still matches its plain key and is replaced
          // whole.
          const auto mapped = map.find(*value);
          if (mapped == map.end()) return Ok{};
          // The reader's own view of the value gives its place; scanning the tag text
          // again could disagree with the reader about where the value stands.
          const std::less_equal<const char*> not_after;
          // std::less_equal gives a total order even for pointers into different buffers, where
          // the built-in operator promises none. The test has to pass before the subtraction
          // below, which is defined only within one buffer.
          if (!not_after(xml.data(), a.value.data()) || !not_after(a.value.data() + a.value.size(), xml.data() + xml.size()))
            return Err(DocumentError::other("story relationship attribute source was not found"));
          const size_t begin = static_cast<size_t>(a.value.data() - xml.data());
          replacements.push_back({begin, begin + a.value.size(), mapped->second});
          return Ok{};
        },
        invalid_xml));
  }
  return apply_value_replacements(xml, std::move(replacements));
}

Result<std::string, DocumentError> allocate_relationship_id(NameSet& taken, uint32_t& counter) {
  constexpr uint32_t kLast = std::numeric_limits<uint32_t>::max();
  for (;;) {
    std::string id = str_cat({"rId", std::to_string(counter)});
    // The insert is both the test and the reservation. With "rId4" taken and the counter at 4, the
    // first insert fails, "rId5" is returned and the counter ends at 6.
    if (taken.insert(id).second) {
      // Stepping past the maximum would wrap to 0. The counter stays put instead, and the next
      // call finds that last id taken and reports exhaustion.
      if (counter != kLast) ++counter;
      return id;
    }
    if (counter == kLast) return Err(relationship_id_exhausted_error());
    ++counter;
  }
}

Result<uint32_t, DocumentError> first_new_relationship_id_counter(const NameSet& reserved) {
  // An optional keeps "no numbered id" apart from a largest number of 0: the first starts the
  // counter at 0, the second at 1.
  std::optional<uint32_t> largest;
  for (const std::string& id : reserved)
    if (const std::optional<uint32_t> n = opc::relationship_id_number(id); n && (!largest || *n > *largest))
      largest = n;
  if (!largest) return uint32_t{0};
  if (*largest == std::numeric_limits<uint32_t>::max()) return Err(relationship_id_exhausted_error());
  return *largest + 1;
}

void sort_relationships_by_id_number(std::vector<opc::Relationship>& relationships) {
  std::stable_sort(relationships.begin(), relationships.end(), [](const opc::Relationship& a, const opc::Relationship& b) {
    const std::optional<uint32_t> na = opc::relationship_id_number(a.id);
    const std::optional<uint32_t> nb = opc::relationship_id_number(b.id);
    // An id without a number never precedes a numbered one, and two without compare equal, so they
    // keep their order. The numbers 10, none, 2 sort to 2, 10, none.
    if (!nb) return na.has_value();
    return na && *na < *nb;
  });
}

std::optional<ModelledPartRelationship> next_modelled_part_relationship(RelationshipIterator& it,
                                                                        RelationshipIterator end,
                                                                        const NameSet& as_read,
                                                                        const NameSet& modelled) {
  for (; it != end; ++it) {
    const opc::Relationship& r = *it;
    if (as_read.count(r.id) != 0 || modelled.count(r.id) == 0 || !is_internal_relationship(r)) continue;
    const std::optional<MainPartRelationshipKind> kind = classify_main_part_relationship_type(r.rel_type);
    if (!kind) continue;
    const auto rank = static_cast<uint8_t>(*kind);
    // Advancing first lets the next call resume after this entry; r stays valid because it refers
    // to the vector's element, not to the iterator.
    ++it;
    return ModelledPartRelationship{rank, r.target, r.id, rank <= 1};
  }
  return std::nullopt;
}

std::optional<UnreferencedRelationship> next_unreferenced_relationship(
    RelationshipIterator& it, RelationshipIterator end, const NameSet& as_read, const std::vector<std::string>& listed,
    const NameSet& modelled, const std::vector<std::string>& retained, std::string_view source) {
  for (; it != end; ++it) {
    const opc::Relationship& r = *it;
    if (as_read.count(r.id) != 0 || lists_relationship_id(listed, r.id) || modelled.count(r.id) != 0 || lists_relationship_id(retained, r.id))
      continue;
    const bool internal = is_internal_relationship(r);
    // An internal target is resolved against `source` before it becomes the key, so different
    // spellings of one part sort together. An external target is kept exactly as written.
    UnreferencedRelationship out{
        !internal, r.rel_type,
        internal ? opc::part_name_key(opc::resolve_relationship_target(source, r.target)) : r.target,
        r.target_mode.value_or(std::string()), r.id};
    ++it;
    return out;
  }
  return std::nullopt;
}

std::vector<std::string> collect_story_part_names(const WordDocument& document) {
  std::vector<std::string> names;
  // Sections often share a header or footer, so a name is added only on its first appearance,
  // which also fixes its place in the list.
  const auto add = [&names](std::string name) {
    if (!lists_relationship_id(names, name)) names.push_back(std::move(name));
  };
  for (const HeaderFooterId& ref : collect_section_header_footer_ids(document))
    if (std::optional<std::string> part = resolve_header_footer_part(document, ref.rel_id, ref.is_header))
      add(std::move(*part));
  if (const opc::RelationshipSet* set = opc::part_relationships(document.package, document.main_part_name)) {
    for (const opc::Relationship& r : set->relationships) {
      if (r.rel_type != kFootnotesRelationshipType && r.rel_type != kEndnotesRelationshipType &&
          r.rel_type != kCommentsRelationshipType)
        continue;
      if (!is_internal_relationship(r)) continue;
      std::string name = opc::resolve_relationship_target(document.main_part_name, r.target);
      // Only these parts are looked up in the package; header and footer names are added above as
      // soon as their relationship resolves.
      if (opc::find_part_entry(document.package.parts, name)) add(std::move(name));
    }
  }
  return names;
}

}  // namespace tavro::document

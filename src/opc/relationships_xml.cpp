// Tested by tests/cpp/opc/relationships_xml_test.cpp.
//
// Most relationship parts are of the plain shape of detail/plain_entry_list.h and are read
// there; the namespace-resolving reader takes every other, and gives those the same.
#include "opc/relationships_xml.h"

#include <functional>
#include <unordered_set>

#include "opc/detail/named_attributes.h"
#include "opc/detail/plain_entry_list.h"
#include "opc/detail/seen_keys.h"
#include "opc/detail/skip_element.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"
#include "xml/writer.h"

namespace tavro::opc {

// Reads the attributes of one Relationship tag: duplicates and malformed attributes
// are XmlAttr, values that do not decode are Xml, a missing Id, Type or Target is
// InvalidRelationship. Only the exact unprefixed names count.
Result<Relationship, OpcError> read_relationship_attributes(const xml::Event& tag) {
  std::optional<std::string> id, type, target, mode;
  TAVRO_TRY(detail::read_named_attributes(
      tag, {{"Id", &id}, {"Type", &type}, {"Target", &target}, {"TargetMode", &mode}}));
  if (!id || !type || !target) return Err(OpcError::invalid_relationship());
  return Relationship{std::move(*id), std::move(*type), std::move(*target), std::move(mode)};
}

namespace {

// Whether `id` is held by no relationship of `set` so far (exact bytes).
bool id_is_new(const RelationshipSet& set, std::unordered_set<std::string>& seen, std::string_view id) {
  return detail::key_is_new(
      set.relationships, [](const Relationship& r) -> std::string_view { return r.id; }, std::equal_to<>(),
      [](std::string_view key) { return std::string(key); }, seen, id);
}

}  // namespace

Result<RelationshipSet, OpcError> detail::read_namespaced_relationships_xml(std::string_view bytes) {
  RelationshipSet set;
  std::unordered_set<std::string> seen;  // past detail::kKeysComparedOneByOne ids
  uint32_t running_max = 0;
  TAVRO_TRY(detail::for_each_entry_element(
      bytes, kRelationshipsNamespace,
      [&](const xml::Event& tag, std::string_view local) -> Result<bool, OpcError> {
        if (local != "Relationship") return false;
        TAVRO_ASSIGN_OR_RETURN(Relationship rel, read_relationship_attributes(tag));
        if (!id_is_new(set, seen, rel.id)) return Err(OpcError::invalid_relationship());
        raise_relationship_counter_from_id(rel.id, running_max);
        set.relationships.push_back(std::move(rel));
        return true;
      }));
  set.next_id = next_id_after(running_max);
  return set;
}

std::optional<RelationshipSet> detail::read_plain_relationships_xml(std::string_view bytes) {
  RelationshipSet set;
  std::unordered_set<std::string> seen;  // past detail::kKeysComparedOneByOne ids
  uint32_t running_max = 0;
  const auto take = [&](const detail::PlainEntry& entry) {
    const auto& [id, type, target, mode] = entry.values;
    // What the general reader refuses, or passes over, is left to it.
    if (entry.name != "Relationship" || !id || !type || !target || !id_is_new(set, seen, *id)) return false;
    raise_relationship_counter_from_id(*id, running_max);
    Relationship& rel = set.relationships.emplace_back();
    rel.id = *id;
    rel.rel_type = *type;
    rel.target = *target;
    if (mode) rel.target_mode.emplace(*mode);
    return true;
  };
  if (!detail::for_each_plain_entry(bytes, "Relationships", kRelationshipsNamespace,
                                    {"Id", "Type", "Target", "TargetMode"}, take))
    return std::nullopt;
  set.next_id = next_id_after(running_max);
  return set;
}

Result<RelationshipSet, OpcError> read_relationships_xml(std::string_view bytes) {
  if (std::optional<RelationshipSet> plain = detail::read_plain_relationships_xml(bytes)) return std::move(*plain);
  return detail::read_namespaced_relationships_xml(bytes);
}

Result<std::string, OpcError> write_relationships_xml(const RelationshipSet& set) {
  TAVRO_TRY(validate_relationship_ids(set.relationships));
  std::string out;
  xml::Writer w(out, xml::Indent{' ', 2});
  w.declaration();
  w.start("Relationships", {{"xmlns", kRelationshipsNamespace}});
  for (const Relationship& rel : set.relationships) {
    w.begin_tag("Relationship");
    w.attribute("Id", rel.id);
    w.attribute("Type", rel.rel_type);
    w.attribute("Target", rel.target);
    if (rel.target_mode) w.attribute("TargetMode", *rel.target_mode);
    w.finish_empty();
  }
  w.end("Relationships");
  return out;
}

}  // namespace tavro::opc

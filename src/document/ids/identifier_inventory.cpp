// Tested by tests/cpp/document/ids/identifier_inventory_test.cpp.
//
// The inventory in four passes: the name registries from the part map and the content
// types; the relationship ids, owner by owner; which story part may define which kind
// of id (only the main part's own relationships are followed); and a streaming scan of
// each story part for the id-carrying elements, matched by resolved namespace and
// local name so that prefixes do not matter. Both maps of the package are sorted
// byte-wise, so which part a failure names never depends on a hash order.
#include "document/ids/identifier_inventory.h"

#include <array>
#include <optional>
#include <type_traits>

#include "core/ascii.h"
#include "core/parse_int.h"
#include "core/str_cat.h"
#include "document/ids/relationship_types.h"
#include "document/integrity/embedded_inventory.h"
#include "document/scan/root_namespaces.h"
#include "document/scan/story_identifiers.h"
#include "oxml/common/namespaces.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::document {
namespace {

enum class StoryIdKind : uint8_t { Bookmark, Comment, Drawing, AbstractNumbering, NumberingInstance };
constexpr size_t kStoryIdKindCount = 5;
using StoryIdKinds = std::array<bool, kStoryIdKindCount>;

std::string_view story_id_kind_word(StoryIdKind kind) {
  switch (kind) {
    case StoryIdKind::Bookmark: return "bookmark";
    case StoryIdKind::Comment: return "comment";
    case StoryIdKind::Drawing: return "drawing";
    case StoryIdKind::AbstractNumbering: return "abstract numbering";
    case StoryIdKind::NumberingInstance: return "numbering instance";
  }
  return {};
}

// The element that carries an id of the kind, and its id attribute.
struct StoryIdElement {
  StoryIdKind kind;
  std::string_view element_namespace;
  std::string_view element;
  std::string_view attribute_namespace;  // empty: the attribute has no namespace
  std::string_view attribute;
};

constexpr StoryIdElement kStoryIdElements[] = {
    {StoryIdKind::Bookmark, oxml::kWordMainNamespace, "bookmarkStart", oxml::kWordMainNamespace, "id"},
    {StoryIdKind::Comment, oxml::kWordMainNamespace, "comment", oxml::kWordMainNamespace, "id"},
    {StoryIdKind::Drawing, oxml::kWordprocessingDrawingNamespace, "docPr", "", "id"},
    {StoryIdKind::AbstractNumbering, oxml::kWordMainNamespace, "abstractNum", oxml::kWordMainNamespace,
     "abstractNumId"},
    {StoryIdKind::NumberingInstance, oxml::kWordMainNamespace, "num", oxml::kWordMainNamespace, "numId"},
};

StoryIdKinds kinds_of(std::initializer_list<StoryIdKind> kinds) {
  StoryIdKinds out{};
  for (StoryIdKind k : kinds) out[static_cast<size_t>(k)] = true;
  return out;
}

// The story relationships of the main part and the kinds their targets may define.
struct StoryRelationship {
  std::string_view type;
  StoryIdKinds kinds;
};

const std::array<StoryRelationship, 7>& story_relationships() {
  static const std::array<StoryRelationship, 7> table = {{
      {kHeaderRelationshipType, kinds_of({StoryIdKind::Bookmark, StoryIdKind::Drawing})},
      {kFooterRelationshipType, kinds_of({StoryIdKind::Bookmark, StoryIdKind::Drawing})},
      {kFootnotesRelationshipType, kinds_of({StoryIdKind::Bookmark, StoryIdKind::Drawing})},
      {kEndnotesRelationshipType, kinds_of({StoryIdKind::Bookmark, StoryIdKind::Drawing})},
      {kGlossaryRelationshipType, kinds_of({StoryIdKind::Bookmark, StoryIdKind::Drawing})},
      {kCommentsRelationshipType, kinds_of({StoryIdKind::Bookmark, StoryIdKind::Comment, StoryIdKind::Drawing})},
      {kNumberingRelationshipType, kinds_of({StoryIdKind::AbstractNumbering, StoryIdKind::NumberingInstance})},
  }};
  return table;
}

void add_kinds(std::unordered_map<std::string, StoryIdKinds>& map, const std::string& name, const StoryIdKinds& kinds) {
  StoryIdKinds& slot = map[name];
  for (size_t i = 0; i < kStoryIdKindCount; ++i) slot[i] = slot[i] || kinds[i];
}

// Lower-cased story part name -> the kinds it may define; empty without a main part.
std::unordered_map<std::string, StoryIdKinds> collect_story_kinds(const opc::Package& package) {
  std::unordered_map<std::string, StoryIdKinds> map;
  const opc::Relationship* main = nullptr;
  for (const opc::Relationship& r : package.package_relationships.relationships) {
    if (is_relationship_type(r.rel_type, kOfficeDocumentRelationshipType)) {
      main = &r;
      break;
    }
  }
  if (main == nullptr) return map;
  const std::string main_name = main->target.starts_with('/') ? main->target : str_cat({"/", main->target});
  add_kinds(map, ascii_lowercase(main_name), kinds_of({StoryIdKind::Bookmark, StoryIdKind::Drawing}));
  const opc::RelationshipSet* set = opc::part_relationships(package, main_name);
  if (set == nullptr) return map;
  for (const opc::Relationship& r : set->relationships) {
    if (!is_internal_relationship(r)) continue;
    for (const StoryRelationship& s : story_relationships())
      if (is_relationship_type(r.rel_type, s.type))
        add_kinds(map, ascii_lowercase(opc::resolve_relationship_target(main_name, r.target)), s.kinds);
  }
  return map;
}

// Parses the value as an id of type T and adds it to the set; a repeated id fails.
template <class T, class Set>
Result<void, DocumentError> record_story_id(Set& set, StoryIdKind kind, std::string_view value) {
  const auto id = parse_int<T>(value);
  if (!id) return Err(DocumentError::other(str_cat({"invalid ", story_id_kind_word(kind), " id ", value})));
  if (!set.insert(*id).second)
    return Err(DocumentError::other(str_cat({"duplicate ", story_id_kind_word(kind), " id ", std::to_string(*id),
                                             " in imported or preserved XML"})));
  return Ok{};
}

DocumentError xml_failure(const xml::Error& e) { return DocumentError::other(e.to_string()); }

// The unescaped value of the kind's id attribute on the tag, or nothing.
Result<std::optional<std::string>, DocumentError> story_id_attribute(const xml::NsReader& reader,
                                                                    const xml::Event& tag,
                                                                    const StoryIdElement& element) {
  xml::Attributes attributes(tag);
  for (;;) {
    auto next = attributes.next();
    if (!next) return Err(xml_failure(next.error()));
    if (!*next) return std::optional<std::string>();
    const xml::ResolvedName name = reader.resolve_attribute((*next)->name);
    const bool namespace_matches = element.attribute_namespace.empty() ? !name.ns.is_bound()
                                                                        : name.ns.is(element.attribute_namespace);
    if (!namespace_matches || name.local != element.attribute) continue;
    auto value = xml::unescape((*next)->value);
    if (!value) return Err(xml_failure(value.error()));
    return std::optional<std::string>(std::move(*value));
  }
}

// Records the relationship ids the story part's content names, with the scan the save
// uses to find the ids a story needs. A part stands alone, so nothing is inherited. A
// part the scan cannot read (an attribute error the id scan never reaches) records
// nothing rather than failing the open; its content then guards no relationship.
void record_referenced_relationship_ids(IdentifierInventory& inventory, std::string_view name,
                                        std::string_view bytes) {
  auto ids = collect_story_relationship_ids(bytes, {});
  if (!ids || ids->empty()) return;
  NameSet& slot = inventory.referenced_relationship_ids[ascii_lowercase(name)];
  for (std::string& id : *ids) slot.insert(std::move(id));
}

// The scan of one story part; failures carry the bare inner message.
Result<void, DocumentError> scan_story_part(IdentifierInventory& inventory, std::string_view bytes,
                                            const StoryIdKinds& kinds) {
  IdSetU32 part_drawing_ids;
  xml::NsReader reader(bytes);
  for (;;) {
    auto event = reader.next();
    if (!event) return Err(xml_failure(event.error()));
    if (event->is_eof()) break;
    if (!event->is_tag()) continue;
    const xml::ResolvedName name = reader.resolve_element(event->name);
    for (const StoryIdElement& element : kStoryIdElements) {
      if (!kinds[static_cast<size_t>(element.kind)] || name.local != element.element ||
          !name.ns.is(element.element_namespace))
        continue;
      TAVRO_ASSIGN_OR_RETURN(const std::optional<std::string> value, story_id_attribute(reader, *event, element));
      if (!value) break;
      switch (element.kind) {
        case StoryIdKind::Bookmark:
          TAVRO_TRY(record_story_id<int32_t>(inventory.bookmark_ids, element.kind, *value));
          break;
        case StoryIdKind::Comment:
          TAVRO_TRY(record_story_id<int32_t>(inventory.comment_ids, element.kind, *value));
          break;
        case StoryIdKind::Drawing:
          TAVRO_TRY(record_story_id<uint32_t>(part_drawing_ids, element.kind, *value));
          break;
        case StoryIdKind::AbstractNumbering:
          TAVRO_TRY(record_story_id<uint32_t>(inventory.abstract_numbering_ids, element.kind, *value));
          break;
        case StoryIdKind::NumberingInstance:
          TAVRO_TRY(record_story_id<uint32_t>(inventory.numbering_instance_ids, element.kind, *value));
          break;
      }
      break;
    }
  }
  // The same drawing id in two parts is allowed: only a part's own ids must differ.
  inventory.drawing_ids.insert(part_drawing_ids.begin(), part_drawing_ids.end());
  return Ok{};
}

}  // namespace

bool relationship_id_is_referenced(const IdentifierInventory& inventory, std::string_view source,
                                   std::string_view id) {
  if (inventory.referenced_relationship_ids.empty()) return false;
  const auto found = inventory.referenced_relationship_ids.find(ascii_lowercase(source));
  if (found == inventory.referenced_relationship_ids.end()) return false;
  return found->second.contains(std::string(id));
}

DocumentError duplicate_relationship_id_error(std::string_view id, std::string_view owner) {
  return DocumentError::other(str_cat({"duplicate relationship id ", id, " in owner ", owner}));
}

Result<void, DocumentError> register_owner_relationships(IdentifierInventory& inventory, std::string_view owner,
                                                         const std::vector<opc::Relationship>& relationships) {
  if (relationships.empty()) return Ok{};
  NameSet& ids = inventory.relationship_ids[ascii_lowercase(owner)];
  for (const opc::Relationship& r : relationships) {
    if (!ids.insert(r.id).second) return Err(duplicate_relationship_id_error(r.id, owner));
    if (is_internal_relationship(r))
      inventory.taken_part_names.insert(ascii_lowercase(opc::resolve_relationship_target(owner, r.target)));
  }
  return Ok{};
}

Result<IdentifierInventory, DocumentError> build_story_identifier_inventory(const opc::Package& package) {
  IdentifierInventory inventory;
  for (const auto& entry : package.parts) inventory.taken_part_names.insert(ascii_lowercase(entry.first));
  for (const auto& entry : package.content_types.defaults)
    inventory.default_extensions.insert(ascii_lowercase(entry.first));
  for (const auto& entry : package.content_types.overrides)
    inventory.override_part_names.insert(ascii_lowercase(entry.first));
  for (const auto& entry : package.relationships_by_part)
    inventory.taken_part_names.insert(ascii_lowercase(entry.first));
  inventory.taken_part_names.insert(inventory.override_part_names.begin(), inventory.override_part_names.end());

  TAVRO_TRY(register_owner_relationships(inventory, kPackageSource, package.package_relationships.relationships));
  for (const auto& [source, set] : package.relationships_by_part)
    TAVRO_TRY(register_owner_relationships(inventory, source, set.relationships));

  const std::unordered_map<std::string, StoryIdKinds> story_kinds = collect_story_kinds(package);
  for (const auto& [name, bytes] : package.parts) {
    const auto kinds = story_kinds.find(ascii_lowercase(name));
    if (kinds == story_kinds.end()) continue;
    if (!xml_reads_to_end(bytes)) continue;
    auto scanned = scan_story_part(inventory, bytes, kinds->second);
    if (!scanned)
      return Err(DocumentError::other(
          str_cat({"cannot scan identifiers in XML part ", name, ": ", error_text(scanned.error())})));
    record_referenced_relationship_ids(inventory, name, bytes);
  }

  inventory.relationship_ids_as_read = inventory.relationship_ids;
  inventory.bookmark_ids_as_read = inventory.bookmark_ids;
  inventory.comment_ids_as_read = inventory.comment_ids;
  inventory.drawing_ids_as_read = inventory.drawing_ids;
  inventory.abstract_numbering_ids_as_read = inventory.abstract_numbering_ids;
  inventory.numbering_instance_ids_as_read = inventory.numbering_instance_ids;
  inventory.recorded_part_names = inventory.taken_part_names;
  return inventory;
}

}  // namespace tavro::document

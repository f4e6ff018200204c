// Tested by tests/cpp/document/save/media_parts_test.cpp.
//
// The parts that count are found through the relationship ids their XML references:
// the main part as it will be written (the body serialized afresh) and the stories
// that editing authored, as now stored. Numbers continue above every name of the
// "image" family already taken in /word/media, so a new name never takes one that a
// part of the package, or a name recorded earlier, holds.
#include "document/save/media_parts.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ascii.h"
#include "core/shared_bytes.h"
#include "document/ids/part_names.h"
#include "document/ids/relationship_types.h"
#include "document/integrity/embedded_inventory.h"
#include "document/save/story_relationship_rewrite.h"
#include "document/scan/story_identifiers.h"
#include "opc/numbered_part_name.h"
#include "opc/package.h"
#include "oxml/body/document_part_writer.h"

namespace tavro::document {
namespace {

struct ReferencingPart {
  std::string name;
  std::vector<std::string> referenced_ids;
};

bool is_internal_image(const opc::Relationship& r) {
  return r.rel_type == kImageRelationshipType && is_internal_relationship(r);
}

// The extension of a new name: the text after the last '.' of the file name (empty
// when it ends with '.'), "bin" when the file name has none.
std::string media_extension(std::string_view name) {
  const size_t slash = name.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const size_t dot = file.rfind('.');
  return dot == std::string_view::npos ? std::string("bin") : std::string(file.substr(dot + 1));
}

// `name` relative to the directory of `source` when it lies below it, else as is.
std::string target_from(std::string_view source, const std::string& name) {
  const size_t slash = source.rfind('/');
  const std::string_view directory = slash == std::string_view::npos ? std::string_view("/") : source.substr(0, slash + 1);
  return name.starts_with(directory) ? name.substr(directory.size()) : name;
}

// Whether any part has an internal image relationship whose target the package did not
// have when read: only such a target can need a media name, so without one the body
// need not be serialized to learn what it references.
bool has_unrecorded_image_target(const WordDocument& document) {
  const NameSet& recorded = document.identifier_inventory.recorded_part_names;
  for (const auto& [source, set] : document.package.relationships_by_part)
    for (const opc::Relationship& r : set.relationships)
      if (is_internal_image(r) &&
          recorded.count(ascii_lowercase(opc::resolve_relationship_target(source, r.target))) == 0)
        return true;
  return false;
}

Result<std::vector<ReferencingPart>, DocumentError> referencing_parts(const WordDocument& document) {
  std::vector<ReferencingPart> parts;
  auto main_xml = oxml::write_document_part(*document.body);
  if (!main_xml) return Err(DocumentError(std::move(main_xml).error()));
  TAVRO_ASSIGN_OR_RETURN(std::vector<std::string> main_ids, collect_story_relationship_ids(*main_xml, {}));
  parts.push_back({document.main_part_name, std::move(main_ids)});
  const IdentifierInventory& inventory = document.identifier_inventory;
  for (const std::string& story : collect_story_part_names(document)) {
    if (inventory.authored_stories.count(story) == 0 &&
        inventory.authored_relationship_ids.count(ascii_lowercase(story)) == 0)
      continue;
    std::vector<std::string> ids;
    if (const std::optional<std::string_view> bytes = opc::part_data(document.package, story)) {
      TAVRO_ASSIGN_OR_RETURN(ids, collect_story_relationship_ids(*bytes, {}));
    }
    parts.push_back({story, std::move(ids)});
  }
  return parts;
}

}  // namespace

Result<void, DocumentError> assign_media_part_names(WordDocument& document) {
  if (!has_unrecorded_image_target(document)) return {};
  TAVRO_ASSIGN_OR_RETURN(const std::vector<ReferencingPart> parts, referencing_parts(document));
  const NameSet& recorded = document.identifier_inventory.recorded_part_names;

  std::vector<std::string> targets;
  for (const ReferencingPart& part : parts) {
    const opc::RelationshipSet* set = opc::part_relationships(document.package, part.name);
    if (set == nullptr) continue;
    for (const std::string& id : part.referenced_ids) {
      const auto r = std::find_if(set->relationships.begin(), set->relationships.end(),
                                  [&](const opc::Relationship& x) { return x.id == id; });
      if (r == set->relationships.end() || !is_internal_image(*r)) continue;
      std::string target = opc::resolve_relationship_target(part.name, r->target);
      if (recorded.count(ascii_lowercase(target)) != 0) continue;
      if (std::find(targets.begin(), targets.end(), target) == targets.end()) targets.push_back(std::move(target));
    }
  }
  if (targets.empty()) return {};

  NameSet taken = recorded;
  for (const auto& [name, bytes] : document.package.parts)
    if (std::find(targets.begin(), targets.end(), name) == targets.end()) taken.insert(ascii_lowercase(name));
  std::vector<std::pair<std::string, std::string>> media_map;  // old name -> new name
  for (const std::string& target : targets) {
    const std::string extension = media_extension(target);
    opc::NumberedPartNameAllocator family = build_part_name_family(taken, "/word/media", "image");
    std::string candidate;
    do {
      candidate = opc::allocate_numbered_part_name(family, extension);
    } while (!taken.insert(ascii_lowercase(candidate)).second);
    media_map.emplace_back(target, std::move(candidate));
  }

  for (const ReferencingPart& part : parts) {
    opc::RelationshipSet* set = opc::part_relationships_mut(document.package, part.name);
    if (set == nullptr) continue;
    for (opc::Relationship& r : set->relationships) {
      if (!is_internal_image(r)) continue;
      const std::string resolved = opc::resolve_relationship_target(part.name, r.target);
      const auto moved = std::find_if(media_map.begin(), media_map.end(),
                                      [&](const auto& entry) { return entry.first == resolved; });
      if (moved != media_map.end()) r.target = target_from(part.name, moved->second);
    }
  }

  struct MovedPart {
    std::string name;
    SharedBytes bytes;
    std::optional<std::string> content_type;
  };
  std::vector<MovedPart> moves;
  for (const auto& [old_name, new_name] : media_map) {
    if (old_name == new_name) continue;
    std::optional<SharedBytes> bytes = opc::remove_part(document.package, old_name);
    if (!bytes) continue;
    moves.push_back({new_name, std::move(*bytes), opc::remove_override_content_type(document.package.content_types, old_name)});
  }
  // Overrides are set only after every old one is gone, so that parts which exchange
  // names each keep the override they had.
  for (MovedPart& move : moves) {
    if (move.content_type)
      opc::set_override_content_type(document.package.content_types, move.name, std::move(*move.content_type));
    opc::put_part(document.package, move.name, std::move(move.bytes));
  }
  return {};
}

}  // namespace tavro::document

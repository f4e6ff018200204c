// Tested by tests/cpp/document/save/story_ids_test.cpp.
//
// Two passes over the stories. The first finds, in every story with authored
// relationships, the wp:docPr ids of the pictures those relationships show and takes
// them out of the drawing-id set, so that the second pass, which hands out new drawing
// ids one above the largest in use, never counts an id that is about to be replaced.
// The second pass renumbers relationships, rewrites the XML and stores it.
#include "document/save/story_ids.h"

#include "document/ids/drawing_id_renumbering.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

#include "core/ascii.h"
#include "core/str_cat.h"
#include "document/ids/relationship_types.h"
#include "document/save/story_relationship_rewrite.h"
#include "document/scan/story_identifiers.h"
#include "opc/package.h"

namespace tavro::document {
namespace {

DocumentError story_part_missing(std::string_view name) {
  return DocumentError::other(str_cat({"story part ", name, " is missing"}));
}

// The map is keyed by the ASCII-lowercased part name, so the part name is lowercased before the
// lookup. The pointer refers into the map itself; null means the part has no entry.
const NameSet* owner_ids(const OwnerIdMap& map, std::string_view part) {
  const auto it = map.find(ascii_lowercase(part));
  return it == map.end() ? nullptr : &it->second;
}

// The authored set of a story: a copy, empty when there is no entry.
NameSet authored_set_of(const WordDocument& document, std::string_view part) {
  const NameSet* ids = owner_ids(document.identifier_inventory.authored_relationship_ids, part);
  return ids == nullptr ? NameSet() : *ids;
}

// Returns a copy, so a caller can still see the old ids after the package's own set has been
// changed; a part without relationships gives an empty list.
std::vector<opc::Relationship> story_relationship_list(const opc::Package& package, std::string_view part) {
  const opc::RelationshipSet* set = opc::part_relationships(package, part);
  return set == nullptr ? std::vector<opc::Relationship>() : set->relationships;
}

bool names_relationship(const std::vector<opc::Relationship>& list, std::string_view id) {
  return std::any_of(list.begin(), list.end(), [&](const opc::Relationship& r) { return r.id == id; });
}

// The relationships whose ids are in `slots` put into ascending id order among the
// positions they hold; the others stay where they are.
void sort_relationship_slots(std::vector<opc::Relationship>& list, const NameSet& slots) {
  // For ids rId9, rId2, rId7 with rId9 and rId7 in `slots`, positions 0 and 2 are collected, the
  // two entries are sorted, and the list becomes rId7, rId2, rId9.
  std::vector<size_t> positions;
  std::vector<opc::Relationship> moved;
  for (size_t i = 0; i < list.size(); ++i) {
    if (slots.count(list[i].id) == 0) continue;
    positions.push_back(i);
    moved.push_back(list[i]);
  }
  sort_relationships_by_id_number(moved);
  for (size_t i = 0; i < positions.size(); ++i) list[positions[i]] = std::move(moved[i]);
}

// The renumbering works on an ordered copy of the ids, which is merged back afterwards so that
// later stories see the ids given out here. The merge only adds: ids that were replaced stay in
// `drawing_ids`.
Result<std::string, DocumentError> reallocate_story_drawing_ids(std::string_view xml, IdSetU32& drawing_ids) {
  std::set<uint32_t> ordered(drawing_ids.begin(), drawing_ids.end());
  auto out = renumber_drawing_ids_in_xml(xml, ordered);
  drawing_ids.insert(ordered.begin(), ordered.end());
  return out;
}

}  // namespace

Result<void, DocumentError> renumber_authored_story_ids(WordDocument& document, const std::vector<std::string>& stories,
                                                       IdSetU32& drawing_ids) {
  IdentifierInventory& inventory = document.identifier_inventory;
  std::map<std::string, std::vector<DrawingIdOccurrence>> pending_drawing_edits;

  for (const std::string& name : stories) {
    // Wholly authored stories need no search for pictures, because the second pass reassigns all
    // their drawing ids.
    if (inventory.authored_stories.count(name) != 0) continue;
    const NameSet authored = authored_set_of(document, name);
    if (authored.empty()) continue;
    const std::optional<std::string_view> bytes = opc::part_data(document.package, name);
    if (!bytes) return Err(story_part_missing(name));
    // Only image relationships that editing added count, so pictures that came with the story keep
    // their drawing ids.
    std::unordered_set<std::string> image_ids;
    for (const opc::Relationship& r : story_relationship_list(document.package, name))
      if (r.rel_type == kImageRelationshipType && authored.count(r.id) != 0) image_ids.insert(r.id);
    TAVRO_ASSIGN_OR_RETURN(std::vector<DrawingIdOccurrence> found,
                           collect_story_drawing_occurrences(*bytes, {}, image_ids));
    // With ids 1, 2 and 9 in use and 9 on an authored picture, removing 9 leaves 2 as the largest,
    // so the next new id is 3 and not 10.
    for (const DrawingIdOccurrence& o : found) drawing_ids.erase(o.id);
    pending_drawing_edits[name] = std::move(found);
  }

  // `drawing_ids` carries over from one story to the next, while relationship ids are worked out
  // afresh for each story, since they need to be unique only within one part.
  for (const std::string& name : stories) {
    const bool authored_story = inventory.authored_stories.count(name) != 0;
    const NameSet authored = authored_set_of(document, name);
    if (!authored_story && authored.empty()) continue;
    const std::optional<std::string_view> bytes = opc::part_data(document.package, name);
    if (!bytes) return Err(story_part_missing(name));
    std::string xml(*bytes);

    TAVRO_ASSIGN_OR_RETURN(const std::vector<std::string> referenced, collect_story_relationship_ids(xml, {}));
    const NameSet* reserved_ids = owner_ids(inventory.relationship_ids_as_read, name);
    const NameSet reserved = reserved_ids == nullptr ? NameSet() : *reserved_ids;
    const std::vector<opc::Relationship> snapshot = story_relationship_list(document.package, name);

    // An id is renamed only if the XML refers to it and a relationship has it. A reference without
    // a relationship stays as it is, and so does a relationship nothing refers to. New numbers
    // follow the order of `referenced`.
    std::vector<std::string> rename;
    for (const std::string& id : referenced)
      if (names_relationship(snapshot, id) &&
          (authored.count(id) != 0 || (authored_story && reserved.count(id) == 0)))
        rename.push_back(id);
    // Ids the part had when read stay taken even if their relationship is gone. An id about to be
    // renamed is left out unless it was read, so it can be given out again.
    NameSet taken = reserved;
    for (const opc::Relationship& r : snapshot)
      if (std::find(rename.begin(), rename.end(), r.id) == rename.end()) taken.insert(r.id);

    RelationshipIdMap map;
    if (!rename.empty()) {
      // Asked for only when something is renamed, so an exhausted id range cannot fail a story
      // that needs no new id.
      TAVRO_ASSIGN_OR_RETURN(uint32_t counter, first_new_relationship_id_counter(reserved));
      for (const std::string& id : rename) {
        TAVRO_ASSIGN_OR_RETURN(std::string fresh, allocate_relationship_id(taken, counter));
        map.emplace(id, std::move(fresh));
      }
    }

    if (opc::RelationshipSet* set = opc::part_relationships_mut(document.package, name)) {
      // Each relationship is looked up once by its old id, so a new id that equals another entry's
      // old id is not mapped a second time.
      for (opc::Relationship& r : set->relationships)
        if (const auto it = map.find(r.id); it != map.end()) r.id = it->second;
      // The ids are already the new ones here. A wholly authored story sorts every relationship it
      // did not have when read, including unreferenced ones that kept their ids; another story
      // sorts only the renamed ones.
      NameSet slots;
      if (authored_story) {
        for (const opc::Relationship& r : set->relationships)
          if (reserved.count(r.id) == 0) slots.insert(r.id);
      } else {
        for (const auto& [old_id, new_id] : map) slots.insert(new_id);
      }
      if (!slots.empty()) sort_relationship_slots(set->relationships, slots);
    }

    if (!authored_story) {
      // The occurrences were collected from the stored bytes, which `xml` still equals at this
      // point, so they are applied before the relationship rewrite changes the text. Erasing the
      // entry keeps a story listed twice from having them applied again.
      const auto edits = pending_drawing_edits.find(name);
      if (edits != pending_drawing_edits.end()) {
        TAVRO_ASSIGN_OR_RETURN(xml, reassign_drawing_id_values(xml, edits->second, drawing_ids));
        pending_drawing_edits.erase(edits);
      }
    }

    TAVRO_ASSIGN_OR_RETURN(xml, rewrite_story_relationship_attributes(xml, map, {}));

    // The inventory must follow the renames, or its authored ids would no longer name the
    // relationships they stand for. A separate set is filled so that old and new ids that overlap
    // do not mix.
    if (const auto entry = inventory.authored_relationship_ids.find(ascii_lowercase(name));
        entry != inventory.authored_relationship_ids.end()) {
      NameSet mapped;
      for (const std::string& id : entry->second) {
        const auto it = map.find(id);
        mapped.insert(it == map.end() ? id : it->second);
      }
      entry->second = std::move(mapped);
    }

    if (authored_story) {
      TAVRO_ASSIGN_OR_RETURN(xml, reallocate_story_drawing_ids(xml, drawing_ids));
    }
    opc::put_part(document.package, name, std::move(xml));
  }
  return {};
}

}  // namespace tavro::document

// The textual side of relationship renumbering in story parts: relationship attributes
// rewritten inside serialized or stored story XML, the locator of one attribute's value
// inside a start tag, the pickers of the main part's relationships by category, the
// "rId{n}" and pending-id allocators of a save, and the list of story parts.
// Tested by tests/cpp/document/save/story_relationship_rewrite_test.cpp.
//
// Offsets are byte offsets into the XML given; a rewrite changes only the bytes of the
// values it replaces. Nothing here keeps state between calls.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string xml,
//                          rewrite_story_relationship_attributes(header, {{"rId3", "rId7"}}, {}));
//   uint32_t counter = 4;
//   TAVRO_ASSIGN_OR_RETURN(std::string id, allocate_relationship_id(taken, counter));  // "rId4"
#ifndef TAVRO_DOCUMENT_SAVE_STORY_RELATIONSHIP_REWRITE_H_
#define TAVRO_DOCUMENT_SAVE_STORY_RELATIONSHIP_REWRITE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/ids/id_allocation.h"
#include "document/ids/identifier_inventory.h"
#include "document/merge/namespace_scope.h"
#include "document/model/word_document.h"
#include "document/save/story_relationships.h"
#include "document/scan/story_identifiers.h"
#include "opc/relationship_set.h"

namespace tavro::document {

// One byte range of an XML text and the text that replaces it.
struct ValueReplacement {
  size_t start = 0;
  size_t end = 0;
  std::string value;
};

// `source` with each range replaced by its text; the ranges, which must not overlap,
// are applied sorted by start from the last to the first, so offsets into `source`
// stay valid throughout.
std::string apply_value_replacements(std::string_view source, std::vector<ValueReplacement> replacements);

// `xml` with the wp:docPr id value of each occurrence replaced, in order, by a new id
// from allocate_pending_id (floor 1, kind "drawing") on `drawing_ids`.
// Errors: those of allocate_pending_id.
[[nodiscard]] Result<std::string, DocumentError> reassign_drawing_id_values(
    std::string_view xml, const std::vector<DrawingIdOccurrence>& occurrences, IdSetU32& drawing_ids);

// `xml` with the value of every relationship attribute (local name id, link or embed)
// whose unescaped value is a key of `map` replaced by the mapped id, as stored. A
// relationship attribute is one whose prefix the XML binds to the relationships
// namespace, or, where the XML declares that prefix nowhere in scope, `inherited`
// does: the innermost declaration wins. An empty map returns the bytes unchanged
// without reading them.
// Errors (Other): "invalid story XML: {}"; "invalid story relationship id: {}" for
// any attribute value that cannot be unescaped; "story relationship attribute source
// was not found" (an internal check: the reader's value always lies in `xml`).
[[nodiscard]] Result<std::string, DocumentError> rewrite_story_relationship_attributes(
    std::string_view xml, const RelationshipIdMap& map, const NamespaceScope& inherited);

// "rId{counter}" for the first counter value whose id `taken` does not hold yet; the
// id is added to `taken` and the counter left one past it (it stays at 4294967295).
// Error: Other "relationship id range is exhausted" when the counter reaches
// 4294967295 on a taken id.
[[nodiscard]] Result<std::string, DocumentError> allocate_relationship_id(NameSet& taken, uint32_t& counter);

// The first counter of new "rId{n}" ids for a part whose kept ids are `reserved`: one
// past their largest relationship-id number, 0 when none has a number.
// Error: Other "relationship id range is exhausted" when the largest is 4294967295.
[[nodiscard]] Result<uint32_t, DocumentError> first_new_relationship_id_counter(const NameSet& reserved);

// Sorts stably by relationship-id number, ids without a number last.
void sort_relationships_by_id_number(std::vector<opc::Relationship>& relationships);

using RelationshipIterator = std::vector<opc::Relationship>::const_iterator;

// A relationship of the main part to a part the save models itself.
struct ModelledPartRelationship {
  uint8_t rank = 0;                  // the MainPartRelationshipKind code; sorts first
  std::string target;                // as written
  std::string id;
  bool styles_or_settings = false;   // rank 0 or 1
  friend auto operator<=>(const ModelledPartRelationship&, const ModelledPartRelationship&) = default;
};

// The next relationship from `it` on (advancing `it` past it) whose id is in
// `modelled` but not in `as_read`, whose target mode is absent or "Internal" and whose
// type is one of the six modelled types. Sorting the results orders them by rank,
// then target, then id.
std::optional<ModelledPartRelationship> next_modelled_part_relationship(RelationshipIterator& it,
                                                                        RelationshipIterator end,
                                                                        const NameSet& as_read,
                                                                        const NameSet& modelled);

// A relationship that nothing renumbers by reference.
struct UnreferencedRelationship {
  bool external = false;    // sorts first: internal before external
  std::string rel_type;
  std::string key;          // internal: the lower-cased resolved target; else the target
  std::string target_mode;  // empty when absent
  std::string id;
  friend auto operator<=>(const UnreferencedRelationship&, const UnreferencedRelationship&) = default;
};

// The next relationship from `it` on (advancing `it` past it) whose id is in none of
// `as_read`, `listed`, `modelled` and `retained`. Sorting the results orders them as
// the save numbers them.
std::optional<UnreferencedRelationship> next_unreferenced_relationship(
    RelationshipIterator& it, RelationshipIterator end, const NameSet& as_read, const std::vector<std::string>& listed,
    const NameSet& modelled, const std::vector<std::string>& retained, std::string_view source);

// The story parts of the document, without repeats: the header and footer parts of
// every section in document order, then the footnotes, endnotes and comments parts the
// main part relates to internally and the package holds, in relationship order.
std::vector<std::string> collect_story_part_names(const WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_STORY_RELATIONSHIP_REWRITE_H_

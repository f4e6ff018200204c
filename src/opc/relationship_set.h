// Relationships: the records that tie a source (the package or a part) to targets,
// the allocation of "rId{n}" ids, and the resolution of targets and of relationship
// part names. Reading and writing relationship parts is in opc/relationships_xml.h.
// Tested by tests/cpp/opc/relationship_set_test.cpp.
//
//   RelationshipSet set;                       // next_id 1
//   add_relationship(set, kStylesType, "styles.xml");   // "rId1"
//   resolve_relationship_target("/word/document.xml", "../x.xml") == "/x.xml"
#ifndef TAVRO_OPC_RELATIONSHIP_SET_H_
#define TAVRO_OPC_RELATIONSHIP_SET_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "opc/opc_error.h"

namespace tavro::opc {

struct Relationship {
  std::string id;                          // the Id attribute, decoded
  std::string rel_type;                    // the Type attribute
  std::string target;                      // the Target attribute as written: never resolved
  std::optional<std::string> target_mode;  // TargetMode with any value; absent means internal
  friend bool operator==(const Relationship&, const Relationship&) = default;
};

struct RelationshipSet {
  std::vector<Relationship> relationships;  // document order; new ones appended
  uint32_t next_id = 1;                     // add_relationship forms "rId{next_id}" first
  // Compares next_id too; package equality uses relationship_lists_equal instead.
  friend bool operator==(const RelationshipSet&, const RelationshipSet&) = default;
};

// The number n of an id "rId" + optional "+" + decimal digits fitting in 32 bits
// (leading zeros allowed, "rId" case-sensitive); nothing for any other id.
std::optional<uint32_t> relationship_id_number(std::string_view id);

// Raises `running_max` to the id's number when the id has one and it is larger.
void raise_relationship_counter_from_id(std::string_view id, uint32_t& running_max);

// The next_id a reader gives a set whose largest numbered id is `running_max`:
// one more, or 1 when that is the largest 32-bit value.
uint32_t next_id_after(uint32_t running_max);

// Fails with InvalidRelationship when two relationships share an id (exact bytes).
// Linear in the list.
[[nodiscard]] Result<void, OpcError> validate_relationship_ids(const std::vector<Relationship>& list);

// Appends a relationship with a fresh id and no target mode and returns the id:
// "rId{c}" for the first c from next_id on that no relationship holds (c wraps from
// the largest 32-bit value to 1), then "rIdGenerated{n}" should all be taken.
// Linear in the set.
std::string add_relationship(RelationshipSet& set, std::string_view rel_type, std::string_view target);

// Removes every relationship with `id`, appends the new one (no target mode) and
// moves next_id past the id's number when it has one.
void replace_relationship_with_id(RelationshipSet& set, std::string_view id, std::string_view rel_type,
                                  std::string_view target);

// Same length and equal element by element in order.
bool relationship_lists_equal(const std::vector<Relationship>& a, const std::vector<Relationship>& b);

// The absolute, normalised part name that `target` designates from `source`: an
// absolute target is normalised alone, a relative one after the source's directory.
// Taken as text: no percent-decoding, fragments and queries stay part of the name.
std::string resolve_relationship_target(std::string_view source, std::string_view target);

// The source part of a relationship part: ".rels" dropped (any case), the last
// "_rels/" (any case) cut out, a "/" put in front when missing. Keeps the input's case.
//   source_part_of_relationships_part("word/_rels/document.xml.rels") == "/word/document.xml"
std::string source_part_of_relationships_part(std::string_view name);

// The archive name of the relationship part of `source`, without a leading "/":
// "word/_rels/document.xml.rels" for "/word/document.xml", "_rels/.rels" for "/".
std::string relationships_part_archive_name(std::string_view source);

}  // namespace tavro::opc

#endif  // TAVRO_OPC_RELATIONSHIP_SET_H_

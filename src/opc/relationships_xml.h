// Reading and writing relationship parts (_rels/.rels and the parts' own .rels).
// Tested by tests/cpp/opc/relationships_xml_test.cpp.
//
// The reader takes every Relationship element of the relationships namespace
// wherever it stands (the root's name plays no part) and skips its children; the
// writer emits one fixed layout: declaration, Relationships root with its xmlns,
// one indented empty Relationship tag per record, no final line break. Both are
// linear in their input.
#ifndef TAVRO_OPC_RELATIONSHIPS_XML_H_
#define TAVRO_OPC_RELATIONSHIPS_XML_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "opc/opc_error.h"
#include "opc/relationship_set.h"
#include "xml/event.h"

namespace tavro::opc {

inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// Fails with Xml (input the XML reader rejects, a value that does not decode),
// XmlAttr (a repeated or malformed attribute on a Relationship) and
// InvalidRelationship (Id, Type or Target missing; an Id repeated). next_id is one
// past the largest "rId{n}" read, or 1.
[[nodiscard]] Result<RelationshipSet, OpcError> read_relationships_xml(std::string_view bytes);

// The attribute step for one Relationship Start or Empty tag: XmlAttr for a repeated
// or malformed attribute, Xml for a value that does not decode, InvalidRelationship
// when Id, Type or Target is missing. Attributes other than exactly Id, Type, Target
// and TargetMode (r:Id included) are ignored.
[[nodiscard]] Result<Relationship, OpcError> read_relationship_attributes(const xml::Event& tag);

// Fails with InvalidRelationship, writing nothing, when two relationships share an id.
[[nodiscard]] Result<std::string, OpcError> write_relationships_xml(const RelationshipSet& set);

}  // namespace tavro::opc

#endif  // TAVRO_OPC_RELATIONSHIPS_XML_H_

// Package: the in-memory OPC package, with its parts, content types and
// relationships, and the lookups every component uses to reach them.
// Tested by tests/cpp/opc/package_test.cpp.
//
// Every lookup by part name compares part_name_key (normalised, ASCII lower-cased);
// among several stored names with the same key the byte-wise smallest wins. A new
// name is stored exactly as passed; a replaced entry keeps its stored name. Lookups
// scan the map (linear in the number of parts), comparing in place with each stored
// name in normal form and making a key only for the others.
// Maps are sorted byte-wise, so iteration order never depends on a hash seed.
//   put_part(pkg, "/word/document.xml", bytes);
//   part_data(pkg, "/WORD/Document.xml")  // the bytes above
#ifndef TAVRO_OPC_PACKAGE_H_
#define TAVRO_OPC_PACKAGE_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/shared_bytes.h"
#include "opc/content_types.h"
#include "opc/relationship_set.h"

namespace tavro::opc {

// Part name -> bytes. Holds neither [Content_Types].xml nor relationship parts. The
// bytes are shared between copies of a package: copying one copies no part.
using PartMap = std::map<std::string, SharedBytes, std::less<>>;
// Source part name -> its relationships.
using PartRelationshipsMap = std::map<std::string, RelationshipSet, std::less<>>;

// The exact bytes of [Content_Types].xml as read, shared with the buffer they were
// inflated into, and a record of the maps parsed from them. The writer only asks
// whether the maps are still those, so the record is one buffer holding each key and
// value behind its length, the defaults then the overrides, each map behind its size:
// a copy of the maps cost an allocation per node, key and value (about 40 an open).
// Two records are equal exactly when their maps are.
struct ContentTypesAsRead {
  ContentTypesAsRead(SharedBytes bytes, const ContentTypes& types);
  // Whether both maps of `types` hold exactly the keys and values as read. Linear in
  // the record.
  bool maps_are(const ContentTypes& types) const;

  SharedBytes bytes;
  std::string maps;  // the record of the maps, as made by the constructor
  friend bool operator==(const ContentTypesAsRead&, const ContentTypesAsRead&) = default;
};

struct Package {
  ContentTypes content_types;                              // current defaults and overrides
  RelationshipSet package_relationships;                   // _rels/.rels; next_id 1 when new
  PartRelationshipsMap relationships_by_part;              // keyed by source part name
  PartMap parts;                                           // absolute names -> bytes
  std::optional<ContentTypesAsRead> content_types_as_read;  // set once by the reader
  // Field-by-field equality, next_id and the bytes as read included; for content
  // equality use package_content_equals.
  friend bool operator==(const Package&, const Package&) = default;
};

struct PartEntry {
  std::string_view name;   // the stored name
  std::string_view bytes;  // views into the package: valid until the entry changes
};

struct PartRelationshipsEntry {
  std::string_view source;  // the stored source name
  const RelationshipSet* set;
};

// The entry whose stored name has the key of `name`, if any.
std::optional<PartEntry> find_part_entry(const PartMap& parts, std::string_view name);
std::optional<std::string_view> part_data(const Package& package, std::string_view name);

// The bytes of the entry found by key, shared with it: no copy of the bytes is made,
// and they stay valid whatever later happens to the entry.
std::optional<SharedBytes> shared_part_data(const Package& package, std::string_view name);

// Replaces the bytes of the entry found by key (its stored name stays), or adds the
// bytes under `name` exactly as passed. A std::string passed by move is not copied.
void put_part(Package& package, std::string_view name, SharedBytes bytes);

// Removes the entry found by key and returns its bytes. Leaves relationships and
// content types alone: callers deleting a part remove those themselves.
std::optional<SharedBytes> remove_part(Package& package, std::string_view name);

std::optional<PartRelationshipsEntry> find_part_relationships_entry(const PartRelationshipsMap& map,
                                                                    std::string_view source);
// Null when the part has no relationship set. Pointers stay valid until the map changes.
const RelationshipSet* part_relationships(const Package& package, std::string_view source);
RelationshipSet* part_relationships_mut(Package& package, std::string_view source);
// The set found by key, or a new empty one (next_id 0) under `source` as passed.
RelationshipSet& part_relationships_or_insert(Package& package, std::string_view source);
std::optional<RelationshipSet> remove_part_relationships(Package& package, std::string_view source);

// True when parts (exact names and bytes), content types, package relationships and
// part relationships (exact source names, lists in order) are equal. The next_id
// counters and the content types as read are not compared.
bool package_content_equals(const Package& a, const Package& b);

}  // namespace tavro::opc

#endif  // TAVRO_OPC_PACKAGE_H_

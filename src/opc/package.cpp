// Tested by tests/cpp/opc/package_test.cpp.
#include "opc/package.h"

#include <cassert>
#include <cstring>

#include "core/ascii.h"
#include "opc/part_name.h"

namespace tavro::opc {

namespace {

// Whether `name` is already its own normalised form: "/", or "/" then segments none of
// which is empty, "." or "..". Its key is then its lower-cased self.
bool is_normalised(std::string_view name) {
  if (name.empty() || name[0] != '/') return false;
  if (name.size() == 1) return true;
  size_t start = 1;
  for (;;) {
    const size_t slash = name.find('/', start);
    const std::string_view segment = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// Whether the key of the stored name `stored` is `key`. A stored name equal to the key
// but for letter case has the key's slashes and dots, so it is normalised too; any other
// stored name in normal form has another key, and only the rest need one made.
bool has_key(std::string_view stored, std::string_view key, std::string& scratch) {
  if (stored.size() == key.size()) {
    size_t i = 0;
    while (i < stored.size() && ascii_lower(stored[i]) == key[i]) ++i;
    if (i == stored.size()) return true;
  }
  if (is_normalised(stored)) return false;
  assign_part_name_key(stored, scratch);
  return scratch == key;
}

// The first stored name with the key of `name`; the maps are sorted byte-wise, so the
// first match is the smallest. No index: the maps are changed directly by their owners.
template <class Map>
auto find_by_key(Map& map, std::string_view name) -> decltype(map.begin()) {
  const std::string wanted = part_name_key(name);
  std::string scratch;
  for (auto it = map.begin(); it != map.end(); ++it)
    if (has_key(it->first, wanted, scratch)) return it;
  return map.end();
}

// The record of ContentTypesAsRead: a length is its bytes in memory (the record never
// leaves the process), a map its size and then each key and value behind its length.
size_t record_size(const ContentTypeMap& map) {
  size_t size = sizeof(size_t);
  for (const auto& [key, type] : map) size += 2 * sizeof(size_t) + key.size() + type.size();
  return size;
}

char* put_length(char* out, size_t n) {
  std::memcpy(out, &n, sizeof n);
  return out + sizeof n;
}

char* put_piece(char* out, std::string_view piece) {
  out = put_length(out, piece.size());
  std::memcpy(out, piece.data(), piece.size());
  return out + piece.size();
}

char* put_record(char* out, const ContentTypeMap& map) {
  out = put_length(out, map.size());
  for (const auto& [key, type] : map) out = put_piece(put_piece(out, key), type);
  return out;
}

// Takes a length from the front of `record`; false when too few bytes are left.
bool take_length(std::string_view& record, size_t& n) {
  if (record.size() < sizeof n) return false;
  std::memcpy(&n, record.data(), sizeof n);
  record.remove_prefix(sizeof n);
  return true;
}

// Takes `piece` behind its length from the front of `record`; false when it is not there.
bool take_piece(std::string_view& record, std::string_view piece) {
  size_t n = 0;
  if (!take_length(record, n) || n != piece.size() || !record.starts_with(piece)) return false;
  record.remove_prefix(n);
  return true;
}

bool take_record(std::string_view& record, const ContentTypeMap& map) {
  size_t n = 0;
  if (!take_length(record, n) || n != map.size()) return false;
  for (const auto& [key, type] : map)
    if (!take_piece(record, key) || !take_piece(record, type)) return false;
  return true;
}

}  // namespace

ContentTypesAsRead::ContentTypesAsRead(SharedBytes bytes, const ContentTypes& types) : bytes(std::move(bytes)) {
  maps.resize(record_size(types.defaults) + record_size(types.overrides));
  [[maybe_unused]] const char* end = put_record(put_record(maps.data(), types.defaults), types.overrides);
  assert(end == maps.data() + maps.size());
}

bool ContentTypesAsRead::maps_are(const ContentTypes& types) const {
  std::string_view record = maps;
  return take_record(record, types.defaults) && take_record(record, types.overrides) && record.empty();
}

std::optional<PartEntry> find_part_entry(const PartMap& parts, std::string_view name) {
  const auto it = find_by_key(parts, name);
  if (it == parts.end()) return std::nullopt;
  return PartEntry{it->first, it->second};
}

std::optional<std::string_view> part_data(const Package& package, std::string_view name) {
  const auto it = find_by_key(package.parts, name);
  if (it == package.parts.end()) return std::nullopt;
  return std::string_view(it->second);
}

std::optional<SharedBytes> shared_part_data(const Package& package, std::string_view name) {
  const auto it = find_by_key(package.parts, name);
  if (it == package.parts.end()) return std::nullopt;
  return it->second;
}

void put_part(Package& package, std::string_view name, SharedBytes bytes) {
  const auto it = find_by_key(package.parts, name);
  if (it != package.parts.end()) {
    it->second = std::move(bytes);
  } else {
    package.parts.emplace(std::string(name), std::move(bytes));
  }
}

std::optional<SharedBytes> remove_part(Package& package, std::string_view name) {
  const auto it = find_by_key(package.parts, name);
  if (it == package.parts.end()) return std::nullopt;
  SharedBytes bytes = std::move(it->second);
  package.parts.erase(it);
  return bytes;
}

std::optional<PartRelationshipsEntry> find_part_relationships_entry(const PartRelationshipsMap& map,
                                                                    std::string_view source) {
  const auto it = find_by_key(map, source);
  if (it == map.end()) return std::nullopt;
  return PartRelationshipsEntry{it->first, &it->second};
}

const RelationshipSet* part_relationships(const Package& package, std::string_view source) {
  const auto it = find_by_key(package.relationships_by_part, source);
  return it == package.relationships_by_part.end() ? nullptr : &it->second;
}

RelationshipSet* part_relationships_mut(Package& package, std::string_view source) {
  const auto it = find_by_key(package.relationships_by_part, source);
  return it == package.relationships_by_part.end() ? nullptr : &it->second;
}

RelationshipSet& part_relationships_or_insert(Package& package, std::string_view source) {
  const auto it = find_by_key(package.relationships_by_part, source);
  if (it != package.relationships_by_part.end()) return it->second;
  RelationshipSet fresh;
  fresh.next_id = 0;
  return package.relationships_by_part.emplace(std::string(source), std::move(fresh)).first->second;
}

std::optional<RelationshipSet> remove_part_relationships(Package& package, std::string_view source) {
  const auto it = find_by_key(package.relationships_by_part, source);
  if (it == package.relationships_by_part.end()) return std::nullopt;
  RelationshipSet set = std::move(it->second);
  package.relationships_by_part.erase(it);
  return set;
}

bool package_content_equals(const Package& a, const Package& b) {
  if (a.parts != b.parts) return false;
  if (!content_type_map_equals(a.content_types.defaults, b.content_types.defaults) ||
      !content_type_map_equals(a.content_types.overrides, b.content_types.overrides))
    return false;
  if (!relationship_lists_equal(a.package_relationships.relationships, b.package_relationships.relationships))
    return false;
  if (a.relationships_by_part.size() != b.relationships_by_part.size()) return false;
  for (auto ia = a.relationships_by_part.begin(), ib = b.relationships_by_part.begin();
       ia != a.relationships_by_part.end(); ++ia, ++ib) {
    if (ia->first != ib->first || !relationship_lists_equal(ia->second.relationships, ib->second.relationships))
      return false;
  }
  return true;
}

}  // namespace tavro::opc

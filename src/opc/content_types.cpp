// Tested by tests/cpp/opc/content_types_test.cpp.
#include "opc/content_types.h"

#include <unordered_set>
#include <vector>

#include "core/ascii.h"
#include "opc/package.h"

namespace tavro::opc {

namespace {

// Matching stored keys in byte-wise order (the map is sorted that way).
std::vector<ContentTypeMap::iterator> matching_keys(ContentTypeMap& map, std::string_view key) {
  std::vector<ContentTypeMap::iterator> out;
  for (auto it = map.begin(); it != map.end(); ++it)
    if (equals_ignore_ascii_case(it->first, key)) out.push_back(it);
  return out;
}

}  // namespace

// Lowercases each key into a set, so "PNG" and "png" land on the same string and the second insert
// fails. It stops at the first such pair; an empty map passes.
Result<void, OpcError> validate_content_type_keys(const ContentTypeMap& map) {
  std::unordered_set<std::string> seen;
  seen.reserve(map.size());
  for (const auto& [key, type] : map)
    if (!seen.insert(ascii_lowercase(key)).second) return Err(OpcError::invalid_content_types());
  return Ok{};
}

// Scans instead of using the map's own find, which compares exact bytes and would miss a stored
// "PNG" when asked for "png".
std::optional<ContentTypeEntry> find_content_type_entry_ignore_case(const ContentTypeMap& map,
                                                                    std::string_view key) {
  // The map is sorted byte-wise, so the first match is the smallest stored key.
  for (const auto& [stored, type] : map)
    if (equals_ignore_ascii_case(stored, key)) return ContentTypeEntry{stored, type};
  return std::nullopt;
}

void set_override_content_type(ContentTypes& types, std::string_view part_name, std::string content_type) {
  auto matches = matching_keys(types.overrides, part_name);
  if (matches.empty()) {
    types.overrides.emplace(std::string(part_name), std::move(content_type));
    return;
  }
  // Assigning through the iterator leaves the stored key's spelling alone. With "/A.xml" and
  // "/a.xml" stored, setting "/a.XML" updates "/A.xml" and drops "/a.xml".
  matches.front()->second = std::move(content_type);
  // Erasing from a std::map invalidates only the erased iterator, so the remaining matches stay
  // usable.
  for (size_t i = 1; i < matches.size(); ++i) types.overrides.erase(matches[i]);
}

std::optional<std::string> remove_override_content_type(ContentTypes& types, std::string_view part_name) {
  auto matches = matching_keys(types.overrides, part_name);
  if (matches.empty()) return std::nullopt;
  // The type must be moved out before the loop, which erases the entry holding it.
  std::string kept = std::move(matches.front()->second);
  for (auto it : matches) types.overrides.erase(it);
  return kept;
}

bool content_type_map_equals(const ContentTypeMap& a, const ContentTypeMap& b) { return a == b; }

std::string error_text(const ContentTypeCheckError& e) {
  // Tests for absence, not emptiness: a stored empty type is reported by the other message.
  if (!e.found) return e.part_name + ": " + e.label + " has no content type, expected " + e.expected;
  return e.part_name + ": " + e.label + " has content type " + *e.found + ", expected " + e.expected;
}

std::optional<ContentTypeEntry> find_part_content_type(const ContentTypes& types, std::string_view part_name) {
  if (auto o = find_content_type_entry_ignore_case(types.overrides, part_name)) return o;
  // Without a "/", rfind gives npos and adding 1 wraps to 0, so the whole name is the segment.
  // Cutting here keeps a folder's dot from counting: "/a.b/c" has no extension.
  const std::string_view segment = part_name.substr(part_name.rfind('/') + 1);
  const size_t dot = segment.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  // "/x/a.tar.gz" looks up "gz"; a name ending in a dot looks up the empty key.
  return find_content_type_entry_ignore_case(types.defaults, segment.substr(dot + 1));
}

Result<void, ContentTypeCheckError> check_part_content_type(const Package& package,
                                                            std::string_view part_name,
                                                            std::string_view expected,
                                                            std::string_view label) {
  const std::optional<ContentTypeEntry> found = find_part_content_type(package.content_types, part_name);
  // Unlike the keys, types are compared with case: "image/PNG" does not satisfy "image/png".
  if (found && found->content_type == expected) return Ok{};
  // The error owns copies, since `found` only views the package's maps.
  return Err(ContentTypeCheckError{std::string(part_name), std::string(label), std::string(expected),
                                   found ? std::optional<std::string>(found->content_type) : std::nullopt});
}

}  // namespace tavro::opc

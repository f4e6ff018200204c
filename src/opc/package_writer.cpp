// Tested by tests/cpp/opc/package_writer_test.cpp.
#include "opc/package_writer.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "opc/content_types_xml.h"
#include "opc/detail/package_names.h"
#include "opc/part_name.h"
#include "opc/relationships_xml.h"

namespace tavro::opc {

namespace {

using detail::kContentTypesName;
using detail::kPackageRelationshipsName;

// Fails with DuplicatePartName on the first name whose key was already seen; else the
// keys, in the map's order.
template <class Map>
Result<std::vector<std::string>, OpcError> check_unique_keys(const Map& map) {
  std::vector<std::string> keys;
  keys.reserve(map.size());
  std::unordered_set<std::string_view> seen;
  seen.reserve(map.size());
  for (const auto& entry : map) {
    keys.push_back(part_name_key(entry.first));
    // The vector was reserved whole: the views stay valid.
    if (!seen.insert(keys.back()).second) return Err(OpcError::duplicate_part_name(entry.first));
  }
  return keys;
}

std::string_view archive_name_of_part(std::string_view name) {
  if (!name.empty() && name[0] == '/') name.remove_prefix(1);
  return name;
}

}  // namespace

Result<SerializedPackage, OpcError> serialize_package_parts(const Package& package) {
  // The maps are sorted byte-wise, so "the later name" is the later in that order.
  TAVRO_ASSIGN_OR_RETURN(const std::vector<std::string> part_keys, check_unique_keys(package.parts));
  TAVRO_TRY(check_unique_keys(package.relationships_by_part));
  TAVRO_TRY(validate_content_type_keys(package.content_types.defaults));
  TAVRO_TRY(validate_content_type_keys(package.content_types.overrides));
  TAVRO_TRY(validate_relationship_ids(package.package_relationships.relationships));
  for (const auto& [source, set] : package.relationships_by_part) TAVRO_TRY(validate_relationship_ids(set.relationships));

  SerializedPackage out;
  const auto& as_read = package.content_types_as_read;
  if (as_read && content_type_map_equals(package.content_types.defaults, as_read->types.defaults) &&
      content_type_map_equals(package.content_types.overrides, as_read->types.overrides)) {
    out.content_types = as_read->bytes;
  } else {
    TAVRO_ASSIGN_OR_RETURN(out.content_types, write_content_types_xml(package.content_types));
  }
  TAVRO_ASSIGN_OR_RETURN(out.package_relationships, write_relationships_xml(package.package_relationships));
  out.relationship_parts.reserve(package.relationships_by_part.size());
  for (const auto& [source, set] : package.relationships_by_part) {
    TAVRO_ASSIGN_OR_RETURN(std::string xml, write_relationships_xml(set));
    out.relationship_parts.emplace_back(relationships_part_archive_name(source), std::move(xml));
  }
  out.parts.reserve(package.parts.size());
  for (const auto& [name, bytes] : package.parts) out.parts.emplace_back(name, bytes);

  // The parts' keys are distinct among themselves (checked above), so a part can only
  // meet the key of a name written here.
  std::unordered_set<std::string> keys{part_name_key(kContentTypesName), part_name_key(kPackageRelationshipsName)};
  for (const auto& [name, xml] : out.relationship_parts)
    if (!keys.insert(part_name_key(name)).second) return Err(OpcError::duplicate_part_name(name));
  for (size_t i = 0; i < out.parts.size(); ++i)
    if (keys.contains(part_keys[i])) return Err(OpcError::duplicate_part_name(std::string(out.parts[i].first)));
  return out;
}

Result<void, OpcError> write_package(const Package& package, ZipSink& sink, unsigned threads, DeflateAhead* ahead) {
  TAVRO_ASSIGN_OR_RETURN(const SerializedPackage s, serialize_package_parts(package));
  std::vector<ZipEntryInput> entries;
  entries.reserve(2 + s.relationship_parts.size() + s.parts.size());
  entries.push_back({kContentTypesName, s.content_types});
  entries.push_back({kPackageRelationshipsName, s.package_relationships});
  for (const auto& [name, xml] : s.relationship_parts) entries.push_back({name, xml});
  for (const auto& [name, bytes] : s.parts) entries.push_back({archive_name_of_part(name), bytes});
  ZipWriter zip(sink, threads);
  TAVRO_TRY(zip.write_entries(entries, ahead));
  TAVRO_TRY(zip.finish());
  return Ok{};
}

Result<void, OpcError> write_package_to_zip_bytes(const Package& package, std::string& out, unsigned threads,
                                                  DeflateAhead* ahead) {
  StringZipSink sink(out);
  return write_package(package, sink, threads, ahead);
}

std::unique_ptr<DeflateAhead> deflate_parts_ahead(const Package& package, std::span<const std::string_view> skip,
                                                  unsigned threads) {
  std::vector<SharedBytes> bytes;
  try {
    bytes.reserve(package.parts.size() + package.relationships_by_part.size() + 2);
    for (const auto& [name, part] : package.parts)
      if (std::find(skip.begin(), skip.end(), std::string_view(name)) == skip.end()) bytes.push_back(part);
    // The small entries written anew at every save usually come out as they are now:
    // each costs libdeflate about as much to set up as a part several times its size.
    if (package.content_types_as_read) bytes.emplace_back(package.content_types_as_read->bytes);
    if (auto xml = write_relationships_xml(package.package_relationships)) bytes.emplace_back(std::move(*xml));
    for (const auto& [source, set] : package.relationships_by_part)
      if (auto xml = write_relationships_xml(set)) bytes.emplace_back(std::move(*xml));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return DeflateAhead::start(std::move(bytes), threads);
}

}  // namespace tavro::opc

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

// The serialization of serialize_package_parts; a relationship part that `ahead` wrote
// from an equal list is taken from there (`ahead_xml`, _rels/.rels then by relationship
// part; a null entry where it was written here) instead of being written again.
Result<SerializedPackage, OpcError> serialize_with(const Package& package, const PackageAhead* ahead,
                                                   std::vector<const SharedBytes*>* ahead_xml) {
  // The maps are sorted byte-wise, so "the later name" is the later in that order.
  TAVRO_ASSIGN_OR_RETURN(const std::vector<std::string> part_keys, check_unique_keys(package.parts));
  TAVRO_TRY(check_unique_keys(package.relationships_by_part));
  TAVRO_TRY(validate_content_type_keys(package.content_types.defaults));
  TAVRO_TRY(validate_content_type_keys(package.content_types.overrides));
  TAVRO_TRY(validate_relationship_ids(package.package_relationships.relationships));
  for (const auto& [source, set] : package.relationships_by_part) TAVRO_TRY(validate_relationship_ids(set.relationships));

  SerializedPackage out;
  const auto& as_read = package.content_types_as_read;
  if (as_read && as_read->maps_are(package.content_types)) {
    out.content_types = as_read->bytes;
  } else {
    TAVRO_ASSIGN_OR_RETURN(out.content_types, write_content_types_xml(package.content_types));
  }
  const SharedBytes* root = ahead == nullptr ? nullptr : ahead->written({}, package.package_relationships);
  if (ahead_xml != nullptr) ahead_xml->push_back(root);
  if (root == nullptr) {
    TAVRO_ASSIGN_OR_RETURN(out.package_relationships, write_relationships_xml(package.package_relationships));
  }
  out.relationship_parts.reserve(package.relationships_by_part.size());
  for (const auto& [source, set] : package.relationships_by_part) {
    const SharedBytes* done = ahead == nullptr ? nullptr : ahead->written(source, set);
    if (ahead_xml != nullptr) ahead_xml->push_back(done);
    std::string xml;
    if (done == nullptr) {
      TAVRO_ASSIGN_OR_RETURN(xml, write_relationships_xml(set));
    }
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

}  // namespace

Result<SerializedPackage, OpcError> serialize_package_parts(const Package& package) {
  return serialize_with(package, nullptr, nullptr);
}

PackageAhead::~PackageAhead() = default;

const SharedBytes* PackageAhead::written(std::string_view source, const RelationshipSet& set) const {
  const auto at = std::lower_bound(written_.begin(), written_.end(), source,
                                   [](const Written& w, std::string_view s) { return w.source < s; });
  if (at == written_.end() || at->source != source || at->relationships != set.relationships) return nullptr;
  return &at->xml;
}

Result<void, OpcError> write_package(const Package& package, ZipSink& sink, unsigned threads, PackageAhead* ahead) {
  std::vector<const SharedBytes*> ahead_xml;  // _rels/.rels, then each relationship part
  TAVRO_ASSIGN_OR_RETURN(const SerializedPackage s, serialize_with(package, ahead, ahead ? &ahead_xml : nullptr));
  const auto xml_of = [&](size_t i, std::string_view fresh) {
    return i < ahead_xml.size() && ahead_xml[i] != nullptr ? ahead_xml[i]->view() : fresh;
  };
  std::vector<ZipEntryInput> entries;
  entries.reserve(2 + s.relationship_parts.size() + s.parts.size());
  entries.push_back({kContentTypesName, s.content_types});
  entries.push_back({kPackageRelationshipsName, xml_of(0, s.package_relationships)});
  for (size_t i = 0; i < s.relationship_parts.size(); ++i)
    entries.push_back({s.relationship_parts[i].first, xml_of(i + 1, s.relationship_parts[i].second)});
  for (const auto& [name, bytes] : s.parts) entries.push_back({archive_name_of_part(name), bytes});
  ZipWriter zip(sink, threads);
  TAVRO_TRY(zip.write_entries(entries, ahead == nullptr ? nullptr : ahead->deflate_.get()));
  TAVRO_TRY(zip.finish());
  return Ok{};
}

Result<void, OpcError> write_package_to_zip_bytes(const Package& package, std::string& out, unsigned threads,
                                                  PackageAhead* ahead) {
  StringZipSink sink(out);
  return write_package(package, sink, threads, ahead);
}

std::unique_ptr<PackageAhead> deflate_parts_ahead(const Package& package, std::span<const std::string_view> skip,
                                                  unsigned threads) {
  std::unique_ptr<PackageAhead> ahead;
  std::vector<SharedBytes> bytes;
  try {
    ahead.reset(new PackageAhead());
    bytes.reserve(package.parts.size() + package.relationships_by_part.size() + 2);
    for (const auto& [name, part] : package.parts)
      if (std::find(skip.begin(), skip.end(), std::string_view(name)) == skip.end()) bytes.push_back(part);
    // The small entries written anew at every save usually come out as they are now:
    // each costs libdeflate about as much to set up as a part several times its size.
    if (package.content_types_as_read) bytes.emplace_back(package.content_types_as_read->bytes);
    // A list that does not write is left to the writer, which reports it.
    const auto keep = [&](std::string_view source, const RelationshipSet& set) {
      auto xml = write_relationships_xml(set);
      if (!xml) return;
      ahead->written_.push_back({std::string(source), set.relationships, SharedBytes(std::move(*xml))});
      bytes.push_back(ahead->written_.back().xml);
    };
    ahead->written_.reserve(package.relationships_by_part.size() + 1);
    keep({}, package.package_relationships);
    for (const auto& [source, set] : package.relationships_by_part) keep(source, set);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ahead->deflate_ = DeflateAhead::start(std::move(bytes), threads);
  if (ahead->deflate_ == nullptr) return nullptr;
  ahead->threads_ = threads;
  return ahead;
}

void PackageAhead::deflate_also(SharedBytes bytes) {
  std::vector<SharedBytes> one;
  try {
    one.push_back(std::move(bytes));
  } catch (const std::bad_alloc&) {
    return;
  }
  if (std::unique_ptr<DeflateAhead> later = DeflateAhead::start(std::move(one), threads_, /*eager=*/true))
    deflate_->also(std::move(later));
}

}  // namespace tavro::opc

// Tested by tests/cpp/document/ids/part_names_test.cpp.
//
// Names are registered lower-cased, so /Word/Styles.XML blocks /word/styles.xml. A
// family is the set of taken names in one directory whose file name is the stem, a
// number other than 0 and an extension; a new member takes the number after the
// largest, never a gap below it, so numbers are never reused within a package.
#include "document/ids/part_names.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "core/ascii.h"
#include "core/str_cat.h"
#include "document/ids/relationship_types.h"
#include "document/integrity/embedded_inventory.h"
#include "opc/numbered_part_name.h"
#include "opc/relationship_set.h"

namespace tavro::document {
namespace {

// `name` lower-cased into `scratch`, whose storage is reused: the refresh below runs
// several times per save over names that are nearly all registered already.
const std::string& lowered(std::string_view name, std::string& scratch) {
  scratch.assign(name);
  for (char& c : scratch) c = ascii_lower(c);
  return scratch;
}

// Records the name as taken, and at its first sighting as recorded; a name already
// taken costs a lookup.
void take_name(IdentifierInventory& inventory, std::string_view name, std::string& scratch) {
  const std::string& lower = lowered(name, scratch);
  if (inventory.taken_part_names.contains(lower)) return;
  inventory.taken_part_names.insert(lower);
  inventory.recorded_part_names.insert(lower);
}

void add_lowered(NameSet& set, std::string_view name, std::string& scratch) {
  const std::string& lower = lowered(name, scratch);
  if (!set.contains(lower)) set.insert(lower);
}

// The index of the first relationship whose id an earlier one has; the count when the
// ids are distinct. One sort of views, so that a source with many relationships stays
// O(n log n) without a node per id.
size_t first_repeated_id(const std::vector<opc::Relationship>& relationships) {
  // Most sources hold a few dozen relationships at most: comparing each with those
  // before it costs less than the sort's allocation.
  constexpr size_t kCompareAllUpTo = 32;
  if (relationships.size() <= kCompareAllUpTo) {
    for (size_t i = 1; i < relationships.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (relationships[i].id == relationships[j].id) return i;
    return relationships.size();
  }
  std::vector<std::pair<std::string_view, size_t>> ids;
  ids.reserve(relationships.size());
  for (size_t i = 0; i < relationships.size(); ++i) ids.emplace_back(relationships[i].id, i);
  std::sort(ids.begin(), ids.end());
  size_t first = relationships.size();
  for (size_t i = 1; i < ids.size(); ++i)
    if (ids[i].first == ids[i - 1].first) first = std::min(first, ids[i].second);
  return first;
}

DocumentError preferred_name_error(std::string_view preferred, std::string_view what) {
  return DocumentError::other(str_cat({"preferred part name ", preferred, " ", what}));
}

// The number of trailing ASCII digits of `text`, read as unsigned 64 bits; nothing when
// there are none, they overflow or they read as 0 (such digits stay part of the stem).
std::optional<uint64_t> nonzero_number(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (!is_ascii_digit(c)) return std::nullopt;
    if (__builtin_mul_overflow(value, uint64_t{10}, &value) ||
        __builtin_add_overflow(value, static_cast<uint64_t>(c - '0'), &value))
      return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return value;
}

std::string_view directory_of(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash);
}

std::string family_directory(std::string_view directory) {
  while (directory.starts_with('/')) directory.remove_prefix(1);
  while (directory.ends_with('/')) directory.remove_suffix(1);
  return directory.empty() ? std::string("/") : str_cat({"/", directory});
}

}  // namespace

opc::NumberedPartNameAllocator build_part_name_family(const NameSet& taken_names, std::string_view directory,
                                                      std::string_view stem) {
  opc::NumberedPartNameAllocator family;
  family.directory = family_directory(directory);
  family.prefix = std::string(stem);
  for (const std::string& taken : taken_names) {
    const size_t slash = taken.rfind('/');
    if (slash == std::string::npos) continue;
    const std::string dir = slash == 0 ? std::string("/") : taken.substr(0, slash);
    if (!equals_ignore_ascii_case(dir, family.directory)) continue;
    const std::string_view file = std::string_view(taken).substr(slash + 1);
    if (file.size() < stem.size() || !equals_ignore_ascii_case(file.substr(0, stem.size()), stem)) continue;
    const std::string_view rest = file.substr(stem.size());
    const size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot + 1 >= rest.size()) continue;
    if (const std::optional<uint64_t> n = nonzero_number(rest.substr(0, dot))) family.used_numbers.insert(*n);
  }
  if (!family.used_numbers.empty()) {
    const uint64_t largest = *family.used_numbers.rbegin();
    family.next_number = largest == std::numeric_limits<uint64_t>::max() ? 1 : largest + 1;
  }
  return family;
}

namespace {

struct BundlePlaceholder {
  std::string_view type;
  std::string_view placeholder;
};

constexpr BundlePlaceholder kBundlePlaceholders[] = {
    {kStylesRelationshipType, "tavroDeferredStyles"},
    {kSettingsRelationshipType, "tavroDeferredSettings"},
    {kNumberingRelationshipType, "tavroDeferredNumbering"},
    {kCommentsRelationshipType, "tavroDeferredComments"},
    {kFootnotesRelationshipType, "tavroDeferredFootnotes"},
};

const NameSet* ids_of(const OwnerIdMap& map, std::string_view source) {
  const auto it = map.find(ascii_lowercase(source));
  return it == map.end() ? nullptr : &it->second;
}

std::optional<uint32_t> largest_numbered_id(const NameSet* ids) {
  std::optional<uint32_t> largest;
  if (ids == nullptr) return largest;
  for (const std::string& id : *ids)
    if (const std::optional<uint32_t> n = opc::relationship_id_number(id); n && (!largest || *n > *largest))
      largest = n;
  return largest;
}

// Everything collect_taken_package_names reads of a package, in its order, each count
// and each name after its length, handed to `sink`: two packages that give the same
// sequence give the same run.
Result<void, DocumentError> take_package_names(IdentifierInventory& inventory, const opc::Package& package);

template <class Sink>
void read_collected_names(const opc::Package& package, Sink& sink) {
  sink.count(package.parts.size());
  for (const auto& entry : package.parts) sink.piece(entry.first);
  sink.count(package.relationships_by_part.size());
  for (const auto& entry : package.relationships_by_part) sink.piece(entry.first);
  sink.count(package.content_types.overrides.size());
  for (const auto& entry : package.content_types.overrides) sink.piece(entry.first);
  sink.count(package.content_types.defaults.size());
  for (const auto& entry : package.content_types.defaults) sink.piece(entry.first);
  const auto relationships = [&sink](const std::vector<opc::Relationship>& list) {
    sink.count(list.size());
    for (const opc::Relationship& r : list) {
      sink.piece(r.id);
      sink.piece(r.target);
      sink.count(r.target_mode ? 1 : 0);
      if (r.target_mode) sink.piece(*r.target_mode);
    }
  };
  relationships(package.package_relationships.relationships);
  for (const auto& entry : package.relationships_by_part) relationships(entry.second.relationships);
}

class NameRecorder {
 public:
  explicit NameRecorder(std::string& out) : out_(out) {}
  void count(uint64_t n) {
    char bytes[sizeof n];
    std::memcpy(bytes, &n, sizeof n);
    out_.append(bytes, sizeof n);
  }
  void piece(std::string_view text) {
    count(text.size());
    out_.append(text);
  }

 private:
  std::string& out_;
};

// Compares what a package gives with what was recorded, reading nothing but both.
class NameMatcher {
 public:
  explicit NameMatcher(std::string_view recorded) : recorded_(recorded) {}
  void count(uint64_t n) {
    char bytes[sizeof n];
    std::memcpy(bytes, &n, sizeof n);
    take(std::string_view(bytes, sizeof n));
  }
  void piece(std::string_view text) {
    count(text.size());
    take(text);
  }
  bool matched() const { return same_ && at_ == recorded_.size(); }

 private:
  // Called for every count and name of the package on each run: a bare memcmp, as the
  // bounds were checked just before.
  void take(std::string_view text) {
    if (!same_) return;
    if (recorded_.size() - at_ < text.size() || std::memcmp(recorded_.data() + at_, text.data(), text.size()) != 0) {
      same_ = false;
      return;
    }
    at_ += text.size();
  }

  std::string_view recorded_;
  size_t at_ = 0;
  bool same_ = true;
};

}  // namespace

DocumentError relationship_id_exhausted_error() { return DocumentError::other("relationship id range is exhausted"); }

Result<void, DocumentError> collect_taken_package_names(IdentifierInventory& inventory, const opc::Package& package) {
  // The registries only grow between runs (what removes from them forgets the memo), so
  // a run over the names the last full run succeeded on would add nothing.
  CollectedNamesMemo& memo = inventory.collected_names;
  if (memo.valid) {
    NameMatcher matcher(memo.names);
    read_collected_names(package, matcher);
    if (matcher.matched()) return Ok{};
    memo.forget();
  }
  TAVRO_TRY(take_package_names(inventory, package));
  memo.names.clear();
  NameRecorder recorder(memo.names);
  read_collected_names(package, recorder);
  memo.valid = true;
  return Ok{};
}

namespace {

Result<void, DocumentError> take_package_names(IdentifierInventory& inventory, const opc::Package& package) {
  std::string scratch;
  for (const auto& entry : package.parts) take_name(inventory, entry.first, scratch);
  for (const auto& entry : package.relationships_by_part) take_name(inventory, entry.first, scratch);
  for (const auto& entry : package.content_types.overrides) take_name(inventory, entry.first, scratch);
  for (const auto& entry : package.content_types.defaults)
    add_lowered(inventory.default_extensions, entry.first, scratch);
  for (const auto& entry : package.content_types.overrides)
    add_lowered(inventory.override_part_names, entry.first, scratch);

  const auto register_source = [&](std::string_view source,
                                   const std::vector<opc::Relationship>& relationships) -> Result<void, DocumentError> {
    if (relationships.empty()) return Ok{};
    // What comes before a repeated id is recorded, as a failing refresh leaves it.
    const size_t repeated = first_repeated_id(relationships);
    NameSet& ids = inventory.relationship_ids[lowered(source, scratch)];
    for (size_t i = 0; i < repeated; ++i) {
      const opc::Relationship& r = relationships[i];
      if (!ids.contains(r.id)) ids.insert(r.id);
      if (is_internal_relationship(r))
        take_name(inventory, opc::resolve_relationship_target(source, r.target), scratch);
    }
    if (repeated < relationships.size())
      return Err(duplicate_relationship_id_error(relationships[repeated].id, source));
    return Ok{};
  };
  TAVRO_TRY(register_source(kPackageSource, package.package_relationships.relationships));
  for (const auto& [source, set] : package.relationships_by_part) TAVRO_TRY(register_source(source, set.relationships));
  return Ok{};
}

}  // namespace

Result<std::string, DocumentError> allocate_part_name(IdentifierInventory& inventory, std::string_view preferred) {
  if (!preferred.starts_with('/')) return Err(preferred_name_error(preferred, "is not absolute"));
  const size_t slash = preferred.rfind('/');
  if (slash == std::string_view::npos) return Err(preferred_name_error(preferred, "has no directory"));
  const std::string_view file = preferred.substr(slash + 1);
  const size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return Err(preferred_name_error(preferred, "has no extension"));
  const std::string_view stem = file.substr(0, dot);
  const std::string_view extension = file.substr(dot + 1);
  if (stem.empty() || extension.empty())
    return Err(preferred_name_error(preferred, "has an empty stem or extension"));
  size_t digits = 0;
  while (digits < stem.size() && is_ascii_digit(stem[stem.size() - 1 - digits])) ++digits;
  std::string_view family_stem = stem;
  if (nonzero_number(stem.substr(stem.size() - digits))) {
    if (digits == stem.size()) return Err(preferred_name_error(preferred, "has no family stem"));
    family_stem = stem.substr(0, stem.size() - digits);
  }

  if (inventory.taken_part_names.insert(ascii_lowercase(preferred)).second) return std::string(preferred);

  opc::NumberedPartNameAllocator family =
      build_part_name_family(inventory.taken_part_names, directory_of(preferred), family_stem);
  // Every number of a 64-bit family cannot be taken; the loop ends at the first free one.
  for (;;) {
    std::string candidate = opc::allocate_numbered_part_name(family, extension);
    if (inventory.taken_part_names.insert(ascii_lowercase(candidate)).second) return candidate;
  }
}

std::string relative_relationship_target(std::string_view source, std::string_view target) {
  const size_t slash = source.rfind('/');
  const std::string_view directory = slash == std::string_view::npos ? std::string_view("/") : source.substr(0, slash + 1);
  if (target.starts_with(directory)) {
    const std::string_view rest = target.substr(directory.size());
    if (rest.find('/') == std::string_view::npos) return std::string(rest);
  }
  return std::string(target);
}

Result<void, DocumentError> check_relationship_id_capacity(const IdentifierInventory& inventory,
                                                           std::string_view source) {
  const std::optional<uint32_t> largest = largest_numbered_id(ids_of(inventory.relationship_ids, source));
  const NameSet* pending = ids_of(inventory.pending_relationship_ids, source);
  const uint64_t needed = (pending == nullptr ? 0 : pending->size()) + 1;
  const uint64_t room = largest ? uint64_t{std::numeric_limits<uint32_t>::max()} - *largest : uint64_t{1} << 32;
  if (needed > room) return Err(relationship_id_exhausted_error());
  return Ok{};
}

Result<std::string, DocumentError> allocate_relationship_id(IdentifierInventory& inventory, std::string_view source) {
  TAVRO_TRY(check_relationship_id_capacity(inventory, source));
  NameSet& ids = inventory.relationship_ids[ascii_lowercase(source)];
  const std::optional<uint32_t> largest = largest_numbered_id(&ids);
  if (largest == std::numeric_limits<uint32_t>::max()) return Err(relationship_id_exhausted_error());
  // One above the largest numbered id is never taken; ids that are not numbered
  // ("rIdX") cannot spell it.
  std::string id = str_cat({"rId", std::to_string(largest ? uint64_t{*largest} + 1 : 0)});
  ids.insert(id);
  return id;
}

Result<std::string, DocumentError> allocate_deferred_relationship_id(IdentifierInventory& inventory,
                                                                     std::string_view source,
                                                                     std::string_view rel_type) {
  std::string_view placeholder;
  for (const BundlePlaceholder& b : kBundlePlaceholders)
    if (b.type == rel_type) placeholder = b.placeholder;
  if (placeholder.empty())
    return Err(DocumentError::other(str_cat({"relationship type ", rel_type, " is not a document bundle"})));
  TAVRO_TRY(check_relationship_id_capacity(inventory, source));
  const std::string owner = ascii_lowercase(source);
  NameSet& taken = inventory.relationship_ids[owner];
  std::string candidate(placeholder);
  for (uint64_t counter = 1; taken.count(candidate) != 0; ++counter) {
    if (counter > std::numeric_limits<uint32_t>::max())
      return Err(DocumentError::other("bundle relationship id range is exhausted"));
    candidate = str_cat({placeholder, std::to_string(counter)});
  }
  taken.insert(candidate);
  inventory.modelled_relationship_ids[owner].insert(candidate);
  inventory.pending_relationship_ids[owner].insert(candidate);
  return candidate;
}

bool relationship_points_at(std::string_view source, const opc::Relationship& relationship,
                            std::string_view part_name) {
  return is_internal_relationship(relationship) &&
         opc::resolve_relationship_target(source, relationship.target) == part_name;
}

}  // namespace tavro::document

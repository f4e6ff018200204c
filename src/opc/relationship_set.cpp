// Tested by tests/cpp/opc/relationship_set_test.cpp.
#include "opc/relationship_set.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "core/ascii.h"
#include "opc/part_name.h"

namespace tavro::opc {

namespace {

constexpr uint32_t kMaxId = std::numeric_limits<uint32_t>::max();

// Wraps past 0, so stepping through ids never yields "rId0".
uint32_t successor(uint32_t c) { return c == kMaxId ? 1 : c + 1; }

}  // namespace

std::optional<uint32_t> relationship_id_number(std::string_view id) {
  // An id of exactly "rId" stops here too, which makes reading digits[0] below valid.
  if (id.size() <= 3 || id.substr(0, 3) != "rId") return std::nullopt;
  std::string_view digits = id.substr(3);
  if (digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : digits) {
    if (!is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so value is at most kMaxId before the next multiplication and the
    // 64-bit arithmetic cannot overflow, however many digits follow. "rId4294967295" passes and
    // "rId4294967296" gives nothing.
    if (value > kMaxId) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

void raise_relationship_counter_from_id(std::string_view id, uint32_t& running_max) {
  if (const auto n = relationship_id_number(id); n && *n > running_max) running_max = *n;
}

uint32_t next_id_after(uint32_t running_max) { return running_max == kMaxId ? 1 : running_max + 1; }

Result<void, OpcError> validate_relationship_ids(const std::vector<Relationship>& list) {
  // Holds views of the ids in the list, so no id is copied.
  std::unordered_set<std::string_view> seen;
  seen.reserve(list.size());
  for (const Relationship& r : list)
    if (!seen.insert(r.id).second) return Err(OpcError::invalid_relationship());
  return Ok{};
}

std::string add_relationship(RelationshipSet& set, std::string_view rel_type, std::string_view target) {
  std::string id;
  // With no ids to collide with, next_id is taken as it stands and no lookup set is built.
  if (set.relationships.empty()) {
    id = "rId" + std::to_string(set.next_id);
    set.next_id = successor(set.next_id);
  } else {
    // These views point into the set's own strings, so the list must stay unchanged until the
    // search is over; the new relationship is appended only after this block.
    std::unordered_set<std::string_view> taken;
    taken.reserve(set.relationships.size());
    for (const Relationship& r : set.relationships) taken.insert(r.id);
    // n relationships can block at most n candidates, so n + 1 different ones must include a free
    // one; the cap is the count of values from 1 to kMaxId. With "rId1" and "rId2" held and
    // next_id 1, the third try gives "rId3" and next_id becomes 4.
    const uint64_t tries =
        std::min<uint64_t>(set.relationships.size(), uint64_t{kMaxId} - 1) + 1;
    uint32_t c = set.next_id;
    for (uint64_t i = 0; i < tries; ++i, c = successor(c)) {
      std::string candidate = "rId" + std::to_string(c);
      if (!taken.contains(candidate)) {
        set.next_id = successor(c);
        id = std::move(candidate);
        break;
      }
    }
    for (uint64_t n = 1; id.empty(); ++n) {
      std::string candidate = "rIdGenerated" + std::to_string(n);
      if (!taken.contains(candidate)) id = std::move(candidate);
    }
  }
  set.relationships.push_back(Relationship{id, std::string(rel_type), std::string(target), std::nullopt});
  return id;
}

void replace_relationship_with_id(RelationshipSet& set, std::string_view id, std::string_view rel_type,
                                  std::string_view target) {
  // The arguments are read again after this erase, so they must not be views into this set's
  // strings.
  std::erase_if(set.relationships, [&](const Relationship& r) { return r.id == id; });
  set.relationships.push_back(
      Relationship{std::string(id), std::string(rel_type), std::string(target), std::nullopt});
  // next_id is left alone for a smaller number: from 3, "rId7" moves it to 8, while "rId2" keeps
  // it at 3.
  if (const auto v = relationship_id_number(id); v && *v >= set.next_id) set.next_id = successor(*v);
}

bool relationship_lists_equal(const std::vector<Relationship>& a, const std::vector<Relationship>& b) {
  return a == b;
}

std::string resolve_relationship_target(std::string_view source, std::string_view target) {
  if (!target.empty() && target[0] == '/') return normalize_part_name(target);
  const size_t slash = source.rfind('/');
  // The slash stays in the directory because normalize_part_name_under expects it at the end; a
  // source without one resolves at the root.
  return normalize_part_name_under(slash == std::string_view::npos ? "/" : source.substr(0, slash + 1), target);
}

std::string source_part_of_relationships_part(std::string_view name) {
  std::string rest(name);
  // Searched in place of rest, which is cut at the same offsets to keep its case.
  std::string lower = ascii_lowercase(rest);
  if (lower.ends_with(".rels")) {
    rest.resize(rest.size() - 5);
    lower.resize(lower.size() - 5);
  }
  const size_t at = lower.rfind("_rels/");
  if (at != std::string::npos) rest.erase(at, 6);
  // "_rels/.rels" is empty by now and becomes "/", the package itself.
  if (rest.empty() || rest[0] != '/') rest.insert(rest.begin(), '/');
  return rest;
}

std::string relationships_part_archive_name(std::string_view source) {
  if (!source.empty() && source[0] == '/') source.remove_prefix(1);
  const size_t slash = source.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(source) + ".rels";
  return std::string(source.substr(0, slash)) + "/_rels/" + std::string(source.substr(slash + 1)) + ".rels";
}

}  // namespace tavro::opc

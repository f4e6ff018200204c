// Tested by tests/cpp/document/scan/main_part_quick_scan_test.cpp.
//
// The part is searched for names, never tokenized. A name is found through memchr on
// its anchor byte, and names that share that byte share the search, so the id names
// and "sectPr" of a main part (all but "bookmarkStart" anchored on 'P') cost one pass.
#include "document/scan/main_part_quick_scan.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <optional>

#include "xml/ns_reader.h"

namespace tavro::document {
namespace {

// The id-carrying local names and one more.
constexpr size_t kMaxSearchedNames = 6;
static_assert(kMaxSearchedNames <= kMaxMarkupNames);

size_t markup_name_anchor(std::string_view needle) {
  for (size_t i = 0; i < needle.size(); ++i)
    if (needle[i] >= 'A' && needle[i] <= 'Z') return i;
  return 0;
}

// The end of the first tag (the root's start tag) as xml::NsReader reads it, or
// nothing when the reader fails before it or meets no tag.
std::optional<size_t> root_start_tag_end(std::string_view part) {
  xml::NsReader reader(part);
  for (;;) {
    auto event = reader.next();
    if (!event || event->is_eof()) return std::nullopt;
    if (event->is_tag()) return event->end;
  }
}

// The first occurrence from `from` on of one of `names` or of `last` (whose index is
// names.size()), or nothing.
std::optional<MarkupNameHit> first_name_or_last(std::string_view part, std::span<const std::string_view> names,
                                                std::string_view last, size_t from) {
  std::array<std::string_view, kMaxSearchedNames> all;
  size_t count = 0;
  for (const std::string_view name : names.first(std::min(names.size(), kMaxSearchedNames - 1))) all[count++] = name;
  all[count++] = last;
  return find_first_markup_name(part, std::span<const std::string_view>(all.data(), count), from);
}

}  // namespace

std::optional<MarkupNameHit> find_first_markup_name(std::string_view text, std::span<const std::string_view> needles,
                                                    size_t from) {
  assert(needles.size() <= kMaxMarkupNames);
  if (from > text.size()) return std::nullopt;
  std::optional<MarkupNameHit> best;
  // Keeps the earliest start, and there the lowest index.
  const auto offer = [&best](size_t start, size_t index) {
    if (!best || start < best->position || (start == best->position && index < best->index))
      best = MarkupNameHit{start, index};
  };
  struct Anchored {
    size_t offset;  // of the anchor byte in the needle
    char byte;
    bool searched;  // its search has run
  };
  const size_t count = std::min(needles.size(), kMaxMarkupNames);
  std::array<Anchored, kMaxMarkupNames> anchored{};
  for (size_t i = 0; i < count; ++i) {
    if (needles[i].empty()) {
      offer(from, i);
      anchored[i].searched = true;
      continue;
    }
    anchored[i].offset = markup_name_anchor(needles[i]);
    anchored[i].byte = needles[i][anchored[i].offset];
  }
  const char* const data = text.data();
  const size_t size = text.size();
  for (size_t i = 0; i < count; ++i) {
    if (anchored[i].searched) continue;
    // This search serves every needle with the same anchor byte.
    std::array<size_t, kMaxMarkupNames> members;
    size_t member_count = 0;
    size_t reach = 0;  // the largest anchor offset among them
    for (size_t k = i; k < count; ++k) {
      if (anchored[k].searched || anchored[k].byte != anchored[i].byte) continue;
      anchored[k].searched = true;
      members[member_count++] = k;
      reach = std::max(reach, anchored[k].offset);
    }
    for (size_t pos = from; pos < size;) {
      const void* hit = std::memchr(data + pos, anchored[i].byte, size - pos);
      if (hit == nullptr) break;
      const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - data);
      // A match anchored here starts at `at - reach` or later.
      if (best && at > best->position + reach) break;
      for (size_t m = 0; m < member_count; ++m) {
        const size_t k = members[m];
        const size_t offset = anchored[k].offset;
        if (at < from + offset) continue;
        const size_t start = at - offset;
        const std::string_view needle = needles[k];
        // The first byte turns most hits away before a call to memcmp.
        if (size - start >= needle.size() && data[start] == needle[0] &&
            std::memcmp(data + start, needle.data(), needle.size()) == 0)
          offer(start, k);
      }
      pos = at + 1;
    }
  }
  return best;
}

size_t find_markup_name(std::string_view text, std::string_view needle, size_t from) {
  const std::optional<MarkupNameHit> hit =
      find_first_markup_name(text, std::span<const std::string_view>(&needle, 1), from);
  return hit ? hit->position : std::string_view::npos;
}

bool main_part_quick_scan_applies(std::string_view part, std::span<const std::string_view> id_element_names) {
  if (id_element_names.size() >= kMaxSearchedNames) return false;
  // The first id name or "sectPr"; after a "sectPr", the first id name or "pPr".
  const std::optional<MarkupNameHit> first = first_name_or_last(part, id_element_names, "sectPr", 0);
  if (first && first->index < id_element_names.size()) return false;
  if (first && first_name_or_last(part, id_element_names, "pPr", first->position)) return false;
  const std::optional<size_t> root_end = root_start_tag_end(part);
  return root_end && find_markup_name(part, "xmlns", *root_end) == std::string_view::npos;
}

}  // namespace tavro::document

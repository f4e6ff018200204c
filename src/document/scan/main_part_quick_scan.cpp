// Tested by tests/cpp/document/scan/main_part_quick_scan_test.cpp.
#include "document/scan/main_part_quick_scan.h"

#include <cstring>
#include <optional>

#include "xml/ns_reader.h"

namespace tavro::document {
namespace {

size_t anchor_index(std::string_view needle) {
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

}  // namespace

size_t find_markup_name(std::string_view text, std::string_view needle, size_t from) {
  if (from > text.size()) return std::string_view::npos;
  if (needle.empty()) return from;
  const size_t anchor = anchor_index(needle);
  const char* const data = text.data();
  const size_t size = text.size();
  size_t pos = from + anchor;
  while (pos < size) {
    const void* hit = std::memchr(data + pos, needle[anchor], size - pos);
    if (hit == nullptr) return std::string_view::npos;
    const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - data);
    const size_t start = at - anchor;
    if (size - start >= needle.size() && std::memcmp(data + start, needle.data(), needle.size()) == 0)
      return start;
    pos = at + 1;
  }
  return std::string_view::npos;
}

bool main_part_quick_scan_applies(std::string_view part, std::span<const std::string_view> id_element_names) {
  for (const std::string_view name : id_element_names)
    if (find_markup_name(part, name) != std::string_view::npos) return false;
  const std::optional<size_t> root_end = root_start_tag_end(part);
  if (!root_end) return false;
  if (find_markup_name(part, "xmlns", *root_end) != std::string_view::npos) return false;
  const size_t section = find_markup_name(part, "sectPr");
  return section == std::string_view::npos || find_markup_name(part, "pPr", section) == std::string_view::npos;
}

}  // namespace tavro::document

// The two forms nearly every empty scalar child is written in, <w:x/> and
// <w:x w:val="V"/>, told from the raw tag without an attribute walk. Internal to src/oxml;
// tested through the styles and numbering reader tests.
#ifndef TAVRO_OXML_COMMON_DETAIL_PLAIN_SCALAR_TAG_H_
#define TAVRO_OXML_COMMON_DETAIL_PLAIN_SCALAR_TAG_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "xml/event.h"

namespace tavro::oxml::detail {

// Whether the raw tag is its name (the first `name_size` bytes) alone, with at most
// white space after it: then the attribute walk meets nothing and cannot fail.
inline bool names_no_attribute(std::string_view tag, size_t name_size) {
  for (size_t i = name_size; i < tag.size(); ++i)
    if (!xml::is_xml_space(tag[i])) return false;
  return true;
}

// The same where the name's size is not at hand: the name runs to the first white space.
inline bool names_no_attribute(std::string_view tag) {
  size_t name_size = 0;
  while (name_size < tag.size() && !xml::is_xml_space(tag[name_size])) ++name_size;
  return names_no_attribute(tag, name_size);
}

// names_no_attribute where most tags asked about have attributes: such a tag ends in the
// quote of its last value, which is looked at first, so that it costs one test. False
// for some tags that have none (a name ending in a quote), never true for one that has.
inline bool names_no_attribute_at_a_glance(std::string_view tag) {
  return !tag.empty() && tag.back() != '"' && tag.back() != '\'' && names_no_attribute(tag);
}

// The value of `tag` when, after its name (the first `name_size` bytes, as the reader
// found it), it is one blank and w:val="V" alone (white space may follow), V printable
// ASCII without '&', '<' or '"'; none for any other tag. Such a tag has the one attribute
// "w:val", declares nothing, cannot fail the attribute walk, and V is its decoded value.
inline std::optional<std::string_view> sole_plain_val(std::string_view tag, size_t name_size) {
  constexpr std::string_view kOpen = " w:val=\"";
  while (!tag.empty() && xml::is_xml_space(tag.back())) tag.remove_suffix(1);
  if (tag.size() < name_size + kOpen.size() + 1 || tag.back() != '"') return std::nullopt;
  // One comparison of eight bytes, in place: a memcmp of them was left a call.
  static_assert(kOpen.size() == sizeof(uint64_t));
  uint64_t open;
  uint64_t expected;
  std::memcpy(&open, tag.data() + name_size, sizeof open);
  std::memcpy(&expected, kOpen.data(), sizeof expected);
  if (open != expected) return std::nullopt;
  const std::string_view value = tag.substr(name_size + kOpen.size(), tag.size() - 1 - name_size - kOpen.size());
  for (const char c : value)
    if (c < 0x20 || c > 0x7E || c == '&' || c == '<' || c == '"') return std::nullopt;
  return value;
}

// The name's bytes at the start of a raw tag: up to the first white space.
inline size_t tag_name_size(std::string_view tag) {
  size_t i = 0;
  while (i < tag.size() && !xml::is_xml_space(tag[i])) ++i;
  return i;
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_PLAIN_SCALAR_TAG_H_

// Tested by tests/cpp/layout/flow/heading_detection_test.cpp.
#include "layout/flow/heading_detection.h"

#include <limits>
#include <string_view>

namespace tavro::layout {
namespace {

// Leading zeros are accepted and a lone plus sign is not: "+3" gives 3, "007" gives 7, while "+",
// "10" and "2a" give nothing.
std::optional<std::uint32_t> read_level(std::string_view rest) {
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after every digit keeps the value small enough that the next multiplication by ten
    // cannot overflow 64 bits, however long the text.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  if (value < 1 || value > 9) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::uint32_t> heading_level_of(const oxml::CT_P& paragraph, const oxml::CT_Styles& styles) {
  if (!paragraph.properties || !paragraph.properties->style_id) return std::nullopt;
  const std::string_view id = *paragraph.properties->style_id;
  constexpr std::string_view kIdPrefix = "Heading";
  // An id with this prefix settles the answer: "HeadingX" gives nothing, and its style's name is
  // not tried.
  if (id.size() >= 7 && id.starts_with(kIdPrefix)) return read_level(id.substr(kIdPrefix.size()));
  for (const oxml::CT_Style& style : styles.styles) {
    if (style.style_id != id) continue;
    constexpr std::string_view kNamePrefix = "heading ";
    // The name must have at least one character after the eight of the prefix, and the prefix is
    // case-sensitive.
    if (!style.name || style.name->size() <= 8 || !std::string_view(*style.name).starts_with(kNamePrefix)) {
      return std::nullopt;
    }
    return read_level(std::string_view(*style.name).substr(kNamePrefix.size()));
  }
  return std::nullopt;
}

}  // namespace tavro::layout

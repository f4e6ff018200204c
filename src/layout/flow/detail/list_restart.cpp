// Tested by tests/cpp/layout/flow/list_restart_test.cpp.
#include "layout/flow/detail/list_restart.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::layout::detail {

// Follows a numbering instance to its abstract numbering, then looks there for the restart
// attribute under a prefix bound to the Word 2012 namespace. A break in that chain, such as an
// unknown id or an unbound prefix, gives false.
bool restarts_after_section_break(const oxml::CT_Numbering& numbering, std::uint32_t num_id) {
  constexpr std::string_view kWord2012 = "http://schemas.microsoft.com/office/word/2012/wordml";
  constexpr std::string_view kLocal = ":restartNumberingAfterBreak";
  auto num = std::find_if(numbering.nums.begin(), numbering.nums.end(),
                          [&](const oxml::CT_Num& n) { return n.num_id == num_id; });
  if (num == numbering.nums.end()) return false;
  auto abstract = std::find_if(numbering.abstract_nums.begin(), numbering.abstract_nums.end(),
                               [&](const oxml::CT_AbstractNum& a) { return a.abstract_num_id == num->abstract_num_id; });
  if (abstract == numbering.abstract_nums.end()) return false;
  auto declared = [&](std::string_view prefix) -> std::optional<std::string_view> {
    std::string name = "xmlns:" + std::string(prefix);
    // The abstract numbering's own declarations are searched first, so they override the root's
    // for the same prefix, as XML scoping requires.
    for (const auto* list : {&abstract->extra_attributes, &numbering.extra_attributes}) {
      for (const auto& [attribute, value] : *list) {
        if (attribute == name) return std::string_view(value);
      }
    }
    return std::nullopt;
  };
  for (const auto& [name, value] : abstract->extra_attributes) {
    std::string_view n = name;
    // The size test demands a non-empty prefix: "w15:restartNumberingAfterBreak" passes and leaves
    // "w15".
    if (n.size() <= kLocal.size() || !n.ends_with(kLocal)) continue;
    std::string_view prefix = n.substr(0, n.size() - kLocal.size());
    if (prefix == "xmlns" || prefix.find(':') != std::string_view::npos) continue;
    if (declared(prefix) != kWord2012) continue;
    // The first attribute that matches decides, and a value such as "0" gives false.
    return value == "1" || value == "on" || value == "true";
  }
  return false;
}

}  // namespace tavro::layout::detail

// Tested by tests/cpp/layout/fields/field_lookups_test.cpp.
#include "layout/fields/pageref_targets.h"

#include <variant>

#include "layout/paragraph/inline_items.h"

namespace tavro::layout {

// Numbers the bookmarks that page references name, and looks those numbers up again. Collecting
// walks paragraphs, runs and run contents in order, and fills the list and the map together so
// that names[numbers[x]] is x. Both must change together, since the number is the only link
// between them.
std::optional<std::uint64_t> PageRefTargets::index_of(std::string_view name) const {
  const auto it = numbers.find(std::string(name));
  if (it == numbers.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string_view> pageref_target_name(const oxml::FieldInstruction& instruction) {
  if (instruction.name != "PAGEREF" || instruction.arguments.empty()) return std::nullopt;
  const auto* name = std::get_if<std::string>(&instruction.arguments.front());
  if (name == nullptr) return std::nullopt;
  // The view points into the instruction's own argument, so it is valid only while that
  // instruction lives; the collector copies it into strings before then.
  return std::string_view(*name);
}

PageRefTargets collect_pageref_targets(const std::vector<const oxml::CT_P*>& paragraphs, bool revision_markup) {
  PageRefTargets targets;
  for (const oxml::CT_P* paragraph : paragraphs) {
    for (const InlineRunItem& item : collect_paragraph_inline_items(*paragraph, revision_markup)) {
      for (const oxml::RunContent& content : item.run->content) {
        const auto* field = std::get_if<Box<oxml::Field>>(&content);
        if (field == nullptr) continue;
        const oxml::FieldInstruction instruction = oxml::effective_field_instruction(**field);
        const std::optional<std::string_view> name = pageref_target_name(instruction);
        if (!name) continue;
        // The number offered is the list's current size, and a name already present keeps its old
        // one. References to A, B and A give A 0 and B 1, with two names listed.
        if (targets.numbers.try_emplace(std::string(*name), targets.names.size()).second) {
          targets.names.emplace_back(*name);
        }
      }
    }
  }
  return targets;
}

}  // namespace tavro::layout

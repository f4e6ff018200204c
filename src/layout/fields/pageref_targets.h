// The page-reference targets of a layout run: the bookmark names that PAGEREF fields
// of the body name, each once, in order of first reference. A target's number is its
// index; paragraph layout marks where each target lands and the placeholders of the
// fields carry the number, so that page finishing can fill in the page.
// Tested by tests/cpp/layout/fields/field_lookups_test.cpp.
//
//   PageRefTargets targets = collect_pageref_targets(paragraphs, input.revision_markup);
//   if (auto n = targets.index_of("_Toc1")) ...
//
// Names compare byte for byte. Collecting is linear in the runs of the listed
// paragraphs; a lookup is constant time.
#ifndef TAVRO_LAYOUT_FIELDS_PAGEREF_TARGETS_H_
#define TAVRO_LAYOUT_FIELDS_PAGEREF_TARGETS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "oxml/body/paragraph.h"
#include "oxml/field/field.h"

namespace tavro::layout {

struct PageRefTargets {
  std::vector<std::string> names;                          // by target number
  std::unordered_map<std::string, std::uint64_t> numbers;  // name -> target number

  std::optional<std::uint64_t> index_of(std::string_view name) const;
};

// The bookmark name a PAGEREF field refers to: its first argument when that is text;
// nothing for another field or when the first argument is a nested field or missing.
std::optional<std::string_view> pageref_target_name(const oxml::FieldInstruction& instruction);

// The targets named by the fields of `paragraphs` (in their inline-item listing with
// `revision_markup`). Fields nested in instructions are not looked into.
PageRefTargets collect_pageref_targets(const std::vector<const oxml::CT_P*>& paragraphs, bool revision_markup);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FIELDS_PAGEREF_TARGETS_H_

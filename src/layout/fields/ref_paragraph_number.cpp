// Tested by tests/cpp/layout/fields/ref_paragraph_number_test.cpp.
#include "layout/fields/ref_paragraph_number.h"

#include <algorithm>

namespace tavro::layout {

// Builds a REF number by counting the leading levels that target and referrer share, then choosing
// the text that leaves those out.
std::string format_ref_paragraph_number(const ListContext& target, const ListContext* referrer, bool suppress) {
  const std::size_t last = target.level_numbers.empty() ? 0 : target.level_numbers.size() - 1;
  std::size_t shared = 0;
  if (referrer != nullptr && referrer->list_id == target.list_id) {
    const std::size_t n = std::min(target.level_numbers.size(), referrer->level_numbers.size());
    while (shared < n && target.level_numbers[shared] == referrer->level_numbers[shared]) ++shared;
    // The last level is never dropped: a target 1.2.3 referred to from itself matches three
    // levels, but shared is held at 2.
    shared = std::min(shared, last);
  }
  // Without relative_flag a partial match counts as none: from 1.4.1 to 1.2.3 shared falls from 1
  // to 0.
  if (shared < last && !target.relative_flag) shared = 0;
  std::string text;
  if (shared == last && target.relative_flag) {
    text = target.level_number;
  } else if (shared < target.relative_texts.size()) {
    text = target.relative_texts[shared];
  } else {
    text = target.full_number;
  }
  // Only a trailing level number is swapped for its label: with number "2" and label "2.", "1.2"
  // becomes "1.2.".
  if (!suppress && text.ends_with(target.level_number)) {
    text.resize(text.size() - target.level_number.size());
    text += target.level_text;
  }
  return text;
}

const ListContext* list_context_for_source(const ParagraphLayoutRegistry& registry, std::uint32_t source_id) {
  const auto it = registry.list_contexts_by_source_id.find(source_id);
  return it == registry.list_contexts_by_source_id.end() ? nullptr : &it->second;
}

}  // namespace tavro::layout

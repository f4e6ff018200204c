// Tested by tests/cpp/layout/paragraph/list_number_format_test.cpp.
#include "layout/paragraph/numbering_index.h"

#include <algorithm>

namespace tavro::layout {

// A lookup that found nothing has both pointers null and gives 1. With an abstract start of 3 and
// a startOverride of 5 the result is 5.
std::uint32_t NumberingLevelLookup::start() const {
  if (override_level != nullptr && override_level->start_override) return *override_level->start_override;
  if (abstract_level != nullptr && abstract_level->start) return *abstract_level->start;
  return 1;
}

NumberingIndex::NumberingIndex(const oxml::CT_Numbering& numbering) : numbering_(&numbering) {
  // try_emplace keeps the first instance of an id and ignores later ones. The maps point into the
  // part's own elements, so the part must not be modified while the index is in use.
  for (const oxml::CT_Num& num : numbering.nums) nums_.try_emplace(num.num_id, &num);
  // The last abstract numbering of an id wins, as find_abstract_num has it.
  for (const oxml::CT_AbstractNum& abstract : numbering.abstract_nums) {
    abstracts_.insert_or_assign(abstract.abstract_num_id, &abstract);
  }
}

NumberingLevelLookup NumberingIndex::lookup(std::uint32_t num_id, std::uint32_t ilvl) const {
  NumberingLevelLookup lookup;
  const auto num = nums_.find(num_id);
  if (num == nums_.end()) return lookup;
  const auto abstract = abstracts_.find(num->second->abstract_num_id);
  if (abstract == abstracts_.end()) return lookup;
  const auto& levels = abstract->second->levels;
  const auto level = std::find_if(levels.begin(), levels.end(), [&](const oxml::CT_Lvl& l) { return l.ilvl == ilvl; });
  if (level == levels.end()) return lookup;
  // Set only once the abstract level is known, so effective() is never null on a found lookup. An
  // override for a level that the abstract numbering lacks is not reported.
  lookup.found = true;
  lookup.abstract_level = &*level;
  const auto& overrides = num->second->lvl_overrides;
  const auto over =
      std::find_if(overrides.begin(), overrides.end(), [&](const oxml::CT_NumLvl& o) { return o.ilvl == ilvl; });
  if (over != overrides.end()) lookup.override_level = &*over;
  return lookup;
}

}  // namespace tavro::layout

// NumberingIndex: the instances and abstract numberings of a numbering part by id,
// and the lookup of one instance's level as layout reads it, so that the dozens of
// level lookups a label makes cost constant time each rather than a scan of a part
// that may hold thousands of instances.
// Tested by tests/cpp/layout/paragraph/list_number_format_test.cpp.
//
//   NumberingIndex index(*input.numbering);   // once per layout run
//   NumberingLevelLookup level = index.lookup(num_id, ilvl);
//   if (level.found) ... level.effective()->lvl_text ...
//
// Built in one pass over the part, which it borrows and must not outlive.
#ifndef TAVRO_LAYOUT_PARAGRAPH_NUMBERING_INDEX_H_
#define TAVRO_LAYOUT_PARAGRAPH_NUMBERING_INDEX_H_

#include <cstdint>
#include <unordered_map>

#include "oxml/numbering/numbering.h"

namespace tavro::layout {

// A numbering instance's level as layout reads it: the instance (the first with its
// id), its abstract numbering (as find_abstract_num finds it, so that labels and the
// paragraph properties of a level agree), the abstract level with that ilvl and the
// instance's override of it, each the first in stored order. `found` is false when
// the instance, the abstract numbering or the abstract level is missing.
struct NumberingLevelLookup {
  bool found = false;
  const oxml::CT_Lvl* abstract_level = nullptr;
  const oxml::CT_NumLvl* override_level = nullptr;
  // The override's replacement level when it has one, else the abstract level.
  const oxml::CT_Lvl* effective() const {
    if (override_level != nullptr && override_level->lvl) return &*override_level->lvl;
    return abstract_level;
  }
  // The start of the level: the override's startOverride, else the abstract level's
  // start (never the replacement level's), else 1.
  std::uint32_t start() const;
};

class NumberingIndex {
 public:
  explicit NumberingIndex(const oxml::CT_Numbering& numbering);
  const oxml::CT_Numbering& numbering() const { return *numbering_; }
  NumberingLevelLookup lookup(std::uint32_t num_id, std::uint32_t ilvl) const;

 private:
  const oxml::CT_Numbering* numbering_;
  std::unordered_map<std::uint32_t, const oxml::CT_Num*> nums_;
  std::unordered_map<std::uint32_t, const oxml::CT_AbstractNum*> abstracts_;
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_NUMBERING_INDEX_H_

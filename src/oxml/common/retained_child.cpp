// Tested by tests/cpp/oxml/common/retained_child_test.cpp.
#include "oxml/common/retained_child.h"

#include <cassert>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace tavro::oxml {

namespace {

// The merges below for attributes lent or given: given ones are moved into place.
template <class Attributes>
void merge_extra_attributes_from(std::vector<ExtraAttribute>& into, Attributes&& attributes) {
  // Indexed by name so that merging stays linear however many attributes a hostile
  // element carries. The index holds copies of the names, so an attribute may be
  // moved once it is indexed.
  std::unordered_map<std::string, size_t> index;
  index.reserve(into.size() + attributes.size());
  for (size_t i = 0; i < into.size(); ++i) index.emplace(into[i].name, i);
  for (auto& a : attributes) {
    auto [it, inserted] = index.emplace(a.name, into.size());
    if constexpr (std::is_lvalue_reference_v<Attributes>) {
      if (inserted) {
        into.push_back(a);
      } else {
        into[it->second] = a;
      }
    } else if (inserted) {
      into.push_back(std::move(a));
    } else {
      into[it->second] = std::move(a);
    }
  }
}

template <class Attributes>
void merge_modelled_child_attributes_from(std::vector<ModelledChildAttributes>& list, uint8_t slot,
                                          Attributes&& attributes) {
  if (attributes.empty()) return;
  for (ModelledChildAttributes& entry : list) {
    if (entry.slot == slot) {
      merge_extra_attributes_from(entry.attributes, std::forward<Attributes>(attributes));
      return;
    }
  }
  list.push_back(ModelledChildAttributes{slot, std::forward<Attributes>(attributes)});
}

}  // namespace

void merge_extra_attributes(std::vector<ExtraAttribute>& into,
                            const std::vector<ExtraAttribute>& attributes) {
  merge_extra_attributes_from(into, attributes);
}

void merge_modelled_child_attributes(std::vector<ModelledChildAttributes>& list, uint8_t slot,
                                     const std::vector<ExtraAttribute>& attributes) {
  merge_modelled_child_attributes_from(list, slot, attributes);
}

void merge_modelled_child_attributes(std::vector<ModelledChildAttributes>& list, uint8_t slot,
                                     std::vector<ExtraAttribute>&& attributes) {
  merge_modelled_child_attributes_from(list, slot, std::move(attributes));
}

const std::vector<ExtraAttribute>* find_modelled_child_attributes(
    const std::vector<ModelledChildAttributes>& list, uint8_t slot) {
  for (const ModelledChildAttributes& entry : list)
    if (entry.slot == slot) return &entry.attributes;
  return nullptr;
}

void push_dual_recorded_fragment(std::vector<std::string>& fragments,
                                 std::vector<RetainedChildPosition>& positions, std::string fragment,
                                 uint8_t slot, uint64_t occurrence) {
  // Every push leaves exactly one live copy of its slot, so the search for live copies
  // to demote can stop at the first one found from the end: over a whole container the
  // searches cover each position about once.
  for (size_t i = positions.size(); i-- > 0;) {
    RetainedChildPosition& p = positions[i];
    if (p.slot == slot && (p.key & kLiveCopyBit) != 0) {
      p.key = (p.key & ~kLiveCopyBit) | kSupersededCopyBit;
      break;
    }
  }
  fragments.push_back(std::move(fragment));
  positions.push_back(RetainedChildPosition{slot, (occurrence & kOccurrenceMask) | kLiveCopyBit});
}

void settle_dual_recorded_copies(std::vector<std::string>& fragments,
                                 std::vector<RetainedChildPosition>& positions, uint8_t slot,
                                 bool last_had_extra_attributes) {
  assert(fragments.size() == positions.size());
  if (last_had_extra_attributes) return;
  size_t live = positions.size();
  for (size_t i = positions.size(); i-- > 0;) {
    if (positions[i].slot == slot && (positions[i].key & kLiveCopyBit) != 0) {
      live = i;
      break;
    }
  }
  if (live == positions.size()) return;
  const uint64_t g = positions[live].occurrence();
  for (size_t j = 0; j < positions.size(); ++j) {
    if (j == live || positions[j].slot != slot) continue;
    const uint64_t h = positions[j].occurrence();
    const bool after = h > g || (h == g && j > live);
    positions[j].key = (positions[j].key & ~kOccurrenceMask) | (after ? 1 : 0);
  }
  fragments.erase(fragments.begin() + static_cast<std::ptrdiff_t>(live));
  positions.erase(positions.begin() + static_cast<std::ptrdiff_t>(live));
}

void insert_retained_fragment(std::vector<std::string>& fragments, size_t index, std::string fragment) {
  assert(index <= fragments.size());
  fragments.insert(fragments.begin() + static_cast<std::ptrdiff_t>(index), std::move(fragment));
}

void insert_position_record(std::vector<RetainedChildPosition>& positions, size_t index, uint8_t slot) {
  assert(index <= positions.size());
  positions.insert(positions.begin() + static_cast<std::ptrdiff_t>(index), RetainedChildPosition{slot, 0});
}

}  // namespace tavro::oxml

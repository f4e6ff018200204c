// ParagraphLayoutRegistry: what the paragraphs of one layout run share: list counters,
// list contexts, the paragraphs that hold each bookmark, the body's source ids, the
// style resolution already done, the numbering part's index and the run's field
// lookups. One per layout run, owned by the caller, used by one thread; iteration
// order of the maps is never used. LayoutState: what of it seeds a second pass.
#ifndef TAVRO_LAYOUT_PARAGRAPH_PARAGRAPH_LAYOUT_REGISTRY_H_
#define TAVRO_LAYOUT_PARAGRAPH_PARAGRAPH_LAYOUT_REGISTRY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "layout/paragraph/detail/style_cache.h"
#include "layout/paragraph/list_context.h"
#include "layout/paragraph/numbering_index.h"

namespace tavro::layout {

struct StructureIndex;
struct FieldLookups;  // layout/fields/field_lookups.h

// (numbering instance id, level)
struct ListCounterKey {
  std::uint32_t num_id = 0;
  std::uint32_t level = 0;
  friend bool operator==(const ListCounterKey&, const ListCounterKey&) = default;
};
struct ListCounterKeyHash {
  std::size_t operator()(const ListCounterKey& k) const noexcept {
    return std::hash<std::uint64_t>()((std::uint64_t{k.num_id} << 32) | k.level);
  }
};

// The list counters of a layout run: (instance, level) -> the current number.
using ListCounters = std::unordered_map<ListCounterKey, std::uint32_t, ListCounterKeyHash>;

struct ParagraphLayoutRegistry {
  ListCounters list_counters;
  std::unordered_map<std::uint32_t, ListContext> list_contexts_by_source_id;
  std::unordered_map<std::string, ListContext> list_contexts_by_bookmark;
  std::unordered_map<std::string, std::uint32_t> bookmark_sources;  // name -> SourceId
  std::unordered_set<std::uint32_t> body_source_ids;                // filled by the block flow
  detail::StyleCache styles;  // resolved style chains; valid for one styles part
  const StructureIndex* structure = nullptr;  // the run's structure nodes, once built
  // The run's bookmark index and page-reference targets (layout/fields/field_lookups.h);
  // nullptr: REF and PAGEREF show their stored results and no target is marked.
  const FieldLookups* fields = nullptr;
  std::optional<NumberingIndex> numbering;  // of the input's numbering part, made on first use
  std::uint32_t text_box_depth = 0;  // text boxes being laid out around the current paragraph
};

// What a first pass leaves to seed a second one: the REF fields of the second read
// the numbers and bookmark paragraphs of the whole document. The counters start again.
struct LayoutState {
  std::unordered_map<std::uint32_t, ListContext> list_contexts_by_source_id;
  std::unordered_map<std::string, ListContext> list_contexts_by_bookmark;
  std::unordered_map<std::string, std::uint32_t> bookmark_sources;
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_PARAGRAPH_LAYOUT_REGISTRY_H_

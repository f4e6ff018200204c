// ParagraphLayoutRegistry: what the paragraphs of one layout run share: list counters,
// list contexts, the paragraphs that hold each bookmark, the body's source ids, and the
// style resolution already done. One per layout run, owned by the caller, used by one
// thread; iteration order of the maps is never used.
#ifndef TAVRO_LAYOUT_PARAGRAPH_PARAGRAPH_LAYOUT_REGISTRY_H_
#define TAVRO_LAYOUT_PARAGRAPH_PARAGRAPH_LAYOUT_REGISTRY_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "layout/paragraph/detail/style_cache.h"
#include "layout/paragraph/list_context.h"

namespace tavro::layout {

struct StructureIndex;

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

struct ParagraphLayoutRegistry {
  std::unordered_map<ListCounterKey, std::uint32_t, ListCounterKeyHash> list_counters;
  std::unordered_map<std::uint32_t, ListContext> list_contexts_by_source_id;
  std::unordered_map<std::string, ListContext> list_contexts_by_bookmark;
  std::unordered_map<std::string, std::uint32_t> bookmark_sources;  // name -> SourceId
  std::unordered_set<std::uint32_t> body_source_ids;                // filled by the block flow
  detail::StyleCache styles;  // resolved style chains; valid for one styles part
  const StructureIndex* structure = nullptr;  // the run's structure nodes, once built
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_PARAGRAPH_LAYOUT_REGISTRY_H_

// RestartCache: what the output engine keeps of its last pagination so that the next
// one after an edit paginates only the changed stretch: the body's top-level items as
// they were, the pages as paginated (before endnotes, background and finishing), the
// fragments of each item, the heading outline, the checkpoints (where an item began a
// clean page) and the structure entries the items were stamped with.
// Tested by tests/cpp/layout/cache/incremental_layout_test.cpp.
//
// paginate_with_restart compares the new body with the kept one item by item (the
// fingerprint first, then the whole model, so a bold-only edit counts as a change),
// restarts pagination at the last checkpoint before the first changed item, and
// stops where it meets a checkpoint of the unchanged tail again at the same page: the
// kept pages before and after are taken as they are. Only a body of one section whose
// items are all cache-safe paragraphs (block_cache_safety.h), with as many items as
// before, the same structure entries and unchanged document-wide inputs, restarts;
// anything else paginates from the start. A cache is kept only for at most
// kRestartMaxPages pages and checkpoints, and within kRestartMaxBytes.
#ifndef TAVRO_LAYOUT_CACHE_RESTART_CACHE_H_
#define TAVRO_LAYOUT_CACHE_RESTART_CACHE_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "layout/flow/flow_item.h"
#include "layout/flow/paginator.h"
#include "layout/structure/structure_index.h"
#include "oxml/body/document_part.h"

namespace tavro::layout {

inline constexpr std::size_t kRestartMaxPages = 1024;
inline constexpr std::uint64_t kRestartMaxBytes = 67108864;

struct RestartCache {
  std::vector<oxml::CT_P> paragraphs;        // the body's top-level items, all paragraphs
  std::vector<std::uint64_t> fingerprints;   // of each, compared first
  std::vector<SharedPage> pages;             // as paginated
  std::vector<std::vector<LayoutFragmentRecord>> fragments;  // per body item
  std::vector<HeadingOutlineEntry> outline;
  std::vector<PaginationCheckpoint> checkpoints;  // by flow item, ascending
  StructureIndex structure;                  // what the items' layouts were stamped with
  std::uint64_t cost = 0;                    // estimated bytes
};

// What a pagination through the restart cache did, for the engine's counters.
struct RestartOutcome {
  std::uint64_t pages_paginated = 0;  // made by the paginator in this pass
  std::uint64_t pages_reused = 0;     // taken from the cache
};

struct RestartPagination {
  PaginationResult result;                // merged: as a pagination from the start gives it
  std::optional<RestartCache> next;       // the cache to keep when the pass succeeds
  RestartOutcome outcome;
};

// `items`: the pass's flow items; `body`: the input's body; `cache`: the engine's, used
// only when `allowed` (the document-wide inputs and notes unchanged); `fonts` breaks
// lines again around floats. A body with floating objects is never restarted: it is
// paginated whole, with the second pass its floats may need.
RestartPagination paginate_with_restart(const RestartCache* cache, bool allowed, const oxml::CT_Body& body,
                                        const std::vector<FlowItem>& items, const FootnoteCache& notes,
                                        const ImageTable& images, const StructureIndex& structure,
                                        const text::FontContext* fonts);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_RESTART_CACHE_H_

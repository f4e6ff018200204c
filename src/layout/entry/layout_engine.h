// LayoutEngine: the state a layout runs on, and that output layouts keep inside the
// document between edits: the font context, the reuse caches of laid-out paragraphs,
// tables, headers and footers with their budgets, the fragments and per-source records
// of the last pass and the counters. Layout-mode layouts make a fresh engine for each
// layout and drop it after.
// Tested by tests/cpp/layout/entry/layout_document_test.cpp.
//
// Reuse between layouts is not switched on yet: the caches stay empty and every
// pass lays every block out (reuse_enabled is false), so a layout after an edit costs
// what the first one did.
#ifndef TAVRO_LAYOUT_ENTRY_LAYOUT_ENGINE_H_
#define TAVRO_LAYOUT_ENTRY_LAYOUT_ENGINE_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "layout/entry/layout_result.h"
#include "layout/flow/flow_item.h"
#include "text/font/font_context.h"

namespace tavro::layout {

// Budgets of the reuse caches: the largest entry kept, the most entries, the total.
struct CacheBudget {
  std::uint64_t largest_entry = 0;
  std::size_t most_entries = 0;
  std::uint64_t total = 0;
};
inline constexpr CacheBudget kParagraphCacheBudget{52428800, 4096, 52428800};
inline constexpr CacheBudget kTableCacheBudget{2097152, 32, 2097152};
inline constexpr CacheBudget kHeaderFooterCacheBudget{4194304, 64, 4194304};

// One reused layout: what it was made from is compared in full before it is reused.
struct CachedBlockLayout {
  std::vector<text::FontId> font_ids;  // the fonts its layout uses
  std::uint64_t cost = 0;              // estimated bytes
  SharedParagraph paragraph;
};

struct ReuseCache {
  std::deque<CachedBlockLayout> entries;  // oldest first
  std::uint64_t total = 0;
};

struct CacheStatistics {
  std::uint64_t paragraph_hits = 0;
  std::uint64_t paragraph_layouts = 0;
  std::uint64_t table_hits = 0;
  std::uint64_t table_layouts = 0;
  std::uint64_t header_footer_hits = 0;
  std::uint64_t header_footer_layouts = 0;
};

struct LayoutEngine {
  explicit LayoutEngine(text::FontContext context) : font_context(std::move(context)) {}

  text::FontContext font_context;
  ReuseCache paragraph_cache;
  ReuseCache table_cache;
  ReuseCache header_footer_cache;
  std::vector<std::vector<LayoutFragmentRecord>> body_fragments;  // of the last pass
  std::unordered_map<SourceId, SourceRecord> source_records;      // of the last pass
  std::unordered_map<SourceId, ListContext> list_contexts;        // of the last pass
  CacheStatistics cache_statistics;
  bool inputs_unchanged = false;
  bool stories_unchanged = false;
  bool restart_allowed = false;
  bool reuse_enabled = false;  // see the file comment
};

// new_layout_engine: takes the font context over; nothing cached, no fragments.
std::unique_ptr<LayoutEngine> new_layout_engine(text::FontContext context);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_ENTRY_LAYOUT_ENGINE_H_

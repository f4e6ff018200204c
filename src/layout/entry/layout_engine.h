// LayoutEngine: the state a layout runs on, and that output layouts keep inside the
// document between edits: the font context, the snapshot of the last input, the reuse
// caches of laid-out paragraphs and tables in two generations with their budgets, the
// restart cache of the last pagination, the laid-out headers and footers of the last
// run, the fragments and per-source records of the last pass and the counters.
// Layout-mode layouts make a fresh engine for each layout and drop it after, so they
// never reuse anything.
// Tested by tests/cpp/layout/entry/layout_document_test.cpp.
//
// A run (run_document_layout) compares the input with the snapshot: when anything
// besides the body's blocks changed, nothing kept is used and the caches are emptied
// after the run. Otherwise block flow takes every cache-safe paragraph and table it
// finds in the previous generation (layout/cache/paragraph_reuse_cache.h,
// table_reuse_cache.h) and appends what it lays out to the next one, takes the kept
// headers and footers (retained_header_footers.h), and pagination restarts from the
// restart cache (restart_cache.h). After a successful run the next generation is
// merged in under the budget, oldest evicted first; a failed run drops it and leaves
// the previous generation, the snapshot and the restart cache as they were, so the
// next run gives what a fresh engine gives. What draws with a font the run let go, and
// everything once the document's own fonts change, is dropped.
#ifndef TAVRO_LAYOUT_ENTRY_LAYOUT_ENGINE_H_
#define TAVRO_LAYOUT_ENTRY_LAYOUT_ENGINE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "layout/cache/layout_snapshot.h"
#include "layout/cache/paragraph_reuse_cache.h"
#include "layout/cache/restart_cache.h"
#include "layout/cache/reuse_queue.h"
#include "layout/cache/retained_header_footers.h"
#include "layout/cache/table_reuse_cache.h"
#include "layout/entry/layout_result.h"
#include "layout/flow/flow_item.h"
#include "text/font/font_context.h"

namespace tavro::layout {

// Raised by the passes, never reset.
struct CacheStatistics {
  std::uint64_t paragraph_hits = 0;
  std::uint64_t paragraph_layouts = 0;     // body paragraphs laid out (cache-safe or not)
  std::uint64_t paragraph_retags = 0;      // of the hits, copies given moved source ids
  std::uint64_t table_hits = 0;
  std::uint64_t table_layouts = 0;
  std::uint64_t table_retags = 0;          // of the hits, copies given moved source ids
  std::uint64_t header_footer_hits = 0;
  std::uint64_t header_footer_layouts = 0;
  std::uint64_t pages_paginated = 0;       // pages the paginator made
  std::uint64_t pages_reused = 0;          // pages taken from the restart cache
  std::uint64_t pages_retagged = 0;        // of those, copies with moved source ids and nodes
  std::uint64_t paragraphs_on_kept_pages = 0;  // body paragraphs not laid out: their pages were kept
};

struct LayoutEngine {
  explicit LayoutEngine(text::FontContext context) : font_context(std::move(context)) {}

  text::FontContext font_context;
  std::optional<LayoutSnapshot> snapshot;            // of the last successful run's input
  ParagraphReuseCache paragraph_cache;               // previous generation: read by a pass
  std::optional<ParagraphReuseCache> new_paragraph_cache;  // next generation: filled by a pass
  TableReuseCache table_cache;
  std::optional<TableReuseCache> new_table_cache;
  std::optional<RestartCache> restart_cache;
  std::optional<RetainedHeaderFooters> header_footers;  // the last run's stories
  std::vector<std::vector<LayoutFragmentRecord>> body_fragments;  // of the last pass
  std::unordered_map<SourceId, SourceRecord> source_records;      // of the last pass
  std::unordered_map<SourceId, ListContext> list_contexts;        // of the last pass
  CacheStatistics cache_statistics;
  // The text pairs the last pass recorded: each bookmark whose enclosed text a REF field
  // read (its name, that text), in order of first reading. The snapshot keeps the first
  // of them (layout_snapshot.h).
  std::vector<TextPair> text_pairs;
  // Set by the run: whether the body holds a float that text wraps around
  // (blocks_have_wrapping_anchor); the snapshot compares it.
  bool wrapping_anchors = false;
  // Set by the run for its passes: the document-wide inputs, and the notes, equal the
  // snapshot's; restarting needs both.
  bool inputs_unchanged = false;
  bool stories_unchanged = false;
  bool restart_allowed = false;
  // The document fonts the font context was last given: when they change, the context
  // numbers its fonts from 0 again, so nothing kept from before may be used.
  std::vector<EmbeddedFont> embedded_fonts;
  // Whether this engine keeps anything between runs: the output engine does; a
  // Layout-mode engine serves one layout and would only pay for the copies.
  bool retains = true;
  // What the PDF writer keeps of the last file it wrote from this engine's results
  // (pdf/page_content_cache.h), of a type the layout does not know and never reads;
  // reached through lock_output_writer_state.
  std::shared_ptr<void> writer_state;
};

// new_layout_engine: takes the font context over; nothing cached, no fragments.
std::unique_ptr<LayoutEngine> new_layout_engine(text::FontContext context);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_ENTRY_LAYOUT_ENGINE_H_

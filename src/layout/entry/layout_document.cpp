// Tested by tests/cpp/layout/entry/layout_document_test.cpp.
#include "layout/entry/layout_document.h"

#include <mutex>
#include <utility>

#include "document/edit/body_edits.h"
#include "layout/cache/engine_reuse.h"
#include "layout/fields/number_ref_scan.h"
#include "layout/flow/block_flow.h"
#include "layout/flow/source_table.h"
#include "layout/structure/document_language.h"
#include "text/font/builtin_fonts.h"
#include "text/font/installed_fonts.h"

namespace tavro::layout {
namespace {

// The built-in fonts' database, built once; every Layout-mode layout gets a copy of
// its own, which is the same as a fresh one without reading the fonts again.
const text::FontDatabase& builtin_database() {
  static const text::FontDatabase database = text::load_builtin_fonts();
  return database;
}

// The layout error is wrapped in a DocumentError. On success the result is moved into one const
// shared object, so the cache and its callers hold the same layout rather than copies.
Result<SharedLayoutResult, document::DocumentError> run_on(LayoutEngine& engine, const LayoutInput& input) {
  auto result = run_document_layout(engine, input);
  if (!result) return Err(document::DocumentError(std::move(result).error()));
  return std::make_shared<const LayoutResult>(std::move(*result));
}

}  // namespace

// Numbers the sources, clears what an earlier run left, runs one or two passes and assembles the
// result. Each return after begin_engine_run is preceded by end_engine_run, with false on failure;
// a new early return must keep that pairing.
Result<LayoutResult, document::TextLayoutError> run_document_layout(LayoutEngine& engine, const LayoutInput& input) {
  // Built once and used by both passes, so a source id means the same paragraph in the seed and in
  // the second pass.
  SourceTable sources = build_source_table(input);
  // A long-lived engine may still hold records of an earlier run, keyed by ids that can now stand
  // for other paragraphs.
  engine.body_fragments.clear();
  engine.source_records.clear();
  engine.list_contexts.clear();
  engine.text_pairs.clear();
  // Cleared before any layout, so that retain_used_fonts at the end does not count the fonts of
  // earlier runs.
  engine.font_context.clear_used_font_ids();
  // The document's own fonts; the context does nothing when they are those in place.
  std::vector<std::pair<std::string, SharedBytes>> embedded;
  embedded.reserve(input.embedded_fonts.size());
  for (const EmbeddedFont& font : input.embedded_fonts) embedded.emplace_back(font.name, font.data);
  engine.font_context.set_embedded_fonts(std::move(embedded));
  begin_engine_run(engine, input);
  auto first = layout_block_flow(engine, input, sources);
  if (!first) {
    end_engine_run(engine, input, false);
    return Err(std::move(first).error());
  }
  BlockFlowOutput flow = std::move(*first);
  // REF fields that print paragraph numbers or positions may name paragraphs after
  // them: a second pass, seeded with the first's numbers, shows them all.
  if (needs_second_pass(input)) {
    // Moved out of flow because flow is overwritten below, while the second pass reads the seed
    // through a pointer.
    const LayoutState seed = std::move(flow.state);
    // The second pass lays the body out again, so the first pass's records must go or both would
    // end up in the result.
    engine.body_fragments.clear();
    engine.source_records.clear();
    engine.list_contexts.clear();
    begin_engine_pass(engine);
    auto second = layout_block_flow(engine, input, sources, &seed);
    if (!second) {
      end_engine_run(engine, input, false);
      return Err(std::move(second).error());
    }
    // Replaces the first output whole, diagnostics included, so a message raised in both passes is
    // not listed twice.
    flow = std::move(*second);
  }

  LayoutResult result;
  result.pages = std::move(flow.pages);
  result.page_serials = std::move(flow.page_serials);
  result.fonts = std::move(flow.fonts);
  result.heading_outline = std::move(flow.heading_outline);
  result.diagnostics = std::move(flow.diagnostics);
  result.structure_tree = std::move(flow.structure_tree);
  result.metadata = std::move(flow.metadata);
  result.language = document_language(input.styles);
  result.body_fragments = std::exchange(engine.body_fragments, {});
  // Brings the list to one entry per top-level body item; items without recorded fragments get an
  // empty list.
  result.body_fragments.resize(input.body.body.items.size());
  // Taken before the keys are moved into the result below.
  const std::size_t count = sources.keys.size();
  result.source_records.resize(count);
  result.list_contexts.resize(count);
  for (auto& [id, record] : engine.source_records) {
    // Ids start at 1 and positions at 0: with a count of 3, id 3 goes to position 2, while ids 0
    // and 4 are passed over. A source without a record keeps an empty entry.
    if (id >= 1 && id <= count) result.source_records[id - 1] = record;
  }
  for (auto& [id, context] : engine.list_contexts) {
    if (id >= 1 && id <= count) result.list_contexts[id - 1] = context;
  }
  result.sources = std::move(sources.keys);
  // Only the fonts this layout used stay loaded in a long-lived engine, and only the
  // kept layouts that draw with them.
  engine.font_context.retain_used_fonts();
  // Comes after the result has taken the pages and copied the records, which the engine's maps
  // still hold at this point.
  end_engine_run(engine, input, true);
  return result;
}

Result<SharedLayoutResult, document::DocumentError> layout_document_cached(document::WordDocument& document,
                                                                          LayoutCacheMode mode) {
  if (mode == LayoutCacheMode::Layout) {
    auto cache = document.layout_cache.lock();
    // The slot does not carry the layout's type; the cast restores the type stored below.
    if (cache.value) return std::static_pointer_cast<const LayoutResult>(cache.value);
    LayoutInput input = build_layout_input(document);
    auto engine = new_layout_engine(text::FontContext(builtin_database()));
    // The engine is destroyed on leaving this block, so keeping anything for a next run would be
    // wasted work.
    engine->retains = false;
    TAVRO_ASSIGN_OR_RETURN(SharedLayoutResult result, run_on(*engine, input));
    cache.value = result;
    return result;
  }
  auto cache = document.output_layout_cache.lock();
  if (cache.value) return std::static_pointer_cast<const LayoutResult>(cache.value);
  LayoutInput input = build_layout_input(document);
  // Taken only on a cache miss: a hit returns above without waiting for whoever holds the engine.
  auto engine_slot = document.output_engine.lock();
  if (!engine_slot.value) {
    // Made as a shared_ptr of LayoutEngine first, so the right destructor runs although the slot
    // holds it untyped. The engine stays in the slot even when the layout below fails.
    engine_slot.value = std::shared_ptr<LayoutEngine>(new_layout_engine(text::FontContext(text::process_font_database())));
  }
  auto& engine = *static_cast<LayoutEngine*>(engine_slot.value.get());
  TAVRO_ASSIGN_OR_RETURN(SharedLayoutResult result, run_on(engine, input));
  cache.value = result;
  return result;
}

OutputWriterState lock_output_writer_state(document::WordDocument& document) {
  auto engine_slot = document.output_engine.lock();
  OutputWriterState out;
  // Points at the member inside the engine, so what the caller stores there stays with the engine.
  if (engine_slot.value) out.state = &static_cast<LayoutEngine*>(engine_slot.value.get())->writer_state;
  // Moved out so that the lock outlives this function; left in engine_slot, it would be released
  // on return.
  out.lock = std::move(engine_slot.lock);
  return out;
}

void invalidate_layout_caches(document::WordDocument& document) { document::drop_cached_layouts(document); }

}  // namespace tavro::layout

// The engine's side of reuse: what a layout run and block flow call around each body
// paragraph, around pagination and around the run itself, so that the caches stay
// behind these few calls (layout_engine.h describes the engine).
// Tested by tests/cpp/layout/cache/incremental_layout_test.cpp.
//
//   ParagraphReuse reuse = begin_paragraph_reuse(engine, p, width, id, structure, diagnostics);
//   if (reuse.hit) ... share reuse.hit->layout ...
//   else { lay out; finish_paragraph_reuse(engine, reuse, shared, direction, diagnostics); }
#ifndef TAVRO_LAYOUT_CACHE_ENGINE_REUSE_H_
#define TAVRO_LAYOUT_CACHE_ENGINE_REUSE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "layout/cache/paragraph_reuse_cache.h"
#include "layout/cache/restart_cache.h"
#include "layout/cache/retained_header_footers.h"
#include "layout/cache/table_reuse_cache.h"
#include "layout/input/layout_input.h"

namespace tavro::layout {

struct LayoutEngine;

struct ParagraphReuse {
  const CachedParagraphLayout* hit = nullptr;  // shared by the block; diagnostics replayed
  SharedParagraph retagged;                    // the hit's copy with this run's ids, when they moved
  bool store = false;                          // lay out, then keep it
  bool record = false;                         // lay out, noting only the fonts it records
  ParagraphReuseKey key;
  std::size_t diagnostics_before = 0;
  std::optional<std::vector<text::FontId>> fonts;  // what the layout recorded (or the hit's), when known

  // What a hit places.
  const SharedParagraph& layout() const { return retagged ? retagged : hit->layout; }
};

// Looks a body paragraph up (when the run allows reuse) and, on a miss of a cache-safe
// one, starts recording the fonts its layout uses. `structure`: the run's index, or null.
ParagraphReuse begin_paragraph_reuse(LayoutEngine& engine, const oxml::CT_P& paragraph, double width,
                                     std::uint32_t source, const StructureIndex* structure,
                                     std::vector<std::string>& diagnostics);

// After a miss: counts the layout and keeps it in the next generation when it may.
void finish_paragraph_reuse(LayoutEngine& engine, ParagraphReuse& reuse, const SharedParagraph& layout,
                            std::uint8_t direction, const std::vector<std::string>& diagnostics);

struct TableReuse {
  const CachedTableLayout* hit = nullptr;
  std::shared_ptr<const TableLayout> retagged;  // the hit's copy with this run's ids, when they moved
  bool store = false;
  TableReuseKey key;
  std::size_t diagnostics_before = 0;
  std::optional<std::vector<text::FontId>> fonts;

  // What a hit places.
  const std::shared_ptr<const TableLayout>& layout() const { return retagged ? retagged : hit->layout; }
};

// The same for a body table at `path`.
TableReuse begin_table_reuse(LayoutEngine& engine, const oxml::CT_Tbl& table, double width, const IndexPath& path,
                             const SourceTable& sources, const StructureIndex* structure,
                             std::vector<std::string>& diagnostics);
void finish_table_reuse(LayoutEngine& engine, TableReuse& reuse, const std::shared_ptr<const TableLayout>& layout,
                        const std::vector<std::string>& diagnostics);

// The stories kept from the last run when they still apply, else none; and, after a
// successful pass, the pass's stories kept when they may be (retained_header_footers.h).
HeaderFooterMemo retained_header_footers(LayoutEngine& engine, const SourceTable& sources);
void retain_header_footers(LayoutEngine& engine, const LayoutInput& input, const SourceTable& sources,
                           const HeaderFooterMemo& memo);

// Before block layout: which body items the pass may leave unlaid-out (restart_cache.h).
// A placeholder's fonts are recorded by block flow in its place (record_skipped_paragraph).
// `written`: the body's items as write_restart_body gave them, when body_plan_writes_body
// said planning would need them and block flow had them written ahead.
RestartLayoutPlan plan_body_layout(LayoutEngine& engine, const oxml::CT_Body& body, const SourceTable& sources,
                                   const StructureIndex& structure,
                                   std::optional<std::vector<std::string>> written = std::nullopt);
bool body_plan_writes_body(const LayoutEngine& engine);
void record_skipped_paragraph(LayoutEngine& engine, const RestartLayoutPlan& plan, std::size_t body_index);
// What a body paragraph's layout (or hit) recorded, for the next restart cache.
void note_paragraph_fonts(RestartLayoutPlan& plan, std::size_t body_index, const ParagraphReuse& reuse);

// Pagination of a pass through the engine's restart cache; `next` is to be handed to
// commit_restart_cache once the pass has succeeded. `clean`: the run has appended no
// diagnostic so far.
RestartPagination paginate_through_restart_cache(LayoutEngine& engine, const oxml::CT_Body& body,
                                                 const std::vector<FlowItem>& items, const FootnoteCache& notes,
                                                 const ImageTable& images, const SourceTable& sources,
                                                 const StructureIndex& structure, RestartLayoutPlan& plan,
                                                 bool clean);
void commit_restart_cache(LayoutEngine& engine, std::optional<RestartCache> next);

// Around a run: compares the input with the snapshot and sets the flags; after it,
// merges or drops the next generation, rebuilds the snapshot and prunes what uses
// fonts that are no longer loaded.
void begin_engine_run(LayoutEngine& engine, const LayoutInput& input);
void begin_engine_pass(LayoutEngine& engine);  // a second pass starts its generation again
void end_engine_run(LayoutEngine& engine, const LayoutInput& input, bool succeeded);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_ENGINE_REUSE_H_

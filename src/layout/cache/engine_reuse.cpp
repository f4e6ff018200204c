// Tested by tests/cpp/layout/cache/incremental_layout_test.cpp.
#include "layout/cache/engine_reuse.h"

#include <algorithm>

#include "layout/cache/block_cache_safety.h"
#include "layout/cache/layout_snapshot.h"
#include "layout/entry/layout_engine.h"

namespace tavro::layout {
namespace {

bool engine_fonts_loaded(const text::FontContext& fonts, const std::vector<text::FontId>& ids) {
  return std::all_of(ids.begin(), ids.end(), [&](text::FontId id) { return fonts.find_loaded(id) != nullptr; });
}

// Fonts that pages of a restart cache draw with, found in their text items.
bool restart_pages_fonts_loaded(const text::FontContext& fonts, const RestartCache& cache) {
  for (const SharedPage& page : cache.pages) {
    std::vector<const std::vector<text::PageItem>*> work{&page->items};
    while (!work.empty()) {
      const std::vector<text::PageItem>* list = work.back();
      work.pop_back();
      for (const text::PageItem& item : *list) {
        if (const auto* plain = std::get_if<text::PlainText>(&item)) {
          if (fonts.find_loaded(plain->font) == nullptr) return false;
        } else if (const auto* rich = std::get_if<text::RichText>(&item)) {
          if (fonts.find_loaded(rich->font) == nullptr) return false;
        } else if (const auto* group = std::get_if<text::Group>(&item)) {
          work.push_back(&group->children);
        } else if (const auto* transformed = std::get_if<text::TransformedGroup>(&item)) {
          work.push_back(&transformed->children);
        }
      }
    }
  }
  return true;
}

}  // namespace

ParagraphReuse begin_paragraph_reuse(LayoutEngine& engine, const oxml::CT_P& paragraph, double width,
                                     std::uint32_t source, const StructureIndex* structure,
                                     std::vector<std::string>& diagnostics) {
  ParagraphReuse reuse;
  if (!engine.new_paragraph_cache || !paragraph_is_cache_safe(paragraph)) return reuse;
  reuse.key.paragraph = &paragraph;
  reuse.key.fingerprint = paragraph_content_fingerprint(paragraph);
  reuse.key.width = width;
  reuse.key.source = source;
  reuse.key.structure = structure != nullptr ? structure->find(source) : nullptr;
  if (engine.inputs_unchanged) {
    if (const CachedParagraphLayout* hit = find_cached_paragraph(engine.paragraph_cache, reuse.key)) {
      diagnostics.insert(diagnostics.end(), hit->diagnostics.begin(), hit->diagnostics.end());
      engine.font_context.record_font_usage(hit->font_ids);
      ++engine.cache_statistics.paragraph_hits;
      reuse.hit = hit;
      return reuse;
    }
  }
  reuse.store = true;
  reuse.diagnostics_before = diagnostics.size();
  engine.font_context.begin_font_usage_log();
  return reuse;
}

void finish_paragraph_reuse(LayoutEngine& engine, ParagraphReuse& reuse, const SharedParagraph& layout,
                            std::uint8_t direction, const std::vector<std::string>& diagnostics) {
  ++engine.cache_statistics.paragraph_layouts;
  if (!reuse.store) return;
  reuse.store = false;
  std::optional<std::vector<text::FontId>> fonts = engine.font_context.take_font_usage_log();
  // A lost log (too many recordings) cannot say which fonts the layout needs.
  if (!fonts || !engine.new_paragraph_cache || !laid_out_paragraph_is_cache_safe(*layout)) return;
  const std::size_t from = std::min(reuse.diagnostics_before, diagnostics.size());
  std::vector<std::string> added(diagnostics.begin() + static_cast<std::ptrdiff_t>(from), diagnostics.end());
  engine.new_paragraph_cache->push(make_cached_paragraph(reuse.key, layout, direction, std::move(added), std::move(*fonts)),
                                   kParagraphCacheBudget);
}

TableReuse begin_table_reuse(LayoutEngine& engine, const oxml::CT_Tbl& table, double width, const IndexPath& path,
                             const SourceTable& sources, const StructureIndex* structure,
                             std::vector<std::string>& diagnostics) {
  TableReuse reuse;
  if (!engine.new_table_cache || !table_is_cache_safe(table)) return reuse;
  reuse.key = table_reuse_key(table, width, path, sources, structure);
  if (engine.inputs_unchanged) {
    if (const CachedTableLayout* hit = find_cached_table(engine.table_cache, reuse.key)) {
      diagnostics.insert(diagnostics.end(), hit->diagnostics.begin(), hit->diagnostics.end());
      engine.font_context.record_font_usage(hit->font_ids);
      ++engine.cache_statistics.table_hits;
      reuse.hit = hit;
      return reuse;
    }
  }
  reuse.store = true;
  reuse.diagnostics_before = diagnostics.size();
  engine.font_context.begin_font_usage_log();
  return reuse;
}

void finish_table_reuse(LayoutEngine& engine, TableReuse& reuse, const std::shared_ptr<const TableLayout>& layout,
                        const std::vector<std::string>& diagnostics) {
  ++engine.cache_statistics.table_layouts;
  if (!reuse.store) return;
  reuse.store = false;
  std::optional<std::vector<text::FontId>> fonts = engine.font_context.take_font_usage_log();
  if (!fonts || !engine.new_table_cache || !table_layout_is_cache_safe(*layout)) return;
  const std::size_t from = std::min(reuse.diagnostics_before, diagnostics.size());
  std::vector<std::string> added(diagnostics.begin() + static_cast<std::ptrdiff_t>(from), diagnostics.end());
  engine.new_table_cache->push(make_cached_table(std::move(reuse.key), layout, std::move(added), std::move(*fonts)),
                               kTableCacheBudget);
}

RestartPagination paginate_through_restart_cache(LayoutEngine& engine, const oxml::CT_Body& body,
                                                 const std::vector<FlowItem>& items, const FootnoteCache& notes,
                                                 const ImageTable& images, const StructureIndex& structure) {
  RestartPagination out;
  if (!engine.retains) {
    out.result = paginate_flow(items, notes, images);
    out.outcome.pages_paginated = out.result.pages.size();
  } else {
    out = paginate_with_restart(engine.restart_cache ? &*engine.restart_cache : nullptr, engine.restart_allowed,
                                body, items, notes, images, structure);
    // The engine's whole budget: what both generations of the paragraph cache hold
    // plus the restart cache stays within the restart limit.
    if (out.next) {
      std::uint64_t held = saturating_add(engine.paragraph_cache.total(),
                                          engine.new_paragraph_cache ? engine.new_paragraph_cache->total() : 0);
      held = saturating_add(held, saturating_add(engine.table_cache.total(),
                                                 engine.new_table_cache ? engine.new_table_cache->total() : 0));
      if (saturating_add(held, out.next->cost) > kRestartMaxBytes) out.next.reset();
    }
  }
  engine.cache_statistics.pages_paginated += out.outcome.pages_paginated;
  engine.cache_statistics.pages_reused += out.outcome.pages_reused;
  return out;
}

void commit_restart_cache(LayoutEngine& engine, std::optional<RestartCache> next) {
  engine.restart_cache = std::move(next);
}

void begin_engine_run(LayoutEngine& engine, const LayoutInput& input) {
  if (!(engine.embedded_fonts == input.embedded_fonts)) {
    engine.paragraph_cache.clear();
    engine.table_cache.clear();
    engine.restart_cache.reset();
    engine.embedded_fonts = input.embedded_fonts;
  }
  engine.inputs_unchanged = engine.snapshot && snapshot_inputs_match(*engine.snapshot, input);
  engine.stories_unchanged = engine.snapshot && snapshot_stories_match(*engine.snapshot, input);
  engine.restart_allowed = engine.inputs_unchanged && engine.stories_unchanged;
  begin_engine_pass(engine);
}

void begin_engine_pass(LayoutEngine& engine) {
  if (engine.retains) {
    engine.new_paragraph_cache.emplace();
    engine.new_table_cache.emplace();
  } else {
    engine.new_paragraph_cache.reset();
    engine.new_table_cache.reset();
  }
}

void end_engine_run(LayoutEngine& engine, const LayoutInput& input, bool succeeded) {
  std::optional<ParagraphReuseCache> next = std::exchange(engine.new_paragraph_cache, std::nullopt);
  std::optional<TableReuseCache> next_tables = std::exchange(engine.new_table_cache, std::nullopt);
  const bool inputs_unchanged = engine.inputs_unchanged;
  const bool stories_unchanged = engine.stories_unchanged;
  engine.inputs_unchanged = engine.stories_unchanged = engine.restart_allowed = false;
  if (succeeded && engine.retains) {
    if (!inputs_unchanged) engine.paragraph_cache.clear();
    if (!inputs_unchanged) engine.table_cache.clear();
    if (!inputs_unchanged || !stories_unchanged) engine.snapshot = build_layout_snapshot(input);
    if (next) engine.paragraph_cache.merge(std::move(*next), kParagraphCacheBudget);
    if (next_tables) engine.table_cache.merge(std::move(*next_tables), kTableCacheBudget);
  }
  // Whatever draws with a font that the run let go is laid out again when needed.
  const text::FontContext& fonts = engine.font_context;
  engine.paragraph_cache.retain(
      [&](const CachedParagraphLayout& entry) { return engine_fonts_loaded(fonts, entry.item_fonts); });
  engine.table_cache.retain(
      [&](const CachedTableLayout& entry) { return engine_fonts_loaded(fonts, entry.item_fonts); });
  if (engine.restart_cache && !restart_pages_fonts_loaded(fonts, *engine.restart_cache)) engine.restart_cache.reset();
}

}  // namespace tavro::layout

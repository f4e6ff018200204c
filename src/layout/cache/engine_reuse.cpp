// Tested by tests/cpp/layout/cache/incremental_layout_test.cpp.
#include "layout/cache/engine_reuse.h"

#include <algorithm>
#include <utility>

#include "layout/cache/block_cache_safety.h"
#include "layout/cache/block_retag.h"
#include "layout/cache/layout_snapshot.h"
#include "layout/entry/layout_engine.h"
#include "layout/float/anchor_pass.h"
#include "layout/flow/body_blocks.h"
#include "layout/flow/page_finishing.h"

namespace tavro::layout {
namespace {

bool engine_fonts_loaded(const text::FontContext& fonts, const std::vector<text::FontId>& ids) {
  return std::all_of(ids.begin(), ids.end(), [&](text::FontId id) { return fonts.find_loaded(id) != nullptr; });
}

// Fonts that pages of a restart cache draw with, noted per page as it was kept.
bool restart_pages_fonts_loaded(const text::FontContext& fonts, const RestartCache& cache) {
  return std::all_of(cache.pages.begin(), cache.pages.end(),
                     [&](const KeptPage& page) { return engine_fonts_loaded(fonts, page.fonts); });
}

std::size_t engine_body_source_count(const SourceTable& sources) {
  std::size_t count = 0;
  for (const SourceKey& key : sources.keys) count += key.story.kind == SourceStoryKind::Body ? 1 : 0;
  return count;
}

bool engine_story_is_plain(const HeaderFooterStory& story) {
  return std::all_of(story.blocks.begin(), story.blocks.end(), [](const HeaderFooterBlock& block) {
    return block.paragraph && !block.table && laid_out_paragraph_is_cache_safe(*block.paragraph);
  });
}

// The fonts a watermark's text draws with.
bool engine_items_fonts_loaded(const text::FontContext& fonts, const std::vector<text::PageItem>& items) {
  std::vector<text::FontId> ids;
  collect_page_font_ids(items, ids);
  return engine_fonts_loaded(fonts, ids);
}

bool engine_stories_fonts_loaded(const text::FontContext& fonts, const HeaderFooterMemo& memo) {
  for (const auto& entry : memo.stories) {
    for (const HeaderFooterBlock& block : entry.second->blocks) {
      if (block.paragraph && !engine_fonts_loaded(fonts, paragraph_item_fonts(*block.paragraph))) return false;
    }
    if (entry.second->watermark && !engine_items_fonts_loaded(fonts, entry.second->watermark->children)) return false;
  }
  return true;
}

}  // namespace

HeaderFooterMemo retained_header_footers(LayoutEngine& engine, const SourceTable& sources) {
  if (!engine.retains || !engine.inputs_unchanged || !engine.header_footers) return {};
  const RetainedHeaderFooters& kept = *engine.header_footers;
  const std::size_t body = engine_body_source_count(sources);
  if (kept.source_count != sources.keys.size() || kept.body_sources != body) {
    // The stories' ids follow the body's: when only the body has more or fewer ids (and
    // the notes after the stories are as they were), the stories are the same ones
    // under ids moved by as many, and are kept as copies carrying the moved ids.
    if (!engine.stories_unchanged || kept.source_count < kept.body_sources || sources.keys.size() < body ||
        kept.source_count - kept.body_sources != sources.keys.size() - body) {
      return {};
    }
    const std::int64_t by = static_cast<std::int64_t>(body) - static_cast<std::int64_t>(kept.body_sources);
    const auto first_moved = static_cast<std::uint32_t>(kept.body_sources + 1);
    HeaderFooterMemo moved;
    for (const auto& [key, story] : kept.memo.stories) {
      auto copy = std::make_shared<HeaderFooterStory>(*story);
      for (HeaderFooterBlock& block : copy->blocks) {
        if (!block.paragraph) continue;
        auto paragraph = std::make_shared<LaidOutParagraph>(*block.paragraph);
        move_block_item_tags(*paragraph, first_moved, by);
        block.paragraph = std::move(paragraph);
      }
      moved.stories.emplace(key, std::move(copy));
    }
    moved.kept = kept.memo.kept;
    // Kept under the moved ids from now on, so that the copies count as taken (not laid
    // out) at the end of the run, and the next run takes them as they are.
    engine.header_footers = RetainedHeaderFooters{std::move(moved), sources.keys.size(), body, kept.cost};
    return engine.header_footers->memo;
  }
  return kept.memo;
}

void retain_header_footers(LayoutEngine& engine, const LayoutInput& input, const SourceTable& sources,
                           const HeaderFooterMemo& memo) {
  // Taken: the kept stories the run showed as they were (their keys held at every
  // reference that showed them); the others were laid out.
  std::size_t taken = 0;
  if (engine.header_footers && engine.inputs_unchanged) {
    for (const auto& entry : engine.header_footers->memo.stories) {
      auto found = memo.stories.find(entry.first);
      if (found != memo.stories.end() && found->second == entry.second && memo.kept.count(entry.first) != 0) ++taken;
    }
  }
  engine.cache_statistics.header_footer_hits += taken;
  engine.cache_statistics.header_footer_layouts += memo.stories.size() - std::min(taken, memo.stories.size());
  engine.header_footers.reset();
  if (!engine.retains) return;
  // Story by story, in key order, while the budget lasts.
  RetainedHeaderFooters kept;
  kept.source_count = sources.keys.size();
  kept.body_sources = engine_body_source_count(sources);
  for (const auto& [key, story] : memo.stories) {
    if (memo.diagnosed.count(key) != 0 || !engine_story_is_plain(*story)) continue;
    const std::string& rel_id = std::get<0>(key);
    const oxml::CT_HdrFtr* part = std::get<1>(key) ? input.header(rel_id) : input.footer(rel_id);
    if (part == nullptr || !header_footer_part_is_retainable(*part)) continue;
    std::shared_ptr<const HeaderFooterCacheKey> cache_key = header_footer_cache_key(memo, key, *part);
    if (!cache_key) continue;
    const std::uint64_t cost = header_footer_story_cost(key, *cache_key, *story);
    if (cost > kHeaderFooterCacheBudget.largest_entry || kept.memo.stories.size() >= kHeaderFooterCacheBudget.most_entries ||
        saturating_add(kept.cost, cost) > kHeaderFooterCacheBudget.total) {
      continue;
    }
    kept.cost = saturating_add(kept.cost, cost);
    kept.memo.stories.emplace(key, story);
    kept.memo.kept.emplace(key, std::move(cache_key));
  }
  if (!kept.memo.stories.empty()) engine.header_footers = std::move(kept);
}

namespace {

// A hit: its diagnostics again, its fonts counted as used. Otherwise the layout to come
// is recorded, so that it can be kept.
template <class Reuse, class Entry>
void engine_look_up(LayoutEngine& engine, Reuse& reuse, const Entry* hit, std::uint64_t& hits,
                    std::vector<std::string>& diagnostics) {
  if (hit != nullptr) {
    diagnostics.insert(diagnostics.end(), hit->diagnostics.begin(), hit->diagnostics.end());
    engine.font_context.record_font_usage(hit->font_ids);
    reuse.fonts = hit->font_ids;
    ++hits;
    reuse.hit = hit;
    return;
  }
  reuse.store = true;
  reuse.diagnostics_before = diagnostics.size();
  engine.font_context.begin_font_usage_log();
}

// After a layout that is to be kept: the fonts it recorded and the diagnostics it
// added; nothing when the record was lost (too many recordings cannot say which fonts
// the layout needs).
template <class Reuse>
std::optional<std::pair<std::vector<text::FontId>, std::vector<std::string>>> engine_take_recording(
    LayoutEngine& engine, Reuse& reuse, const std::vector<std::string>& diagnostics) {
  if (!reuse.store) return std::nullopt;
  reuse.store = false;
  std::optional<std::vector<text::FontId>> fonts = engine.font_context.take_font_usage_log();
  if (!fonts) return std::nullopt;
  const std::size_t from = std::min(reuse.diagnostics_before, diagnostics.size());
  return std::make_pair(std::move(*fonts), std::vector<std::string>(
                                               diagnostics.begin() + static_cast<std::ptrdiff_t>(from), diagnostics.end()));
}

}  // namespace

ParagraphReuse begin_paragraph_reuse(LayoutEngine& engine, const oxml::CT_P& paragraph, double width,
                                     std::uint32_t source, const StructureIndex* structure,
                                     std::vector<std::string>& diagnostics) {
  ParagraphReuse reuse;
  if (!engine.new_paragraph_cache) return reuse;
  if (!paragraph_is_cache_safe(paragraph)) {
    // Never kept; but a restart may leave it unlaid-out on a kept page (it ends a
    // section, or refers to a note), and records the fonts its layout uses in its place.
    if (paragraph_is_restart_safe(paragraph)) {
      reuse.record = true;
      engine.font_context.begin_font_usage_log();
    }
    return reuse;
  }
  reuse.key.paragraph = &paragraph;
  reuse.key.fingerprint = paragraph_content_fingerprint(paragraph);
  reuse.key.width = width;
  reuse.key.source = source;
  reuse.key.structure = structure != nullptr ? structure->find(source) : nullptr;
  const CachedParagraphLayout* hit =
      engine.inputs_unchanged ? find_cached_paragraph(engine.paragraph_cache, reuse.key) : nullptr;
  if (hit == nullptr && engine.inputs_unchanged) {
    // An insertion or removal before it moved its id: its layout holds, its tags do not.
    hit = find_retaggable_paragraph(engine.paragraph_cache, reuse.key);
    if (hit != nullptr) {
      auto copy = std::make_shared<LaidOutParagraph>(*hit->layout);
      assign_block_item_tags(*copy, source);
      stamp_paragraph_structure(*copy, structure, source);
      reuse.retagged = std::move(copy);
      ++engine.cache_statistics.paragraph_retags;
    }
  }
  engine_look_up(engine, reuse, hit, engine.cache_statistics.paragraph_hits, diagnostics);
  if (reuse.retagged && engine.new_paragraph_cache) {
    // Kept under its new ids, so that the next run hits it as it is.
    engine.new_paragraph_cache->push(
        make_cached_paragraph(reuse.key, reuse.retagged, hit->direction, hit->diagnostics, hit->font_ids),
        kParagraphCacheBudget);
  }
  return reuse;
}

void finish_paragraph_reuse(LayoutEngine& engine, ParagraphReuse& reuse, const SharedParagraph& layout,
                            std::uint8_t direction, const std::vector<std::string>& diagnostics) {
  ++engine.cache_statistics.paragraph_layouts;
  if (reuse.record) {
    reuse.record = false;
    reuse.fonts = engine.font_context.take_font_usage_log();
    return;
  }
  auto recorded = engine_take_recording(engine, reuse, diagnostics);
  if (recorded) reuse.fonts = recorded->first;
  if (!recorded || !engine.new_paragraph_cache || !laid_out_paragraph_is_cache_safe(*layout)) return;
  engine.new_paragraph_cache->push(
      make_cached_paragraph(reuse.key, layout, direction, std::move(recorded->second), std::move(recorded->first)),
      kParagraphCacheBudget);
}

TableReuse begin_table_reuse(LayoutEngine& engine, const oxml::CT_Tbl& table, double width, const IndexPath& path,
                             const SourceTable& sources, const StructureIndex* structure,
                             std::vector<std::string>& diagnostics) {
  TableReuse reuse;
  if (!engine.new_table_cache || !table_is_cache_safe(table)) return reuse;
  reuse.key = table_reuse_key(table, width, path, sources, structure);
  const CachedTableLayout* hit = engine.inputs_unchanged ? find_cached_table(engine.table_cache, reuse.key) : nullptr;
  if (hit == nullptr && engine.inputs_unchanged) {
    // An insertion or removal before it moved its paragraphs' ids: its layout holds.
    hit = find_retaggable_table(engine.table_cache, reuse.key);
    if (hit != nullptr) {
      reuse.retagged = retag_cached_table(*hit, reuse.key, structure);
      ++engine.cache_statistics.table_retags;
    }
  }
  engine_look_up(engine, reuse, hit, engine.cache_statistics.table_hits, diagnostics);
  if (reuse.retagged && engine.new_table_cache) {
    // Kept under its new ids, so that the next run hits it as it is.
    engine.new_table_cache->push(make_cached_table(reuse.key, reuse.retagged, hit->diagnostics, hit->font_ids),
                                 kTableCacheBudget);
  }
  return reuse;
}

void finish_table_reuse(LayoutEngine& engine, TableReuse& reuse, const std::shared_ptr<const TableLayout>& layout,
                        const std::vector<std::string>& diagnostics) {
  ++engine.cache_statistics.table_layouts;
  auto recorded = engine_take_recording(engine, reuse, diagnostics);
  if (!recorded || !engine.new_table_cache || !table_layout_is_cache_safe(*layout)) return;
  engine.new_table_cache->push(
      make_cached_table(std::move(reuse.key), layout, std::move(recorded->second), std::move(recorded->first)),
      kTableCacheBudget);
}

RestartLayoutPlan plan_body_layout(LayoutEngine& engine, const oxml::CT_Body& body, const SourceTable& sources,
                                   const StructureIndex& structure, std::optional<std::vector<std::string>> written) {
  if (!engine.retains) return {};
  return plan_restart_layout(engine.restart_cache ? &*engine.restart_cache : nullptr, engine.restart_allowed, body,
                             sources, structure, std::move(written));
}

bool body_plan_writes_body(const LayoutEngine& engine) {
  return engine.retains &&
         restart_plan_writes_body(engine.restart_cache ? &*engine.restart_cache : nullptr, engine.restart_allowed);
}

void record_skipped_paragraph(LayoutEngine& engine, const RestartLayoutPlan& plan, std::size_t body_index) {
  if (body_index < plan.fonts.size() && plan.fonts[body_index]) {
    engine.font_context.record_font_usage(*plan.fonts[body_index]);
  }
  ++engine.cache_statistics.paragraphs_on_kept_pages;
}

void note_paragraph_fonts(RestartLayoutPlan& plan, std::size_t body_index, const ParagraphReuse& reuse) {
  if (body_index < plan.fonts.size()) plan.fonts[body_index] = reuse.fonts;
}

RestartPagination paginate_through_restart_cache(LayoutEngine& engine, const oxml::CT_Body& body,
                                                 const std::vector<FlowItem>& items, const FootnoteCache& notes,
                                                 const ImageTable& images, const SourceTable& sources,
                                                 const StructureIndex& structure, RestartLayoutPlan& plan,
                                                 bool clean) {
  RestartPagination out;
  if (!engine.retains) {
    PaginationOptions whole;
    whole.fonts = &engine.font_context;  // lines are broken again around floats
    out.result = paginate_with_anchor_pass(items, notes, images, whole);
    out.outcome.pages_paginated = out.result.pages.size();
  } else {
    out = paginate_with_restart(engine.restart_cache ? &*engine.restart_cache : nullptr, engine.restart_allowed,
                                body, items, notes, images, sources, structure, &engine.font_context, plan, clean);
    // The engine's whole budget: what both generations of the paragraph and table
    // caches hold plus the restart cache stays within the restart limit. The kept
    // pages are worth more than laid-out paragraphs (a lazy pass lays out only a few
    // pages' worth), so paragraphs give way to them, oldest first; a restart cache
    // that does not fit even then is not kept.
    // Entries count as well as bytes: a restart cache holds an entry per page (or per
    // checkpoint, when it has more), the kept headers and footers one per story. Those
    // are kept after this, so their whole budget is set aside.
    if (out.next) {
      const std::uint64_t tables = saturating_add(
          engine.table_cache.total(), engine.new_table_cache ? engine.new_table_cache->total() : 0);
      const std::uint64_t fixed =
          saturating_add(saturating_add(tables, out.next->cost), kHeaderFooterCacheBudget.total);
      const std::size_t fixed_entries =
          engine.table_cache.size() + (engine.new_table_cache ? engine.new_table_cache->size() : 0) +
          kHeaderFooterCacheBudget.most_entries + std::max(out.next->pages.size(), out.next->checkpoints.size());
      if (fixed > kRestartMaxBytes || fixed_entries > kRestartMaxEntries) {
        out.next.reset();
      } else {
        const std::uint64_t room = kRestartMaxBytes - fixed;
        const std::size_t entry_room = kRestartMaxEntries - fixed_entries;
        const std::uint64_t newer = engine.new_paragraph_cache ? engine.new_paragraph_cache->total() : 0;
        const std::size_t newer_entries = engine.new_paragraph_cache ? engine.new_paragraph_cache->size() : 0;
        engine.paragraph_cache.shrink_to(room > newer ? room - newer : 0,
                                         entry_room > newer_entries ? entry_room - newer_entries : 0);
        if (engine.new_paragraph_cache) {
          engine.new_paragraph_cache->shrink_to(room - engine.paragraph_cache.total(),
                                                entry_room - engine.paragraph_cache.size());
        }
      }
    }
  }
  engine.cache_statistics.pages_paginated += out.outcome.pages_paginated;
  engine.cache_statistics.pages_reused += out.outcome.pages_reused;
  engine.cache_statistics.pages_retagged += out.outcome.pages_retagged;
  return out;
}

void commit_restart_cache(LayoutEngine& engine, std::optional<RestartCache> next) {
  if (next) release_kept_pages(*next);
  engine.restart_cache = std::move(next);
}

void begin_engine_run(LayoutEngine& engine, const LayoutInput& input) {
  if (!(engine.embedded_fonts == input.embedded_fonts)) {
    engine.paragraph_cache.clear();
    engine.table_cache.clear();
    engine.restart_cache.reset();
    engine.header_footers.reset();
    engine.embedded_fonts = input.embedded_fonts;
  }
  engine.wrapping_anchors = blocks_have_wrapping_anchor(list_body_blocks(input.body), input.revision_markup);
  engine.inputs_unchanged = engine.snapshot && snapshot_inputs_match(*engine.snapshot, input, engine.wrapping_anchors);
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
    if (!inputs_unchanged || !stories_unchanged) {
      engine.snapshot = build_retained_snapshot(input, engine.text_pairs, engine.wrapping_anchors);
    } else if (engine.snapshot) {
      engine.snapshot->retained_pairs = bound_retained_pairs(engine.text_pairs);
    }
    if (next) engine.paragraph_cache.merge(std::move(*next), kParagraphCacheBudget);
    if (next_tables) engine.table_cache.merge(std::move(*next_tables), kTableCacheBudget);
  }
  // Whatever draws with a font that the run let go is laid out again when needed.
  const text::FontContext& fonts = engine.font_context;
  engine.paragraph_cache.retain(
      [&](const CachedParagraphLayout& entry) { return engine_fonts_loaded(fonts, entry.item_fonts); });
  engine.table_cache.retain(
      [&](const CachedTableLayout& entry) { return engine_fonts_loaded(fonts, entry.item_fonts); });
  if (engine.header_footers && !engine_stories_fonts_loaded(fonts, engine.header_footers->memo)) {
    engine.header_footers.reset();
  }
  if (engine.restart_cache && !restart_pages_fonts_loaded(fonts, *engine.restart_cache)) engine.restart_cache.reset();
}

}  // namespace tavro::layout

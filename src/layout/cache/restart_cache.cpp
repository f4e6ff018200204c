// Tested by tests/cpp/layout/cache/incremental_layout_test.cpp.
//
// The plan, in order: is this pass one that may keep a cache (one section, every item
// a cache-safe paragraph); may it use the kept one (inputs unchanged, as many items,
// the same structure entries); the prefix and suffix of unchanged items; the restart
// checkpoint (the last kept one before the first changed item whose preceding
// paragraph does not keep with it, and whose own keep-with-next chain ends before the
// change, since a placement looks ahead along that chain);
// the stop checkpoints (every kept one in the unchanged tail after the restart). Then
// pagination from the restart, and the merge: kept pages, fragments, outline entries
// and checkpoints before the restart, the new ones, and the kept ones from the stop on.
#include "layout/cache/restart_cache.h"

#include <algorithm>
#include <limits>
#include <variant>

#include "layout/cache/block_cache_safety.h"
#include "layout/cache/paragraph_reuse_cache.h"
#include "layout/cache/reuse_queue.h"
#include "layout/float/anchor_pass.h"

namespace tavro::layout {
namespace {

std::uint64_t restart_page_item_heap_size(const std::vector<text::PageItem>& top) {
  std::uint64_t size = 0;
  std::vector<const std::vector<text::PageItem>*> work{&top};
  while (!work.empty()) {
    const std::vector<text::PageItem>* list = work.back();
    work.pop_back();
    size = saturating_add(size, list->capacity() * sizeof(text::PageItem));
    for (const text::PageItem& item : *list) {
      if (const auto* plain = std::get_if<text::PlainText>(&item)) {
        size = saturating_add(size, plain->text.capacity() + plain->glyph_ids.capacity() * 2 +
                                        plain->advances.capacity() * 8);
      } else if (const auto* rich = std::get_if<text::RichText>(&item)) {
        size = saturating_add(size, rich->text.capacity() + rich->glyph_ids.capacity() * 2 +
                                        8 * (rich->x_advances.capacity() + rich->y_advances.capacity() +
                                             rich->x_offsets.capacity() + rich->y_offsets.capacity()) +
                                        rich->clusters.capacity() * sizeof(text::GlyphCluster));
      } else if (const auto* image = std::get_if<text::Image>(&item)) {
        size = saturating_add(size, image->data.capacity() + image->format_hint.capacity());
      } else if (const auto* group = std::get_if<text::Group>(&item)) {
        work.push_back(&group->children);
      } else if (const auto* transformed = std::get_if<text::TransformedGroup>(&item)) {
        work.push_back(&transformed->children);
      }
    }
  }
  return size;
}

// A body of one section whose items are all cache-safe paragraphs, one flow item each
// after the section start. A placeholder of a lazy pass (no layout) stands for a kept
// item that was such a paragraph when the kept cache was made.
bool restart_pass_eligible(const oxml::CT_Body& body, const std::vector<FlowItem>& items) {
  if (items.size() != body.items.size() + 1) return false;
  const auto* section = std::get_if<FlowSectionStart>(&items[0]);
  if (section == nullptr || section->page_number_start) return false;
  for (std::size_t i = 0; i < body.items.size(); ++i) {
    const auto* paragraph = std::get_if<oxml::CT_P>(&body.items[i]);
    const auto* flow = std::get_if<FlowParagraph>(&items[i + 1]);
    if (paragraph == nullptr || flow == nullptr || !paragraph_is_cache_safe(*paragraph) ||
        (flow->paragraph && !laid_out_paragraph_is_cache_safe(*flow->paragraph))) {
      return false;
    }
  }
  return true;
}

bool restart_item_unchanged(const RestartCache& cache, std::size_t old_index, const oxml::CT_P& paragraph,
                            std::uint64_t fingerprint) {
  return cache.fingerprints[old_index] == fingerprint && cache.paragraphs[old_index] == paragraph;
}

struct RestartPlan {
  bool unchanged = false;
  std::optional<PaginationCheckpoint> restart;
  std::vector<PaginationCheckpoint> stops;
};

// `keeps(flow_index)`: whether that item keeps with the next one; asked only of items
// before the first change.
template <class KeepsWithNext>
RestartPlan plan_restart(const RestartCache& cache, const std::vector<const oxml::CT_P*>& paragraphs,
                         const std::vector<std::uint64_t>& fingerprints, const KeepsWithNext& keeps) {
  RestartPlan plan;
  const std::size_t n = paragraphs.size();
  std::size_t prefix = 0;
  while (prefix < n && restart_item_unchanged(cache, prefix, *paragraphs[prefix], fingerprints[prefix])) ++prefix;
  if (prefix == n) {
    plan.unchanged = true;
    return plan;
  }
  std::size_t suffix = 0;
  while (suffix < n - prefix &&
         restart_item_unchanged(cache, n - 1 - suffix, *paragraphs[n - 1 - suffix], fingerprints[n - 1 - suffix])) {
    ++suffix;
  }
  const std::size_t first_changed = prefix + 1;  // as a flow item
  // Strictly before the change: an item began a clean page because it did not fit
  // where it stood, which a changed item may now do.
  for (auto it = cache.checkpoints.rbegin(); it != cache.checkpoints.rend(); ++it) {
    if (it->item >= first_changed || it->item < 2 || it->page_index == 0) continue;
    if (keeps(it->item - 1)) continue;
    // Whether the item began a page may have hung on the items it keeps with: they
    // must all come before the change too.
    std::size_t chain_end = it->item;
    while (chain_end < first_changed && keeps(chain_end)) ++chain_end;
    if (chain_end >= first_changed) continue;
    plan.restart = *it;
    break;
  }
  const std::size_t tail = n - suffix + 1;  // the first unchanged flow item of the tail
  const std::size_t after = plan.restart ? plan.restart->item : 0;
  for (const PaginationCheckpoint& checkpoint : cache.checkpoints) {
    if (checkpoint.item >= tail && checkpoint.item > after) plan.stops.push_back(checkpoint);
  }
  return plan;
}

// The body's items as paragraphs with their fingerprints; none when one is not a
// cache-safe paragraph.
bool restart_body_paragraphs(const oxml::CT_Body& body, std::vector<const oxml::CT_P*>& paragraphs,
                             std::vector<std::uint64_t>& fingerprints) {
  paragraphs.reserve(body.items.size());
  fingerprints.reserve(body.items.size());
  for (const oxml::BodyItem& item : body.items) {
    const auto* paragraph = std::get_if<oxml::CT_P>(&item);
    if (paragraph == nullptr || !paragraph_is_cache_safe(*paragraph)) return false;
    paragraphs.push_back(paragraph);
    fingerprints.push_back(paragraph_content_fingerprint(*paragraph));
  }
  return true;
}

bool restart_cache_usable(const RestartCache* cache, bool allowed, std::size_t count,
                          const StructureIndex& structure) {
  return allowed && cache != nullptr && cache->paragraphs.size() == count &&
         cache->structure.paragraphs == structure.paragraphs;
}

std::uint64_t restart_cache_cost(const RestartCache& cache) {
  std::uint64_t cost = sizeof(RestartCache);
  for (const oxml::CT_P& paragraph : cache.paragraphs) {
    cost = saturating_add(cost, sizeof(oxml::CT_P) + 8 + paragraph_source_heap_size(paragraph));
  }
  for (const SharedPage& page : cache.pages) {
    cost = saturating_add(cost, sizeof(LayoutPageRecord) + restart_page_item_heap_size(page->items));
  }
  for (const auto& list : cache.fragments) {
    cost = saturating_add(cost, sizeof(list) + list.capacity() * sizeof(LayoutFragmentRecord));
  }
  for (const HeadingOutlineEntry& entry : cache.outline) {
    cost = saturating_add(cost, sizeof(entry) + entry.title.capacity());
  }
  cost = saturating_add(cost, cache.checkpoints.capacity() * sizeof(PaginationCheckpoint));
  cost = saturating_add(cost, cache.structure.paragraphs.size() * (sizeof(ParagraphStructure) + 16));
  cost = saturating_add(cost, cache.keep_next.capacity());
  for (const auto& fonts : cache.item_fonts) {
    cost = saturating_add(cost, sizeof(fonts) + fonts.capacity() * sizeof(text::FontId));
  }
  return cost;
}

std::vector<std::vector<LayoutFragmentRecord>> restart_fragments_by_item(
    const std::vector<std::pair<std::uint64_t, LayoutFragmentRecord>>& fragments, std::size_t count) {
  std::vector<std::vector<LayoutFragmentRecord>> lists(count);
  for (const auto& [index, fragment] : fragments) {
    if (index < count) lists[index].push_back(fragment);
  }
  return lists;
}

// Kept pages, fragments, outline entries and checkpoints before `restart`, then the
// new ones, then the kept ones from the stop checkpoint that was met.
PaginationResult merge_restarted(const RestartCache& cache, const PaginationCheckpoint& restart,
                                 PaginationResult fresh, std::size_t body_count) {
  PaginationResult merged;
  const std::uint64_t head_pages = restart.page_index;
  merged.pages.assign(cache.pages.begin(), cache.pages.begin() + static_cast<std::ptrdiff_t>(head_pages));
  for (SharedPage& page : fresh.pages) merged.pages.push_back(std::move(page));
  const std::size_t restart_body = restart.item - 1;
  for (std::size_t i = 0; i < restart_body && i < body_count; ++i) {
    for (const LayoutFragmentRecord& fragment : cache.fragments[i]) merged.fragments.emplace_back(i, fragment);
  }
  for (auto& pair : fresh.fragments) merged.fragments.push_back(std::move(pair));
  for (const HeadingOutlineEntry& entry : cache.outline) {
    if (entry.page_index < head_pages) merged.outline.push_back(entry);
  }
  // A heading that met the stop checkpoint by moving to its page has its entry in both.
  const std::uint64_t stop_page =
      fresh.stopped && fresh.matched ? fresh.matched->page_index : std::numeric_limits<std::uint64_t>::max();
  for (HeadingOutlineEntry& entry : fresh.outline) {
    if (entry.page_index < stop_page) merged.outline.push_back(std::move(entry));
  }
  for (const PaginationCheckpoint& checkpoint : cache.checkpoints) {
    if (checkpoint.item <= restart.item) merged.checkpoints.push_back(checkpoint);
  }
  for (const PaginationCheckpoint& checkpoint : fresh.checkpoints) merged.checkpoints.push_back(checkpoint);
  if (fresh.stopped && fresh.matched) {
    const PaginationCheckpoint& stop = *fresh.matched;
    merged.pages.insert(merged.pages.end(), cache.pages.begin() + static_cast<std::ptrdiff_t>(stop.page_index),
                        cache.pages.end());
    for (std::size_t i = stop.item - 1; i < body_count; ++i) {
      for (const LayoutFragmentRecord& fragment : cache.fragments[i]) merged.fragments.emplace_back(i, fragment);
    }
    for (const HeadingOutlineEntry& entry : cache.outline) {
      if (entry.page_index >= stop.page_index) merged.outline.push_back(entry);
    }
    for (const PaginationCheckpoint& checkpoint : cache.checkpoints) {
      if (checkpoint.item > stop.item) merged.checkpoints.push_back(checkpoint);
    }
  }
  std::stable_sort(merged.checkpoints.begin(), merged.checkpoints.end(),
                   [](const PaginationCheckpoint& a, const PaginationCheckpoint& b) { return a.item < b.item; });
  merged.checkpoints.erase(std::unique(merged.checkpoints.begin(), merged.checkpoints.end()),
                           merged.checkpoints.end());
  return merged;
}

PaginationResult restart_unchanged_result(const RestartCache& cache) {
  PaginationResult result;
  result.pages = cache.pages;
  for (std::size_t i = 0; i < cache.fragments.size(); ++i) {
    for (const LayoutFragmentRecord& fragment : cache.fragments[i]) result.fragments.emplace_back(i, fragment);
  }
  result.outline = cache.outline;
  result.checkpoints = cache.checkpoints;
  return result;
}

}  // namespace

RestartLayoutPlan plan_restart_layout(const RestartCache* cache, bool allowed, const oxml::CT_Body& body,
                                      const StructureIndex& structure) {
  RestartLayoutPlan plan;
  const std::size_t n = body.items.size();
  plan.fonts.assign(n, std::nullopt);
  if (!restart_cache_usable(cache, allowed, n, structure) || !cache->lazy_ready || cache->keep_next.size() != n ||
      cache->item_fonts.size() != n) {
    return plan;
  }
  std::vector<const oxml::CT_P*> paragraphs;
  std::vector<std::uint64_t> fingerprints;
  if (!restart_body_paragraphs(body, paragraphs, fingerprints)) return plan;
  // Before the change every item equals the kept one, so it keeps with the next as it did.
  RestartPlan restart =
      plan_restart(*cache, paragraphs, fingerprints, [&](std::size_t flow) { return cache->keep_next[flow - 1] != 0; });
  if (!restart.unchanged && !restart.restart) return plan;
  plan.lazy = true;
  if (restart.unchanged) {
    plan.first = plan.end = n;
  } else {
    plan.first = restart.restart->item - 1;
    // Past the stop checkpoints, and past the item after the last of them, since the
    // paginator looks one item ahead of a keep-with-next paragraph (and along a chain
    // of them): the stretch ends with an item that does not keep with its next.
    std::size_t end_flow = n + 1;
    if (restart.stops.size() >= kLazyStopWindow) {
      end_flow = restart.stops[kLazyStopWindow - 1].item + 2;
      while (end_flow < n + 1 && cache->keep_next[end_flow - 2] != 0) ++end_flow;
      end_flow = std::min(end_flow, n + 1);
    }
    plan.end = end_flow - 1;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (plan.skips(i)) plan.fonts[i] = cache->item_fonts[i];
  }
  return plan;
}

RestartPagination paginate_with_restart(const RestartCache* cache, bool allowed, const oxml::CT_Body& body,
                                        const std::vector<FlowItem>& items, const FootnoteCache& notes,
                                        const ImageTable& images, const StructureIndex& structure,
                                        const text::FontContext* fonts, const RestartLayoutPlan& plan, bool clean) {
  RestartPagination out;
  PaginationOptions whole;
  whole.fonts = fonts;
  bool eligible = restart_pass_eligible(body, items);
  std::vector<const oxml::CT_P*> paragraphs;
  std::vector<std::uint64_t> fingerprints;
  if (eligible) eligible = restart_body_paragraphs(body, paragraphs, fingerprints);
  const bool usable = eligible && restart_cache_usable(cache, allowed, paragraphs.size(), structure);
  if (plan.lazy && !usable) {
    out.incomplete = true;
    return out;
  }
  const auto keeps = [&](std::size_t flow) {
    const auto* paragraph = std::get_if<FlowParagraph>(&items[flow]);
    if (paragraph != nullptr && paragraph->paragraph) return paragraph->paragraph->keep_next;
    return cache != nullptr && flow - 1 < cache->keep_next.size() && cache->keep_next[flow - 1] != 0;
  };
  std::optional<PaginationCheckpoint> restart;
  if (usable) {
    RestartPlan planned = plan_restart(*cache, paragraphs, fingerprints, keeps);
    if (plan.lazy && !planned.unchanged && !planned.restart) {
      out.incomplete = true;
      return out;
    }
    if (planned.unchanged) {
      out.result = restart_unchanged_result(*cache);
      out.outcome.pages_reused = cache->pages.size();
    } else if (planned.restart) {
      PaginationOptions options;
      options.start_item = planned.restart->item;
      options.fresh = false;
      options.first_page_index = planned.restart->page_index + 1;
      options.first_displayed_page = planned.restart->displayed_page;
      options.fonts = fonts;
      // A lazy pass paginates only the laid-out stretch, and must meet the kept pages in it.
      const bool stretch = plan.lazy && plan.end < paragraphs.size();
      std::vector<FlowItem> laid_out;
      if (stretch) {
        laid_out.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(plan.end + 1));
        for (const PaginationCheckpoint& stop : planned.stops) {
          if (stop.item < laid_out.size()) options.targets.push_back(stop);
        }
      } else {
        options.targets = std::move(planned.stops);
      }
      PaginationResult fresh = paginate_flow(stretch ? laid_out : items, notes, images, options);
      out.outcome.pages_paginated = fresh.pages.size();
      if (stretch && !(fresh.stopped && fresh.matched)) {
        out.incomplete = true;
        return out;
      }
      out.outcome.pages_reused = planned.restart->page_index;
      if (fresh.stopped && fresh.matched) out.outcome.pages_reused += cache->pages.size() - fresh.matched->page_index;
      out.result = merge_restarted(*cache, *planned.restart, std::move(fresh), paragraphs.size());
      restart = planned.restart;
    } else {
      out.result = paginate_with_anchor_pass(items, notes, images, whole);
      out.outcome.pages_paginated = out.result.pages.size();
    }
  } else {
    out.result = paginate_with_anchor_pass(items, notes, images, whole);
    out.outcome.pages_paginated = out.result.pages.size();
  }
  if (!eligible || out.result.pages.size() > kRestartMaxPages || out.result.checkpoints.size() > kRestartMaxPages) {
    return out;
  }
  RestartCache next;
  next.paragraphs.reserve(paragraphs.size());
  for (const oxml::CT_P* paragraph : paragraphs) next.paragraphs.push_back(*paragraph);
  next.fingerprints = std::move(fingerprints);
  next.pages = out.result.pages;
  next.fragments = restart_fragments_by_item(out.result.fragments, paragraphs.size());
  next.outline = out.result.outline;
  next.checkpoints = out.result.checkpoints;
  next.structure = structure;
  next.keep_next.resize(paragraphs.size());
  next.item_fonts.resize(paragraphs.size());
  next.lazy_ready = clean && plan.fonts.size() == paragraphs.size();
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    next.keep_next[i] = keeps(i + 1) ? 1 : 0;
    if (i < plan.fonts.size() && plan.fonts[i]) {
      next.item_fonts[i] = *plan.fonts[i];
    } else {
      next.lazy_ready = false;
    }
  }
  next.cost = restart_cache_cost(next);
  if (next.cost <= kRestartMaxBytes) out.next = std::move(next);
  return out;
}

}  // namespace tavro::layout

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
#include <atomic>
#include <limits>
#include <unordered_map>
#include <variant>

#include "layout/cache/block_cache_safety.h"
#include "layout/cache/paragraph_reuse_cache.h"
#include "layout/cache/reuse_queue.h"
#include "layout/flow/page_finishing.h"
#include "layout/float/anchor_pass.h"
#include "core/parallel_jobs.h"
#include "oxml/body/comparison_writer.h"

namespace tavro::layout {
namespace {

// The most threads that check and write the body's paragraphs, or unpack kept pages,
// and how many of either one job takes.
constexpr unsigned kRestartThreads = 4;
constexpr std::size_t kBodyParagraphsPerRun = 64;
constexpr std::size_t kKeptPagesPerRun = 16;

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

constexpr std::size_t kSectionStartItem = std::numeric_limits<std::size_t>::max();

// Where the body's items stand among the flow items of a body of paragraphs alone: a
// section starts before the first item and after every item that ends a section (and
// has items after it), so an item's place follows from the section breaks before it.
struct RestartFlow {
  std::vector<std::size_t> of_body;  // the flow item of each body item
  std::vector<std::size_t> body_of;  // the body item of each flow item, kSectionStartItem for a section's start

  std::size_t count() const { return body_of.size(); }
  bool keeps_apart(std::size_t flow) const { return flow >= body_of.size() || body_of[flow] == kSectionStartItem; }
  // How many body items stand before flow item `flow`.
  std::size_t bodies_before(std::size_t flow) const {
    return static_cast<std::size_t>(std::lower_bound(of_body.begin(), of_body.end(), flow) - of_body.begin());
  }
};

RestartFlow restart_flow_of(const std::vector<std::uint8_t>& ends_section) {
  RestartFlow flow;
  flow.of_body.reserve(ends_section.size());
  flow.body_of.reserve(ends_section.size() + 1);
  flow.body_of.push_back(kSectionStartItem);
  for (std::size_t i = 0; i < ends_section.size(); ++i) {
    if (i > 0 && ends_section[i - 1] != 0) flow.body_of.push_back(kSectionStartItem);
    flow.of_body.push_back(flow.body_of.size());
    flow.body_of.push_back(i);
  }
  return flow;
}

std::vector<std::uint8_t> restart_section_ends(const std::vector<const oxml::CT_P*>& paragraphs) {
  std::vector<std::uint8_t> ends(paragraphs.size(), 0);
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const oxml::CT_P& p = *paragraphs[i];
    ends[i] = p.properties && p.properties->sect_pr ? 1 : 0;
  }
  return ends;
}

// A body whose items are all paragraphs the restart may keep, laid out into flow items
// as restart_flow_of places them. A placeholder of a lazy pass (no layout) stands for a
// kept item that was such a paragraph when the kept cache was made. `checked`: planning
// already found every body item such a paragraph, so only the flow is looked at.
bool restart_pass_eligible(const oxml::CT_Body& body, const std::vector<FlowItem>& items, bool checked) {
  std::vector<const oxml::CT_P*> paragraphs;
  paragraphs.reserve(body.items.size());
  for (const oxml::BodyItem& item : body.items) {
    const auto* paragraph = std::get_if<oxml::CT_P>(&item);
    if (paragraph == nullptr) return false;
    paragraphs.push_back(paragraph);
  }
  const RestartFlow flow = restart_flow_of(restart_section_ends(paragraphs));
  if (items.size() != flow.count()) return false;
  for (std::size_t f = 0; f < items.size(); ++f) {
    if (flow.body_of[f] == kSectionStartItem) {
      if (!std::holds_alternative<FlowSectionStart>(items[f])) return false;
      continue;
    }
    const auto* laid = std::get_if<FlowParagraph>(&items[f]);
    if (laid == nullptr || laid->body_index != flow.body_of[f] ||
        (laid->paragraph && !laid_out_paragraph_is_cache_safe(*laid->paragraph))) {
      return false;
    }
    if (!checked && !paragraph_is_restart_safe(*paragraphs[flow.body_of[f]])) return false;
  }
  return true;
}

bool restart_item_unchanged(const RestartCache& cache, std::size_t old_index, const std::string& paragraph) {
  return cache.paragraphs[old_index] == paragraph;
}

// The items equal to the kept ones from the front (`prefix`) and, of the rest, from the
// back (`suffix`); the tail of `suffix` items stands `shift` places later than it did
// (an insertion) or earlier (a removal).
struct RestartPlan {
  bool unchanged = false;
  std::size_t prefix = 0;
  std::size_t suffix = 0;
  std::size_t count = 0;      // body items now
  std::size_t old_count = 0;  // and in the cache
  RestartFlow flow;           // of the body now
  RestartFlow old_flow;       // and as kept
  std::optional<PaginationCheckpoint> restart;
  std::vector<PaginationCheckpoint> stops;  // numbered as the new flow items

  // The kept index of an unchanged body item.
  std::size_t old_index(std::size_t body_index) const {
    return body_index < prefix ? body_index : body_index + old_count - count;
  }
  // A kept flow item of the unchanged tail as numbered now: the section breaks of the
  // tail are its own, and the count of all of them is the same (the sections are part
  // of the inputs that must be unchanged), so the tail moves by as many flow items as
  // body items.
  std::size_t new_flow_item(std::size_t old_item) const { return old_item + count - old_count; }
};

// `keeps(flow_index)`: whether that item keeps with the next one; asked only of items
// before the first change. `matched`: the prefix and suffix a comparison of the same
// lists found, when one was made.
template <class KeepsWithNext>
RestartPlan plan_restart(const RestartCache& cache, const std::vector<std::string>& paragraphs,
                         const std::vector<std::uint8_t>& section_ends, const KeepsWithNext& keeps,
                         const std::optional<std::pair<std::size_t, std::size_t>>& matched = std::nullopt) {
  RestartPlan plan;
  const std::size_t n = paragraphs.size();
  const std::size_t m = cache.paragraphs.size();
  plan.count = n;
  plan.old_count = m;
  plan.flow = restart_flow_of(section_ends);
  plan.old_flow = restart_flow_of(cache.section_ends);
  // The sections are compared with the other document-wide inputs before a restart is
  // allowed, so the breaks are as many as they were; without that the tail could not
  // be numbered, and nothing is kept.
  if (std::count(section_ends.begin(), section_ends.end(), 1) !=
      std::count(cache.section_ends.begin(), cache.section_ends.end(), 1)) {
    return plan;
  }
  const std::size_t common = std::min(n, m);
  std::size_t prefix = 0;
  if (matched) {
    prefix = matched->first;
  } else {
    while (prefix < common && restart_item_unchanged(cache, prefix, paragraphs[prefix])) ++prefix;
  }
  plan.prefix = prefix;
  if (prefix == n && n == m) {
    plan.unchanged = true;
    return plan;
  }
  std::size_t suffix = 0;
  if (matched) {
    suffix = matched->second;
  } else {
    while (suffix < common - prefix && restart_item_unchanged(cache, m - 1 - suffix, paragraphs[n - 1 - suffix])) {
      ++suffix;
    }
  }
  plan.suffix = suffix;
  // As a flow item, the same in both numberings: what stands before it is unchanged.
  const std::size_t first_changed = std::min(prefix < n ? plan.flow.of_body[prefix] : plan.flow.count(),
                                             prefix < m ? plan.old_flow.of_body[prefix] : plan.old_flow.count());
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
  // The first unchanged flow item of the tail, as kept: a section start before it may
  // stand otherwise now.
  const std::size_t tail = suffix > 0 ? plan.old_flow.of_body[m - suffix] : plan.old_flow.count();
  const std::size_t after = plan.restart ? plan.restart->item : 0;
  for (const PaginationCheckpoint& checkpoint : cache.checkpoints) {
    if (checkpoint.item < tail) continue;
    PaginationCheckpoint moved = checkpoint;
    moved.item = plan.new_flow_item(checkpoint.item);
    if (moved.item > after) plan.stops.push_back(moved);
  }
  return plan;
}

// How the ids that kept pages carry become the ones this pass hands out. Source ids
// are numbered body first, so an inserted or removed body paragraph moves the ids of
// every later body paragraph and of every header, footer and note paragraph; the
// structure nodes of later paragraphs move with them. Only the ids of unchanged items
// are mapped: kept pages show nothing else of the body.
// Kept ids to new ones, indexed by the kept id: ids are handed out densely from 1 by
// one pass, so a table beats hashing the thousands an edit of a long body maps.
class RestartIdTable {
 public:
  std::optional<std::uint32_t> find(std::uint32_t from) const {
    if (from >= to_.size() || to_[from] == 0) return std::nullopt;
    return to_[from];
  }
  // False when `from` is mapped to another id already, or lies beyond any pass's ids.
  bool add(std::uint32_t from, std::uint32_t to) {
    if (from > kMaxId) return false;
    if (from >= to_.size()) to_.resize(std::max<std::size_t>(from + 1, to_.size() * 2), 0);
    if (to_[from] != 0) return to_[from] == to;
    to_[from] = to;
    return true;
  }

 private:
  static constexpr std::uint32_t kMaxId = 1u << 26;
  std::vector<std::uint32_t> to_;  // 0: not mapped
};

struct RestartIdMap {
  RestartIdTable sources;  // body: kept id to new id
  RestartIdTable nodes;
  std::uint32_t old_body_sources = 0;
  std::int64_t story_shift = 0;  // what a header, footer or note id moves by
  bool identity = true;

  std::optional<std::uint32_t> source(std::uint32_t id) const {
    if (std::optional<std::uint32_t> found = sources.find(id)) return found;
    if (id <= old_body_sources) return std::nullopt;
    const std::int64_t moved = static_cast<std::int64_t>(id) + story_shift;
    if (moved <= 0 || moved > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::uint32_t>(moved);
  }
  std::optional<std::uint32_t> node(std::uint32_t id) const { return nodes.find(id); }
};

bool restart_map_id(RestartIdTable& map, std::uint32_t from, std::uint32_t to, bool& identity) {
  if (from == 0 || to == 0) return from == to;
  if (!map.add(from, to)) return false;
  identity = identity && from == to;
  return true;
}

std::uint32_t restart_body_source_count(const SourceTable& sources) {
  std::uint32_t count = 0;
  for (const SourceKey& key : sources.keys) count += key.story.kind == SourceStoryKind::Body ? 1 : 0;
  return count;
}

// None when an unchanged item's structure entry does not match its kept one in shape,
// or the stories around the body were numbered differently.
std::optional<RestartIdMap> restart_id_map(const RestartCache& cache, const RestartPlan& plan,
                                           const SourceTable& sources, const StructureIndex& structure) {
  const std::uint32_t body_sources = restart_body_source_count(sources);
  if (cache.sources.size() != cache.paragraphs.size() || cache.body_source_count > cache.source_count ||
      body_sources > sources.keys.size() ||
      cache.source_count - cache.body_source_count != sources.keys.size() - body_sources) {
    return std::nullopt;
  }
  RestartIdMap map;
  map.old_body_sources = cache.body_source_count;
  map.story_shift = static_cast<std::int64_t>(body_sources) - static_cast<std::int64_t>(cache.body_source_count);
  map.identity = map.story_shift == 0;
  const auto pair = [&](std::size_t body_index) {
    const std::uint32_t was = cache.sources[plan.old_index(body_index)];
    const std::uint32_t now = body_id_at(sources, body_index);
    if (!restart_map_id(map.sources, was, now, map.identity)) return false;
    if (was == 0) return true;
    const ParagraphStructure* before = cache.structure.find(was);
    const ParagraphStructure* after = structure.find(now);
    if ((before == nullptr) != (after == nullptr)) return false;
    if (before == nullptr) return true;
    if (before->figures.size() != after->figures.size() || before->anchored.size() != after->anchored.size()) {
      return false;
    }
    bool same = restart_map_id(map.nodes, before->node, after->node, map.identity) &&
                restart_map_id(map.nodes, before->list_item, after->list_item, map.identity);
    for (std::size_t i = 0; same && i < before->figures.size(); ++i) {
      same = restart_map_id(map.nodes, before->figures[i], after->figures[i], map.identity);
    }
    for (std::size_t i = 0; same && i < before->anchored.size(); ++i) {
      same = restart_map_id(map.nodes, before->anchored[i], after->anchored[i], map.identity);
    }
    return same;
  };
  for (std::size_t i = 0; i < plan.prefix; ++i) {
    if (!pair(i)) return std::nullopt;
  }
  for (std::size_t i = plan.count - plan.suffix; i < plan.count; ++i) {
    if (!pair(i)) return std::nullopt;
  }
  return map;
}

// Visits the source id of every tagged text item and the node of every structure
// group of a page, at any depth, as `visit(id, is_node)`; stops when it returns false.
template <class Items, class Visit>
bool restart_visit_ids(Items& top, const Visit& visit) {
  std::vector<Items*> work{&top};
  while (!work.empty()) {
    Items* list = work.back();
    work.pop_back();
    for (auto& item : *list) {
      if (auto* plain = std::get_if<text::PlainText>(&item)) {
        if (plain->source != 0 && !visit(plain->source, false)) return false;
      } else if (auto* rich = std::get_if<text::RichText>(&item)) {
        if (rich->source != 0 && !visit(rich->source, false)) return false;
      } else if (auto* group = std::get_if<text::Group>(&item)) {
        if (group->structure_element != 0 && !visit(group->structure_element, true)) return false;
        work.push_back(&group->children);
      } else if (auto* transformed = std::get_if<text::TransformedGroup>(&item)) {
        work.push_back(&transformed->children);
      }
    }
  }
  return true;
}

// The kept page with its items' ids rewritten (in place when nothing else holds it:
// a page just unpacked), or the page as it was when none of them moves; false when it
// shows an id the map does not know. `moved`: whether any id moved.
bool restart_retag_page(SharedPage& page, const RestartIdMap& map, bool& moved) {
  moved = false;
  if (map.identity) return true;
  const bool known = restart_visit_ids(page->items, [&](const std::uint32_t& id, bool is_node) {
    const std::optional<std::uint32_t> to = is_node ? map.node(id) : map.source(id);
    if (!to) return false;
    moved = moved || *to != id;
    return true;
  });
  if (!known) return false;
  if (!moved) return true;
  restart_visit_ids(page_make_mut(page).items, [&](std::uint32_t& id, bool is_node) {
    id = *(is_node ? map.node(id) : map.source(id));
    return true;
  });
  return true;
}

inline constexpr std::size_t kFreshPage = std::numeric_limits<std::size_t>::max();

// What a pass took of the kept pages, per page of its result: the kept index of a page
// that is the kept one as it was (kFreshPage when made or retagged by this pass), and
// whether it was left packed (its page in the result is its header alone).
struct RestartOrigins {
  std::vector<std::size_t> kept;
  std::vector<std::uint8_t> packed;
  void push(std::size_t origin, bool left_packed) {
    kept.push_back(origin);
    packed.push_back(left_packed ? 1 : 0);
  }
  void clear() {
    kept.clear();
    packed.clear();
  }
};

// Appends the kept pages [from, to) as this pass numbers their ids, and their origins;
// false when one cannot be. A plain packed page whose ids stay is left packed;
// unpacking the others is independent page by page, and after an insertion nearly
// every page of a long document is unpacked, so runs of pages are unpacked on several
// threads.
bool restart_take_pages(const RestartCache& cache, std::uint64_t from, std::uint64_t to, const RestartIdMap& map,
                        std::vector<SharedPage>& pages, RestartOrigins& origins, std::uint64_t& retagged) {
  if (to > cache.pages.size() || from > to) return false;
  const std::size_t count = static_cast<std::size_t>(to - from);
  enum : std::uint8_t { kAsItWas, kMoved, kFailed, kLeftPacked };
  std::vector<SharedPage> taken(count);
  std::vector<std::uint8_t> states(count, kFailed);
  const std::size_t runs = (count + kKeptPagesPerRun - 1) / kKeptPagesPerRun;
  run_parallel_jobs(runs, runs < 2 ? 1 : std::min(usable_cpus(), kRestartThreads), [&](std::size_t run) {
    const std::size_t end = std::min(count, (run + 1) * kKeptPagesPerRun);
    for (std::size_t k = run * kKeptPagesPerRun; k < end; ++k) {
      const KeptPage& kept = cache.pages[from + k];
      if (map.identity && kept.plain && kept.packed && !kept.held) {
        taken[k] = std::make_shared<LayoutPageRecord>(kept.packed->header);
        states[k] = kLeftPacked;
        continue;
      }
      SharedPage page = kept_page_record(kept);
      bool moved = false;
      if (!page || !restart_retag_page(page, map, moved)) return;
      states[k] = moved ? kMoved : kAsItWas;
      taken[k] = std::move(page);
    }
  });
  if (std::find(states.begin(), states.end(), kFailed) != states.end()) return false;
  for (std::size_t k = 0; k < count; ++k) {
    if (states[k] == kMoved) {
      ++retagged;
      origins.push(kFreshPage, false);
    } else {
      origins.push(static_cast<std::size_t>(from + k), states[k] == kLeftPacked);
    }
    pages.push_back(std::move(taken[k]));
  }
  return true;
}

// True when an item of the page is a text item with a note reference to an endnote.
bool restart_page_refers_to_endnotes(const LayoutPageRecord& page) {
  std::vector<const std::vector<text::PageItem>*> work{&page.items};
  while (!work.empty()) {
    const std::vector<text::PageItem>* list = work.back();
    work.pop_back();
    for (const text::PageItem& item : *list) {
      const std::optional<text::NoteReference>* note = nullptr;
      if (const auto* plain = std::get_if<text::PlainText>(&item)) note = &plain->note_reference;
      if (const auto* rich = std::get_if<text::RichText>(&item)) note = &rich->note_reference;
      if (note != nullptr && *note && (*note)->endnote == 1) return true;
      if (const auto* group = std::get_if<text::Group>(&item)) work.push_back(&group->children);
      if (const auto* transformed = std::get_if<text::TransformedGroup>(&item)) work.push_back(&transformed->children);
    }
  }
  return false;
}

// In the order finishing numbers them, so that a page left packed adds its fonts to
// the dense numbering where its items would have.
std::vector<text::FontId> restart_page_fonts(const LayoutPageRecord& page) {
  std::vector<text::FontId> fonts;
  collect_page_font_ids(page.items, fonts);
  return fonts;
}

// The next cache's form of a page of this pass: the kept form again when the page is
// the kept one, else packed anew (or held whole when it does not pack).
KeptPage restart_keep_page(const RestartCache* cache, const SharedPage& page, std::size_t origin) {
  KeptPage kept;
  if (cache != nullptr && origin != kFreshPage && origin < cache->pages.size()) {
    const KeptPage& was = cache->pages[origin];
    kept.packed = was.packed;
    if (!kept.packed) kept.held = page;
    kept.fonts = was.fonts;
    kept.finished_serial = was.finished_serial;
    kept.finished_fonts = was.finished_fonts;
    kept.plain = was.plain;
    return kept;
  }
  if (std::optional<CompactPage> packed = compact_page(*page)) {
    kept.packed = std::make_shared<const CompactPage>(std::move(*packed));
  } else {
    kept.held = page;
  }
  kept.fonts = restart_page_fonts(*page);
  // Labelled by pagination (pages made after it are labelled in finishing).
  kept.plain = kept.packed && !page->displayed_page_text.empty() && !items_have_dynamic_number(page->items) &&
               !restart_page_refers_to_endnotes(*page);
  return kept;
}

// The body's items as paragraphs with the bytes a save writes of each (taken as they
// are when `serialized` already holds one per item: planning's of the same body);
// false when one is not a cache-safe paragraph or cannot be written. Every pass checks
// and writes the whole body, so the paragraphs are taken in runs on several threads;
// each writes only its own entries.
bool restart_body_paragraphs(const oxml::CT_Body& body, std::vector<const oxml::CT_P*>& paragraphs,
                             std::vector<std::string>& serialized) {
  const std::size_t n = body.items.size();
  paragraphs.clear();
  paragraphs.reserve(n);
  for (const oxml::BodyItem& item : body.items) {
    const auto* paragraph = std::get_if<oxml::CT_P>(&item);
    if (paragraph == nullptr) return false;
    paragraphs.push_back(paragraph);
  }
  // Planning checked and wrote this very body.
  if (serialized.size() == n) return true;
  serialized.assign(n, std::string());
  const std::size_t runs = (n + kBodyParagraphsPerRun - 1) / kBodyParagraphsPerRun;
  std::vector<std::uint8_t> failed(runs, 0);
  const unsigned threads = runs < 2 ? 1 : std::min(usable_cpus(), kRestartThreads);
  run_parallel_jobs(runs, threads, [&](std::size_t run) {
    // Written into one buffer that has grown to the longest so far, then copied out at
    // its size: one allocation per paragraph instead of one per doubling and a shrink.
    std::string scratch;
    const std::size_t end = std::min(n, (run + 1) * kBodyParagraphsPerRun);
    for (std::size_t i = run * kBodyParagraphsPerRun; i < end; ++i) {
      if (!paragraph_is_restart_safe(*paragraphs[i])) {
        failed[run] = 1;
        return;
      }
      scratch.clear();
      if (!oxml::write_paragraph_for_comparison(scratch, *paragraphs[i])) {
        failed[run] = 1;
        return;
      }
      serialized[i] = std::string(scratch);
    }
  });
  return std::find(failed.begin(), failed.end(), 1) == failed.end();
}

bool restart_cache_usable(const RestartCache* cache, bool allowed) { return allowed && cache != nullptr; }

std::uint64_t restart_cache_cost(const RestartCache& cache) {
  std::uint64_t cost = sizeof(RestartCache);
  for (const std::string& paragraph : cache.paragraphs) {
    cost = saturating_add(cost, sizeof(std::string) + paragraph.capacity());
  }
  for (const KeptPage& page : cache.pages) {
    // The fonts twice: as the page draws them, and their dense ids once it is finished.
    cost = saturating_add(cost, sizeof(KeptPage) + page.fonts.capacity() * (sizeof(text::FontId) + 4));
    cost = saturating_add(cost, page.packed ? page.packed->heap_size()
                                            : sizeof(LayoutPageRecord) + restart_page_item_heap_size(page.held->items));
  }
  for (const auto& list : cache.fragments) {
    cost = saturating_add(cost, sizeof(list) + list.capacity() * sizeof(LayoutFragmentRecord));
  }
  for (const HeadingOutlineEntry& entry : cache.outline) {
    cost = saturating_add(cost, sizeof(entry) + entry.title.capacity());
  }
  cost = saturating_add(cost, cache.checkpoints.capacity() * sizeof(PaginationCheckpoint));
  cost = saturating_add(cost, cache.structure.paragraphs.size() * (sizeof(ParagraphStructure) + 16));
  cost = saturating_add(cost, cache.keep_next.capacity() + cache.section_ends.capacity() + 4 * cache.sources.capacity());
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
// new ones, then the kept ones from the stop checkpoint that was met (numbered as the
// new flow items); none when a kept page cannot take this pass's ids.
std::optional<PaginationResult> merge_restarted(const RestartCache& cache, const RestartPlan& plan,
                                                const RestartIdMap& ids, PaginationResult fresh,
                                                RestartOrigins& origins, std::uint64_t& retagged) {
  const PaginationCheckpoint& restart = *plan.restart;
  const std::size_t body_count = plan.count;
  PaginationResult merged;
  const std::uint64_t head_pages = restart.page_index;
  if (!restart_take_pages(cache, 0, head_pages, ids, merged.pages, origins, retagged)) return std::nullopt;
  for (SharedPage& page : fresh.pages) {
    merged.pages.push_back(std::move(page));
    origins.push(kFreshPage, false);
  }
  const std::size_t restart_body = plan.flow.bodies_before(restart.item);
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
    if (!restart_take_pages(cache, stop.page_index, cache.pages.size(), ids, merged.pages, origins, retagged)) {
      return std::nullopt;
    }
    for (std::size_t i = plan.flow.bodies_before(stop.item); i < body_count; ++i) {
      for (const LayoutFragmentRecord& fragment : cache.fragments[plan.old_index(i)]) {
        merged.fragments.emplace_back(i, fragment);
      }
    }
    for (const HeadingOutlineEntry& entry : cache.outline) {
      if (entry.page_index >= stop.page_index) merged.outline.push_back(entry);
    }
    for (const PaginationCheckpoint& checkpoint : cache.checkpoints) {
      if (checkpoint.item + plan.count <= stop.item + plan.old_count) continue;  // new_flow_item <= stop.item
      PaginationCheckpoint moved = checkpoint;
      moved.item = plan.new_flow_item(checkpoint.item);
      merged.checkpoints.push_back(moved);
    }
  }
  std::stable_sort(merged.checkpoints.begin(), merged.checkpoints.end(),
                   [](const PaginationCheckpoint& a, const PaginationCheckpoint& b) { return a.item < b.item; });
  merged.checkpoints.erase(std::unique(merged.checkpoints.begin(), merged.checkpoints.end()),
                           merged.checkpoints.end());
  return merged;
}

std::optional<PaginationResult> restart_unchanged_result(const RestartCache& cache, const RestartIdMap& ids,
                                                         RestartOrigins& origins, std::uint64_t& retagged) {
  PaginationResult result;
  if (!restart_take_pages(cache, 0, cache.pages.size(), ids, result.pages, origins, retagged)) return std::nullopt;
  for (std::size_t i = 0; i < cache.fragments.size(); ++i) {
    for (const LayoutFragmentRecord& fragment : cache.fragments[i]) result.fragments.emplace_back(i, fragment);
  }
  result.outline = cache.outline;
  result.checkpoints = cache.checkpoints;
  return result;
}

}  // namespace

std::vector<std::uint64_t> restart_page_serials(std::optional<RestartCache>& next, std::size_t page_count,
                                                const std::unordered_map<text::FontId, std::uint32_t>& dense,
                                                const std::vector<std::uint8_t>& settled, bool changed) {
  // Numbers are never given twice in the process, so a serial met again is a page met again.
  static std::atomic<std::uint64_t> last_serial{0};
  std::vector<std::uint64_t> serials(page_count, 0);
  if (!next) return serials;
  const std::size_t count = std::min(page_count, next->pages.size());
  for (std::size_t i = 0; i < next->pages.size(); ++i) {
    KeptPage& page = next->pages[i];
    std::vector<std::uint32_t> ids;
    bool known = !changed && i < count && i < settled.size() && settled[i] != 0;
    for (std::size_t f = 0; known && f < page.fonts.size(); ++f) {
      const auto found = dense.find(page.fonts[f]);
      known = found != dense.end();
      if (known) ids.push_back(found->second);
    }
    if (!known) {
      page.finished_serial = 0;
      page.finished_fonts.clear();
      continue;
    }
    if (page.finished_serial == 0 || page.finished_fonts != ids) {
      page.finished_serial = last_serial.fetch_add(1, std::memory_order_relaxed) + 1;
      page.finished_fonts = std::move(ids);
    }
    serials[i] = page.finished_serial;
  }
  return serials;
}

std::uint64_t estimate_page_items_memory(const std::vector<text::PageItem>& items) {
  return restart_page_item_heap_size(items);
}

SharedPage kept_page_record(const KeptPage& page) {
  if (page.held) return page.held;
  if (!page.packed) return nullptr;
  return std::make_shared<LayoutPageRecord>(expand_page(*page.packed));
}

void release_kept_pages(RestartCache& cache) {
  for (KeptPage& page : cache.pages) {
    if (page.packed) page.held.reset();
  }
}

bool restart_plan_writes_body(const RestartCache* cache, bool allowed) {
  if (!restart_cache_usable(cache, allowed) || !cache->lazy_ready) return false;
  const std::size_t m = cache->paragraphs.size();
  return cache->keep_next.size() == m && cache->item_fonts.size() == m;
}

std::vector<std::string> write_restart_body(const oxml::CT_Body& body) {
  std::vector<const oxml::CT_P*> paragraphs;
  std::vector<std::string> serialized;
  if (!restart_body_paragraphs(body, paragraphs, serialized)) serialized.clear();
  return serialized;
}

RestartLayoutPlan plan_restart_layout(const RestartCache* cache, bool allowed, const oxml::CT_Body& body,
                                      const SourceTable& sources, const StructureIndex& structure,
                                      std::optional<std::vector<std::string>> written) {
  RestartLayoutPlan plan;
  const std::size_t n = body.items.size();
  plan.fonts.assign(n, std::nullopt);
  if (!restart_plan_writes_body(cache, allowed)) return plan;
  std::vector<const oxml::CT_P*> paragraphs;
  if (written) {
    // Written ahead from this very body: as many items as it has, or none when one
    // is not a cache-safe paragraph.
    if (written->size() != n) return plan;
    plan.serialized = std::move(*written);
  }
  // With the body written ahead this only gathers the paragraphs, which the sections'
  // ends are read from.
  if (!restart_body_paragraphs(body, paragraphs, plan.serialized)) {
    plan.serialized.clear();
    return plan;
  }
  // Before the change every item equals the kept one, so it keeps with the next as it
  // did; a section's start keeps with nothing.
  const RestartFlow kept_flow = restart_flow_of(cache->section_ends);
  RestartPlan restart = plan_restart(*cache, plan.serialized, restart_section_ends(paragraphs), [&](std::size_t flow) {
    return !kept_flow.keeps_apart(flow) && cache->keep_next[kept_flow.body_of[flow]] != 0;
  });
  plan.matched = std::make_pair(restart.prefix, restart.suffix);
  if (!restart.unchanged && !restart.restart) return plan;
  if (!restart_id_map(*cache, restart, sources, structure)) return plan;
  plan.lazy = true;
  if (restart.unchanged) {
    plan.first = plan.end = n;
  } else {
    plan.first = restart.flow.bodies_before(restart.restart->item);
    // Past the stop checkpoints, and past the item after the last of them, since the
    // paginator looks one item ahead of a keep-with-next paragraph (and along a chain
    // of them): the stretch ends with an item that does not keep with its next. The
    // items past the stop are of the unchanged tail, so they keep as their kept ones did.
    plan.end = n;
    if (restart.stops.size() >= kLazyStopWindow) {
      std::size_t last = restart.stops[kLazyStopWindow - 1].item + 1;  // as a flow item
      while (last < restart.flow.count() && !restart.flow.keeps_apart(last) &&
             cache->keep_next[restart.old_index(restart.flow.body_of[last])] != 0) {
        ++last;
      }
      if (last < restart.flow.count()) plan.end = std::min(n, restart.flow.bodies_before(last + 1));
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (plan.skips(i)) plan.fonts[i] = cache->item_fonts[restart.old_index(i)];
  }
  return plan;
}

RestartPagination paginate_with_restart(const RestartCache* cache, bool allowed, const oxml::CT_Body& body,
                                        const std::vector<FlowItem>& items, const FootnoteCache& notes,
                                        const ImageTable& images, const SourceTable& sources,
                                        const StructureIndex& structure, const text::FontContext* fonts,
                                        RestartLayoutPlan& plan, bool clean) {
  RestartPagination out;
  PaginationOptions whole;
  whole.fonts = fonts;
  std::vector<const oxml::CT_P*> paragraphs;
  std::vector<std::string> serialized;
  // What planning wrote of the body, which is the body this pass lays out: moved, not
  // copied, into the next cache, and given back to the plan for the pass that follows
  // an incomplete one.
  const bool from_plan = plan.serialized.size() == body.items.size();
  bool eligible = restart_pass_eligible(body, items, from_plan);
  // Planning compared these very items with the cache this pass uses.
  std::optional<std::pair<std::size_t, std::size_t>> matched;
  if (from_plan) {
    serialized = std::move(plan.serialized);
    matched = plan.matched;
  }
  plan.serialized.clear();
  const auto incomplete = [&] {
    out.incomplete = true;
    if (from_plan) {
      plan.serialized = std::move(serialized);
    }
  };
  if (eligible) eligible = restart_body_paragraphs(body, paragraphs, serialized);
  const bool usable = eligible && restart_cache_usable(cache, allowed);
  if (plan.lazy && !usable) {
    incomplete();
    return out;
  }
  // Placeholders stand for unchanged items: what they keep with is what the kept item
  // did. Before planning only items ahead of the change are asked, which keep their index.
  const RestartPlan* mapping = nullptr;
  const auto keeps = [&](std::size_t flow) {
    const auto* paragraph = std::get_if<FlowParagraph>(&items[flow]);
    if (paragraph == nullptr) return false;  // a section's start
    if (paragraph->paragraph) return paragraph->paragraph->keep_next;
    const std::size_t body_index = static_cast<std::size_t>(paragraph->body_index);
    const std::size_t old = mapping != nullptr ? mapping->old_index(body_index) : body_index;
    return cache != nullptr && old < cache->keep_next.size() && cache->keep_next[old] != 0;
  };
  bool paginated = false;
  RestartPlan planned;
  RestartOrigins origins;  // per page of the result, as restart_take_pages notes them
  const std::vector<std::uint8_t> section_ends = restart_section_ends(paragraphs);
  if (usable) {
    planned = plan_restart(*cache, serialized, section_ends, keeps, matched);
    mapping = &planned;
    std::optional<RestartIdMap> ids;
    if (planned.unchanged || planned.restart) ids = restart_id_map(*cache, planned, sources, structure);
    if (plan.lazy && !ids) {
      incomplete();
      return out;
    }
    if (ids && planned.unchanged) {
      if (std::optional<PaginationResult> kept =
              restart_unchanged_result(*cache, *ids, origins, out.outcome.pages_retagged)) {
        out.result = std::move(*kept);
        out.outcome.pages_reused = cache->pages.size();
        paginated = true;
      }
    } else if (ids && planned.restart) {
      PaginationOptions options;
      options.start_item = planned.restart->item;
      options.fresh = false;
      options.first_page_index = planned.restart->page_index + 1;
      options.first_displayed_page = planned.restart->displayed_page;
      options.first_page_number_format = planned.restart->page_number_format;
      options.fonts = fonts;
      // A lazy pass paginates only the laid-out stretch, and must meet the kept pages in it:
      // the flow items before the first body item left unlaid-out, a section's start
      // after the stretch included, so that the stretch's last item looks ahead as it
      // would in the whole flow.
      const bool stretch = plan.lazy && plan.end < paragraphs.size();
      std::vector<FlowItem> laid_out;
      if (stretch) {
        laid_out.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(planned.flow.of_body[plan.end]));
        for (const PaginationCheckpoint& stop : planned.stops) {
          if (stop.item < laid_out.size()) options.targets.push_back(stop);
        }
      } else {
        options.targets = planned.stops;
      }
      PaginationResult fresh = paginate_flow(stretch ? laid_out : items, notes, images, options);
      if (stretch && !(fresh.stopped && fresh.matched)) {
        out.outcome.pages_paginated = fresh.pages.size();
        incomplete();
        return out;
      }
      const std::uint64_t made = fresh.pages.size();
      std::uint64_t reused = planned.restart->page_index;
      if (fresh.stopped && fresh.matched) reused += cache->pages.size() - fresh.matched->page_index;
      if (std::optional<PaginationResult> merged =
              merge_restarted(*cache, planned, *ids, std::move(fresh), origins, out.outcome.pages_retagged)) {
        out.result = std::move(*merged);
        out.outcome.pages_paginated = made;
        out.outcome.pages_reused = reused;
        paginated = true;
      } else {
        out.outcome.pages_paginated = made;
        out.outcome.pages_retagged = 0;
        origins.clear();
        if (plan.lazy) {
          incomplete();
          return out;
        }
      }
    }
  }
  if (!paginated) {
    origins.clear();
    out.result = paginate_with_anchor_pass(items, notes, images, whole);
    out.outcome.pages_paginated += out.result.pages.size();
  }
  if (std::find(origins.packed.begin(), origins.packed.end(), 1) != origins.packed.end()) {
    out.deferred.resize(out.result.pages.size());
    for (std::size_t i = 0; i < origins.packed.size() && i < out.deferred.size(); ++i) {
      if (origins.packed[i] == 0) continue;
      const KeptPage& kept = cache->pages[origins.kept[i]];
      out.deferred[i] = {kept.packed, kept.fonts};
    }
  }
  if (!eligible || out.result.pages.size() > kRestartMaxPages || out.result.checkpoints.size() > kRestartMaxPages) {
    return out;
  }
  RestartCache next;
  next.paragraphs = std::move(serialized);
  next.section_ends = section_ends;
  next.pages.reserve(out.result.pages.size());
  for (std::size_t i = 0; i < out.result.pages.size(); ++i) {
    next.pages.push_back(
        restart_keep_page(cache, out.result.pages[i], i < origins.kept.size() ? origins.kept[i] : kFreshPage));
  }
  next.fragments = restart_fragments_by_item(out.result.fragments, paragraphs.size());
  next.outline = out.result.outline;
  next.checkpoints = out.result.checkpoints;
  next.structure = structure;
  next.sources.reserve(paragraphs.size());
  for (std::size_t i = 0; i < paragraphs.size(); ++i) next.sources.push_back(body_id_at(sources, i));
  next.source_count = static_cast<std::uint32_t>(sources.keys.size());
  next.body_source_count = restart_body_source_count(sources);
  const RestartFlow next_flow = restart_flow_of(section_ends);
  next.keep_next.resize(paragraphs.size());
  next.item_fonts.resize(paragraphs.size());
  next.lazy_ready = clean && plan.fonts.size() == paragraphs.size();
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    next.keep_next[i] = keeps(next_flow.of_body[i]) ? 1 : 0;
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

// RestartCache: what the output engine keeps of its last pagination so that the next
// one after an edit paginates only the changed stretch: the body's top-level items as
// they were, the pages as paginated (before endnotes, background and finishing), the
// fragments of each item, the heading outline, the checkpoints (where an item began a
// clean page) and the structure entries the items were stamped with.
// Tested by tests/cpp/layout/cache/incremental_layout_test.cpp.
//
// paginate_with_restart compares the new body with the kept one item by item (by the
// bytes a save writes of it, so a bold-only edit counts as a change), from the front
// and from the back, so that an inserted or removed item leaves the items after it
// unchanged; it restarts pagination at the last checkpoint before the
// first changed item, and stops where it meets a checkpoint of the unchanged tail
// again at the same page: the kept pages before and after are taken as they are, or,
// when an insertion or removal moved the source ids and structure nodes of what they
// show, as copies whose items carry the ids this pass handed out. Before block layout,
// plan_restart_layout tells which body items lie on kept pages only, so that they are
// not laid out at all (a long document would otherwise shape every paragraph again, or
// keep them all laid out beyond the engine's budget): such a pass is "lazy", and when
// pagination does not meet the old pages within the laid-out stretch, block flow lays
// the rest out and paginates again. Only a body whose items are all paragraphs that
// paragraph_is_restart_safe accepts (block_cache_safety.h: cache-safe, though they may
// end sections and refer to notes), with unchanged document-wide inputs and notes and
// kept items whose structure entries match item for item, restarts; anything else
// paginates from the start. Sections place a section's start among the flow items
// after each paragraph that ends one, so flow items are numbered from the section
// breaks before them; a checkpoint carries the page-number form in effect, and
// pagination resumed at it takes the section in effect there with the checkpoint's
// displayed number, so that page-number starts and continuous sections restart too.
// A cache is kept only for at most kRestartMaxPages pages and checkpoints, within
// kRestartMaxBytes and kRestartMaxEntries together with the reuse caches; its pages
// count at their packed size (compact_page.h), which is all it holds of a page that
// packs.
#ifndef TAVRO_LAYOUT_CACHE_RESTART_CACHE_H_
#define TAVRO_LAYOUT_CACHE_RESTART_CACHE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "layout/cache/compact_page.h"
#include "layout/flow/flow_item.h"
#include "layout/flow/source_table.h"
#include "layout/flow/paginator.h"
#include "layout/structure/structure_index.h"
#include "oxml/body/document_part.h"
#include "text/font_id.h"

namespace tavro::layout {

inline constexpr std::size_t kRestartMaxPages = 1024;
inline constexpr std::uint64_t kRestartMaxBytes = 67108864;
// The engine's whole budget in entries: those of every reuse-cache generation and the
// kept headers and footers, plus the larger of a restart cache's page and checkpoint
// counts, stay at most this many.
inline constexpr std::size_t kRestartMaxEntries = 5216;

// A page as the restart cache keeps it: a page that packs in its compact form only, a
// page that does not as the record itself. The record of a packed page is left to the
// pass's result alone, so that page finishing changes it in place instead of copying
// it; the compact form is shared, not copied, by the caches of later passes that keep
// the page as it was.
struct KeptPage {
  SharedPage held;
  std::shared_ptr<const CompactPage> packed;
  std::vector<text::FontId> fonts;  // what its text items draw with, each once
  // How the page was last finished, when it got a serial (LayoutResult::page_serials):
  // the serial and the dense ids `fonts` had then. A page kept as it was and finished
  // with the same dense ids again is the same finished page.
  std::uint64_t finished_serial = 0;
  std::vector<std::uint32_t> finished_fonts;
  // Finishing needs nothing of its items but `fonts` (in the order finishing meets
  // them): no page-number field or reference target, no endnote reference. Such a
  // page, kept packed and shown with its ids as they were, stays packed in a pass's
  // result until something asks for its items (DeferredCompactPage).
  bool plain = false;
};

// A kept page a pass left packed: its form and its fonts, for finishing.
struct DeferredKeptPage {
  std::shared_ptr<const CompactPage> packed;
  std::vector<text::FontId> fonts;
};

// What page items hold on the heap, by capacity, saturating: the estimate pages and
// watermarks count at in the engine's budget.
std::uint64_t estimate_page_items_memory(const std::vector<text::PageItem>& items);

// The record: held, or unpacked again; null for a page kept in neither form.
SharedPage kept_page_record(const KeptPage& page);

// Drops the record of every page that is packed as well (a cache made by a pass holds
// none already).
struct RestartCache;
void release_kept_pages(RestartCache& cache);

struct RestartCache {
  // The body's top-level items, all paragraphs, in the form a save writes them: what
  // tells an unchanged item from a changed one, at a small part of what the models take
  // in memory. Compared whole: nearly every item is unchanged, and an unchanged one
  // must be read to its end whatever is compared first.
  std::vector<std::string> paragraphs;
  std::vector<std::uint8_t> section_ends;    // per body item: it ends a section (its flow place follows)
  std::vector<KeptPage> pages;               // as paginated
  std::vector<std::vector<LayoutFragmentRecord>> fragments;  // per body item
  std::vector<HeadingOutlineEntry> outline;
  std::vector<PaginationCheckpoint> checkpoints;  // by flow item, ascending
  StructureIndex structure;                  // what the items' layouts were stamped with
  std::vector<std::uint32_t> sources;        // the source id of each body item
  std::uint32_t source_count = 0;            // ids the pass handed out in all
  std::uint32_t body_source_count = 0;       // of them in the body, which come first
  // What a lazy pass needs of the items it does not lay out, per body item: whether it
  // keeps with the next one (restart planning looks along such chains), and the fonts
  // its layout recorded, recorded again in its place so that the run uses its fonts in
  // the order a full layout would. `lazy_ready`: both known for every item, and the
  // pass appended no diagnostic (a skipped item could not replay its own).
  std::vector<std::uint8_t> keep_next;
  std::vector<std::vector<text::FontId>> item_fonts;
  bool lazy_ready = false;
  std::uint64_t cost = 0;                    // estimated bytes
};

// Before block layout: which body items a pass leaves unlaid-out, and what block flow
// notes of each item it lays out, for the next cache.
struct RestartLayoutPlan {
  bool lazy = false;
  std::size_t first = 0;  // body items [first, end) are laid out; the rest are placeholders
  std::size_t end = 0;
  std::vector<std::optional<std::vector<text::FontId>>> fonts;  // per body item, when known
  std::vector<std::string> serialized;  // the body's items as saved, when planning wrote them
  // How many items of `serialized` equal the kept ones from the front and, of the rest,
  // from the back, when planning compared them: pagination need not compare again.
  std::optional<std::pair<std::size_t, std::size_t>> matched;
  bool skips(std::size_t body_index) const { return lazy && (body_index < first || body_index >= end); }
};

// A plan is lazy only when the kept cache is ready for it, the document-wide inputs and
// notes are unchanged (`allowed`), the body has as many items as before, all of them
// cache-safe paragraphs, with the same structure entries, and a restart checkpoint
// lies before the first changed item; `window` is how many kept checkpoints after the
// change the laid-out stretch reaches.
// `written`: the body's items as write_restart_body gave them, when they were written
// ahead; else planning writes them when it compares.
inline constexpr std::size_t kLazyStopWindow = 3;
RestartLayoutPlan plan_restart_layout(const RestartCache* cache, bool allowed, const oxml::CT_Body& body,
                                      const SourceTable& sources, const StructureIndex& structure,
                                      std::optional<std::vector<std::string>> written = std::nullopt);

// Whether planning compares the body with the cache item by item, which needs every
// item written as saved; write_restart_body writes them (none when an item is not a
// cache-safe paragraph), so that they may be written beside other work.
bool restart_plan_writes_body(const RestartCache* cache, bool allowed);
std::vector<std::string> write_restart_body(const oxml::CT_Body& body);

// The serials of a pass's finished pages (LayoutResult::page_serials), noted in the
// next cache for the pass after: a page of `next` kept as it was and finished with
// the dense ids its fonts had last time keeps its serial, any other page of `next`
// gets a new one. A page that is not `settled` (its finishing depended on more than
// its fonts: page numbers filled, a label given) gets none, and so does every page
// without a next cache or when `changed` (pages altered between pagination and
// finishing).
std::vector<std::uint64_t> restart_page_serials(std::optional<RestartCache>& next, std::size_t page_count,
                                                const std::unordered_map<text::FontId, std::uint32_t>& dense,
                                                const std::vector<std::uint8_t>& settled, bool changed);

// What a pagination through the restart cache did, for the engine's counters.
struct RestartOutcome {
  std::uint64_t pages_paginated = 0;  // made by the paginator in this pass
  std::uint64_t pages_reused = 0;     // taken from the cache
  std::uint64_t pages_retagged = 0;   // of those, copies with the ids moved
};

struct RestartPagination {
  PaginationResult result;                // merged: as a pagination from the start gives it
  std::optional<RestartCache> next;       // the cache to keep when the pass succeeds
  RestartOutcome outcome;
  // Per page of `result` (or empty when none is): a kept page left packed, whose page
  // in `result` is its header alone, with no items; no `packed` for a page that is its
  // record. Block flow finishes such a page from `fonts` and leaves the rest to
  // DeferredCompactPage.
  std::vector<DeferredKeptPage> deferred;
  // A lazy pass whose pagination did not meet the kept pages within the laid-out
  // stretch (or that is not eligible after all): nothing else is set; block flow lays
  // out the placeholders and paginates again without the plan.
  bool incomplete = false;
};

// `items`: the pass's flow items; `body`: the input's body; `cache`: the engine's, used
// only when `allowed` (the document-wide inputs and notes unchanged); `fonts` breaks
// lines again around floats. A body with floating objects is never restarted: it is
// paginated whole, with the second pass its floats may need.
// `plan`: the pass's (placeholders are FlowParagraph items without a layout); what
// planning wrote of the body moves into the next cache, and stays in the plan only
// when the pass comes back incomplete. `clean`: the run has appended no diagnostic.
RestartPagination paginate_with_restart(const RestartCache* cache, bool allowed, const oxml::CT_Body& body,
                                        const std::vector<FlowItem>& items, const FootnoteCache& notes,
                                        const ImageTable& images, const SourceTable& sources,
                                        const StructureIndex& structure,
                                        const text::FontContext* fonts, RestartLayoutPlan& plan, bool clean);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_RESTART_CACHE_H_

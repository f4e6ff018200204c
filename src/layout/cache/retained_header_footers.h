// The laid-out headers and footers an output engine keeps from its last run, so that a
// layout after an edit of the body takes them instead of laying them out again.
// Tested by tests/cpp/layout/cache/retained_header_footers_test.cpp and
// tests/cpp/layout/cache/incremental_layout_test.cpp.
//
// Each story is kept on its own, under the key the run's memo gives it (relationship
// id, kind, page geometry), when its part is retainable (below), its laid-out form is
// plain (cache-safe paragraphs alone: none numbered; a header's watermark allowed) and
// its layout appended no diagnostic, since a reused story neither records anything in
// the run's registry nor repeats its diagnostics; a story that is not kept (a footer
// with a page number, say) is laid out in every run beside those that are. The kept
// stories hold at most kHeaderFooterCacheBudget's entries and estimated bytes. They are
// taken only while the document-wide inputs (the parts themselves, styles and sections
// among them) are the snapshot's and the source table numbers the stories' paragraphs
// as before, or, the notes being unchanged too, only the body has more or fewer ids:
// the stories' ids follow the body's, so they are then taken as copies with their ids
// moved by as many (retained_header_footers in engine_reuse.h). Besides, each story is
// taken for a reference only under its own cache key (HeaderFooterCacheKey): the same
// kind, relationship id and page geometry, the part equal and written the same, and a
// reference of the same variant in an equal section among those that showed it.
#ifndef TAVRO_LAYOUT_CACHE_RETAINED_HEADER_FOOTERS_H_
#define TAVRO_LAYOUT_CACHE_RETAINED_HEADER_FOOTERS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "layout/header/section_header_footers.h"
#include "oxml/header_footer/header_footer_part.h"

namespace tavro::layout {

struct RetainedHeaderFooters {
  HeaderFooterMemo memo;          // shared laid-out stories by part and geometry
  std::size_t source_count = 0;   // entries of the source table they were numbered in
  std::size_t body_sources = 0;   // of which the body's
  std::uint64_t cost = 0;         // estimated bytes of the stories
};

// Whether a retained fragment of a header run is the VML picture of a watermark: a
// `pict` element of the main WordprocessingML namespace, by its own declaration, by the
// part's (`declarations`: the root's retained ones) or by the prefix w, which the part
// binds unless one of its declarations binds the main namespace to another prefix.
bool is_vml_watermark_fragment(std::string_view fragment, const oxml::RootAttributeList& declarations);

// Whether a story of `part` may be kept: no retained children of the root, no tables
// or content controls, and paragraphs that are cache-safe once the watermark pictures
// of their runs are set aside, which must be as many as the part's watermarks; no note
// references either (a story shows no notes).
bool header_footer_part_is_retainable(const oxml::CT_HdrFtr& part);

// The cache key a story of `part` is kept under after a run with `memo`: the one it
// was taken under when the run took it from the last run (every reference that showed
// it had to match it), else a copy of the part, its bytes as written and the run's
// references that showed it; none when the part cannot be written or more than
// kHeaderFooterUsesMax references showed it.
std::shared_ptr<const HeaderFooterCacheKey> header_footer_cache_key(const HeaderFooterMemo& memo,
                                                                   const HeaderFooterMemo::Key& key,
                                                                   const oxml::CT_HdrFtr& part);

// The estimated bytes a kept story holds with its key, saturating: a fixed 864 for the
// entry, the relationship id and the written part by capacity, the copied part (its
// paragraphs' heap bytes and its lists by capacity) and sections, the written part again
// for the text the copies amount to, each laid-out paragraph with its heap bytes, the
// block list by capacity, and a watermark's 456 with its items' estimate.
std::uint64_t header_footer_story_cost(const HeaderFooterMemo::Key& key, const HeaderFooterCacheKey& cache_key,
                                       const HeaderFooterStory& story);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_RETAINED_HEADER_FOOTERS_H_

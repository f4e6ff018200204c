// The output engine's paragraph reuse cache: body paragraphs laid out by an earlier
// layout, kept with everything their layout depended on, so that a later layout of
// the same paragraph in the same place takes the shared layout instead of shaping and
// breaking it again.
// Tested by tests/cpp/layout/cache/paragraph_reuse_cache_test.cpp.
//
// A hit needs the same fingerprint first, then the whole paragraph model equal (a
// bold-only or colour-only edit misses), the same text width bit for bit, the same
// source id and the same structure entry, since the laid-out form carries the last
// two in its items; an entry that differs in those two alone is reused as a retagged
// copy. Only cache-safe paragraphs are kept (block_cache_safety.h), and
// only while the document-wide inputs stay those of the snapshot.
#ifndef TAVRO_LAYOUT_CACHE_PARAGRAPH_REUSE_CACHE_H_
#define TAVRO_LAYOUT_CACHE_PARAGRAPH_REUSE_CACHE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "layout/cache/reuse_queue.h"
#include "layout/flow/flow_item.h"
#include "layout/structure/structure_index.h"
#include "oxml/body/paragraph.h"
#include "text/font_id.h"

namespace tavro::layout {

struct CachedParagraphLayout {
  std::uint64_t key = 0;          // paragraph_content_fingerprint
  std::uint64_t cost = 0;         // estimated retained bytes, saturating
  oxml::CT_P paragraph;           // compared in full on a key match
  std::uint64_t width_bits = 0;   // the text width it was laid out to
  std::uint32_t source = 0;       // the source id its items carry
  std::optional<ParagraphStructure> structure;  // the structure entry it was stamped with
  std::vector<std::string> diagnostics;         // what its layout appended, in order
  std::vector<text::FontId> font_ids;           // what its layout recorded, in order
  std::vector<text::FontId> item_fonts;         // the fonts its items draw with
  SharedParagraph layout;
  std::uint8_t direction = 0;     // 1 left to right, 2 right to left
};

using ParagraphReuseCache = ReuseQueue<CachedParagraphLayout>;

// What a paragraph lookup compares besides the fingerprint.
struct ParagraphReuseKey {
  const oxml::CT_P* paragraph = nullptr;
  std::uint64_t fingerprint = 0;
  double width = 0;
  std::uint32_t source = 0;
  const ParagraphStructure* structure = nullptr;  // null: none
};

const CachedParagraphLayout* find_cached_paragraph(const ParagraphReuseCache& cache, const ParagraphReuseKey& key);
// An entry that differs from the key only in the source id or structure entry its
// items carry: reusable once retagged (block_retag.h). Both ids must be non-zero,
// since an untagged layout cannot tell which of its runs a tagged one would tag.
const CachedParagraphLayout* find_retaggable_paragraph(const ParagraphReuseCache& cache,
                                                       const ParagraphReuseKey& key);

// The entry for a paragraph just laid out, its cost estimated.
CachedParagraphLayout make_cached_paragraph(const ParagraphReuseKey& key, SharedParagraph layout,
                                            std::uint8_t direction, std::vector<std::string> diagnostics,
                                            std::vector<text::FontId> font_ids);

// The fonts a laid-out paragraph's items draw with, each once, in order of first use.
std::vector<text::FontId> paragraph_item_fonts(const LaidOutParagraph& laid);

// A saturating estimate of the heap bytes of a paragraph model and of a laid-out
// paragraph: capacities of their lists and texts by element size.
std::uint64_t paragraph_source_heap_size(const oxml::CT_P& paragraph);
std::uint64_t laid_out_paragraph_heap_size(const LaidOutParagraph& laid);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_PARAGRAPH_REUSE_CACHE_H_

// CompactPage: a laid-out page as the restart cache keeps it once no result holds it
// any more: its items packed into one byte string (variable-length integers, doubles
// bit for bit, all-zero glyph arrays and the usual opaque black as one byte) instead
// of a tree of variant items, each text item in a group of its own, every array in its
// own allocation. Dense text pages pack to a fraction of their size in memory, so that
// a document of a thousand pages keeps its pages within the engine's budget.
// Tested by tests/cpp/layout/cache/compact_page_test.cpp.
//
//   std::optional<CompactPage> packed = compact_page(*page);   // none: keep the page
//   LayoutPageRecord again = expand_page(*packed);             // equal to *page
//
// Text, lines, filled rectangles, links and structure groups pack; a page holding
// anything else (pictures, shapes, transformed groups) does not, and is kept whole.
#ifndef TAVRO_LAYOUT_CACHE_COMPACT_PAGE_H_
#define TAVRO_LAYOUT_CACHE_COMPACT_PAGE_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "layout/flow/page_records.h"

namespace tavro::layout {

struct CompactPage {
  LayoutPageRecord header;          // everything of the page but its items (left empty)
  std::vector<std::uint8_t> items;  // packed, in paint order
  std::uint64_t heap_size() const;  // estimated bytes held, saturating
};

std::optional<CompactPage> compact_page(const LayoutPageRecord& page);
LayoutPageRecord expand_page(const CompactPage& page);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_COMPACT_PAGE_H_

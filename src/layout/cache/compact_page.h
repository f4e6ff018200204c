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
//
// DeferredCompactPage is a packed page as a layout result promises it (result_page.h):
// unpacked and finished as block flow finishes a page without page numbers, only when
// something asks for its items.
#ifndef TAVRO_LAYOUT_CACHE_COMPACT_PAGE_H_
#define TAVRO_LAYOUT_CACHE_COMPACT_PAGE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "layout/flow/page_finishing.h"
#include "layout/flow/page_records.h"
#include "layout/flow/result_page.h"

namespace tavro::layout {

struct CompactPage {
  LayoutPageRecord header;          // everything of the page but its items (left empty)
  std::vector<std::uint8_t> items;  // packed, in paint order
  std::uint64_t heap_size() const;  // estimated bytes held, saturating
};

std::optional<CompactPage> compact_page(const LayoutPageRecord& page);
LayoutPageRecord expand_page(const CompactPage& page);

// The page unpacked, its fonts renumbered by `fonts` (every font it draws with must be
// there, as finishing makes sure) and every item grouped: what finishing makes of a
// page without page-number fields from the same pass's numbering.
class DeferredCompactPage final : public DeferredPageItems {
 public:
  DeferredCompactPage(std::shared_ptr<const CompactPage> page, std::shared_ptr<const DenseFontMap> fonts)
      : page_(std::move(page)), fonts_(std::move(fonts)) {}
  LayoutPageRecord make() const override;

 private:
  std::shared_ptr<const CompactPage> page_;
  std::shared_ptr<const DenseFontMap> fonts_;  // of the whole pass, shared by its pages
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_COMPACT_PAGE_H_

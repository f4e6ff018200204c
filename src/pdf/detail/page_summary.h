// PageSummary: what the writer's document-wide registries need of one page (the
// alphas it draws with, its pictures, shapes and links by ordinal, the structure
// nodes whose marked content it holds), gathered in the one walk over its items that
// also records the fonts' glyphs, so that a document's registries cost one walk per
// page, on several threads, instead of one walk of the whole document each.
// Tested by tests/cpp/pdf/page_summary_test.cpp.
//
//   FontUsageMap usage;
//   PageSummary summary = summarize_page(page.items, &usage);
//
// Linear in the page's items; an explicit stack, so nesting depth costs memory only.
#ifndef TAVRO_PDF_DETAIL_PAGE_SUMMARY_H_
#define TAVRO_PDF_DETAIL_PAGE_SUMMARY_H_

#include <cstdint>
#include <span>
#include <vector>

#include "pdf/detail/font_usage.h"
#include "text/page_item.h"

namespace tavro::pdf::detail {

struct PageSummary {
  bool missing_glyph = false;        // a text item draws glyph 0
  bool pictures = false;             // an image leaf with data
  bool shapes = false;               // a shape leaf, which may paint with a gradient
  std::uint32_t largest_node = 0;    // the largest structure id a group carries, 0 for none
  std::vector<std::uint32_t> alphas; // the bits of every alpha below 1 drawn with, ascending, each once
  std::vector<std::uint32_t> links;  // leaf ordinals of the links, counting every leaf, ascending
  // The structure id of every group that marks content (a structure id and a drawable
  // leaf below it), in the depth-first order the content stream meets them: the
  // position in this list is the group's marked-content id.
  std::vector<std::uint32_t> marked;
};

// The summary of a page's items; with `usage`, collect_font_usage of every leaf in
// walk order as well.
PageSummary summarize_page(std::span<const text::PageItem> items, FontUsageMap* usage = nullptr);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_PAGE_SUMMARY_H_

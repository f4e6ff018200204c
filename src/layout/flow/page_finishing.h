// The operations that finish pages once every page number is known: page-number texts
// filled and reshaped, page-reference targets removed, the fonts the pages use
// numbered densely, and items wrapped in groups for tagged output.
// Tested by tests/cpp/layout/flow/page_finishing_test.cpp.
//
// Every walk descends into groups and transformed groups with an explicit stack.
#ifndef TAVRO_LAYOUT_FLOW_PAGE_FINISHING_H_
#define TAVRO_LAYOUT_FLOW_PAGE_FINISHING_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "layout/fields/page_number_text.h"
#include "text/font/font_context.h"
#include "text/page_item.h"

namespace tavro::layout {

// Fills every PlainText item with a dynamic number: the displayed page number, the
// total, or the page of its page-reference target (a target the map lacks leaves the
// text as it is and the item no longer dynamic), every page taken as numbered in
// decimal; the field's format switches apply. The text is shaped in the item's font
// and size; when shaping fails the old text stays. Then drops page-reference
// target markers and groups left without children. RichText items are not filled.
void fill_page_number_items(std::vector<text::PageItem>& items, std::uint64_t displayed, std::uint64_t total,
                            const std::unordered_map<std::uint64_t, std::uint64_t>& targets,
                            text::FontContext& fonts);

// Page-reference targets entered under the number and form of their page.
using PageLabelTargets = std::unordered_map<std::uint64_t, PageNumberLabel>;

// The same with the pages' number forms: the page's own number and a target's page
// number are written in their page's form under each field's switches, the total in
// decimal under its field's (page_number_field_text).
void fill_page_number_items(std::vector<text::PageItem>& items, const PageNumberLabel& displayed,
                            std::uint64_t total, const PageLabelTargets& targets, text::FontContext& fonts);
void collect_page_reference_targets(const std::vector<text::PageItem>& items, const PageNumberLabel& page,
                                    PageLabelTargets& targets);
void collect_unresolved_page_references(const std::vector<text::PageItem>& items, const PageLabelTargets& targets,
                                        std::vector<std::uint64_t>& keys);

// The page-reference targets of the items (groups included) entered under the page's
// number, a later call replacing an earlier one's entry.
void collect_page_reference_targets(const std::vector<text::PageItem>& items, std::uint64_t page_number,
                                    std::unordered_map<std::uint64_t, std::uint64_t>& targets);
// The keys of page references the targets lack, appended in item order.
void collect_unresolved_page_references(const std::vector<text::PageItem>& items,
                                        const std::unordered_map<std::uint64_t, std::uint64_t>& targets,
                                        std::vector<std::uint64_t>& keys);

// Whether any text item in the list (groups included) carries a dynamic number.
bool items_have_dynamic_number(const std::vector<text::PageItem>& items);

// Old font id to dense id: the dense id of an old id is its position in `order`.
struct DenseFontMap {
  std::unordered_map<text::FontId, std::uint32_t> ids;
  std::vector<text::FontId> order;
};

// Every text item's font, in first-seen order, enters the map.
void assign_dense_font_ids(const std::vector<text::PageItem>& items, DenseFontMap& map);
// Rewrites every text item's font to its dense id. Returns false (changing nothing
// further) at an id the map lacks, which assign_dense_font_ids over the same items
// rules out.
[[nodiscard]] bool remap_item_font_ids(std::vector<text::PageItem>& items, const DenseFontMap& map);

// The fonts of every text item (groups included), each once, in first-seen order.
void collect_page_font_ids(const std::vector<text::PageItem>& items, std::vector<text::FontId>& out);

// Every item but groups and links becomes a group of its own with no structure node.
void wrap_items_in_groups(std::vector<text::PageItem>& items);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOW_PAGE_FINISHING_H_

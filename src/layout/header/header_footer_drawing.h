// The headers and footers on a page: emit_header_footer_story draws a story's blocks
// one below the other, and body_geometry_for_page moves the body's top and bottom
// edges clear of a header or footer that reaches into them.
// Tested by tests/cpp/layout/header/header_footer_pages_test.cpp.
//
// A header stands at the header distance from the top of the page and a footer ends
// at the footer distance from its bottom. When a header's foot lies below the top
// margin, the body starts at that foot instead; when a footer's top lies above the
// bottom margin, the body (and the footnotes at its foot) ends there instead. Only the
// variant shown on the page counts, so a tall first-page header moves the first
// page's body alone. The body keeps at least kMinimumBodyShare of its own height,
// however tall the stories: a header taller than the page would otherwise leave
// room for one line a page, and every page a copy of the header.
#ifndef TAVRO_LAYOUT_HEADER_HEADER_FOOTER_DRAWING_H_
#define TAVRO_LAYOUT_HEADER_HEADER_FOOTER_DRAWING_H_

#include <cstdint>
#include <vector>

#include "layout/flow/flow_item.h"
#include "layout/flow/image_table.h"
#include "layout/flow/page_geometry.h"
#include "layout/header/header_footer_story.h"
#include "text/page_item.h"

namespace tavro::layout {

// The share of a section's body height that tall headers and footers leave it.
inline constexpr double kMinimumBodyShare = 0.25;

// Draws the story's blocks from y down at the left margin: paragraphs through the
// rich-text output (with the change bar beside a changed one) after their floating
// objects, each table row as a transformed group of its items. Behind-text objects
// come first, before all else the story draws. Returns the height drawn.
double emit_header_footer_story(const HeaderFooterStory& story, const PageGeometry& geometry,
                                std::uint64_t page_index, const ImageTable& images, double y,
                                std::vector<text::PageItem>& items);

// The y at which a footer story starts so that it ends at the footer distance.
double footer_top(const HeaderFooterStory& story, const PageGeometry& geometry);

// `section` with its top and bottom margins moved for the variant's header and footer
// (above). Margins that are negative (text set at a fixed distance whatever the header)
// are left alone, and so is everything but `top` and `bottom`.
PageGeometry body_geometry_for_page(const PageGeometry& section, const HeaderFooterVariant* variant);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_HEADER_HEADER_FOOTER_DRAWING_H_

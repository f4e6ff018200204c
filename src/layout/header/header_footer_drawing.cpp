// Tested by tests/cpp/layout/header/header_footer_pages_test.cpp.
#include "layout/header/header_footer_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <span>

#include "layout/float/anchored_objects.h"
#include "layout/flow/rich_text_output.h"
#include "layout/table/table_row_drawing.h"

namespace tavro::layout {

// Places header and footer stories on a page and fits the body between them. Drawing appends to
// the caller's item list while a running y moves down by each block's height. footer_top and
// body_geometry_for_page rely on HeaderFooterStory::height() instead, so that sum has to agree
// with what is drawn here.
double emit_header_footer_story(const HeaderFooterStory& story, const PageGeometry& geometry,
                                std::uint64_t page_index, const ImageTable& images, double y,
                                std::vector<text::PageItem>& items) {
  const double start = y;
  const std::size_t first = items.size();
  std::vector<text::PageItem> behind;  // painted before everything the story draws
  for (const HeaderFooterBlock& block : story.blocks) {
    if (block.paragraph) {
      const LaidOutParagraph& p = *block.paragraph;
      draw_story_anchored_objects(p.anchored, geometry, p.left_indent, y - geometry.top, images, items, behind);
      emit_rich_text_lines(p.lines, p, images, geometry.left, y, 0, items);
      double h = p.extra_height;
      for (const text::LayoutLine& line : p.lines) h += line.height;
      // A height of zero, infinity or NaN gets no change bar.
      if (p.changed && std::isnormal(h)) draw_change_bar(geometry, page_index, items, y, h);
      y += h;
    } else if (block.table) {
      const TableLayout& table = *block.table->layout;
      RowDrawTarget target{geometry, page_index, images, items};
      y += draw_table(table, geometry.left + table.x_offset, y, target);
    }
  }
  // Inserted at first rather than at the front of items, so whatever the page already held is
  // still painted earlier.
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(behind.begin()),
               std::make_move_iterator(behind.end()));
  return y - start;
}

double footer_top(const HeaderFooterStory& story, const PageGeometry& geometry) {
  return geometry.height - geometry.footer_distance - story.height();
}

PageGeometry body_geometry_for_page(const PageGeometry& section, const HeaderFooterVariant* variant) {
  PageGeometry g = section;
  if (!variant) return g;
  double down = 0;  // how far the header moves the top edge
  double up = 0;    // how far the footer moves the bottom edge
  if (variant->header && g.top >= 0) {
    // With a header distance of 36, a height of 60 and a top margin of 72, the foot is at 96 and
    // the body moves down 24.
    const double foot = g.header_distance + variant->header->height();
    if (std::isfinite(foot)) down = std::max(foot - g.top, 0.0);
  }
  if (variant->footer && g.bottom >= 0) {
    const double reach = g.footer_distance + variant->footer->height();
    if (std::isfinite(reach)) up = std::max(reach - g.bottom, 0.0);
  }
  // Both moves together take at most what leaves the body kMinimumBodyShare of its
  // height, shared in proportion.
  const double room = std::max(section.body_height(), 0.0) * (1 - kMinimumBodyShare);
  // For a body of 400 the room is 300; moves of 300 and 100 are scaled by 0.75 to 225 and 75,
  // leaving 100. Since room is at least 0, the divisor is positive.
  if (down + up > room) {
    const double scale = room / (down + up);
    down *= scale;
    up *= scale;
  }
  g.top += down;
  g.bottom += up;
  return g;
}

}  // namespace tavro::layout

// paginate_flow: the flow items of a document (paragraphs, table rows, section
// starts) placed onto pages. A paragraph stays on its page, moves whole to the next or
// is split between pages by its keep-lines, keep-with-next and widow and orphan
// rules; a line that ends in a page break ends the page; a section starts on a new
// page (or the next odd or even one) unless it is continuous. Room is kept at the foot
// of each page for the footnotes its lines refer to. Every finished page is assembled
// in paint order: the header's watermark, header, body with footnotes, footer; a
// header or footer that reaches into the body's margins moves the body's edge on the
// pages that show it (layout/header/header_footer_drawing.h). Floating objects are
// placed with the first piece of their paragraph, drawn behind the header and text or
// before their paragraph's lines, and the lines beside a wrapping one are broken again
// around it (layout/float/).
// Tested by tests/cpp/layout/flow/paginator_test.cpp.
//
// Pagination never fails: what cannot fit overflows the page it is placed on (a table
// row, a single line, a footnote line taller than the page), so every item reaches a
// page and the walk always ends. Linear in the lines and rows placed.
#ifndef TAVRO_LAYOUT_FLOW_PAGINATOR_H_
#define TAVRO_LAYOUT_FLOW_PAGINATOR_H_

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "layout/flow/flow_item.h"
#include "layout/flow/image_table.h"
#include "layout/flow/page_records.h"
#include "layout/float/float_rect.h"
#include "text/font/font_context.h"

namespace tavro::layout {

// Where pagination may restart: before flow item `item`, on a clean page. The form the
// page numbers are shown in is part of it: after a continuous section break it is the
// one of the section that last began a page, which the item's own section does not say.
struct PaginationCheckpoint {
  std::size_t item = 0;
  std::uint64_t page_index = 0;  // zero-based index of the page the item starts
  std::uint64_t displayed_page = 0;
  oxml::ST_NumberFormat page_number_format;
  friend bool operator==(const PaginationCheckpoint&, const PaginationCheckpoint&) = default;
};

// A run that is not `fresh` resumes at a checkpoint: it starts at `start_item` on a
// clean page under the section in effect there (the last section start at or before
// it), with the checkpoint's displayed number and number form, as the run that recorded
// the checkpoint stood there.
struct PaginationOptions {
  std::size_t start_item = 0;
  bool fresh = true;                       // the run starts at the beginning of its section
  std::uint64_t first_page_index = 1;      // physical number of the first page
  std::uint64_t first_displayed_page = 1;  // displayed number of the first page
  std::optional<oxml::ST_NumberFormat> first_page_number_format;  // a resumed run's
  std::optional<PaginationCheckpoint> target;  // stop when a checkpoint equals it
  // Where the first pass put the objects that follow their paragraph, on a second pass
  // (layout/float/anchor_pass.h); the first pass has none.
  const AnchorMap* anchor_map = nullptr;
  const text::FontContext* fonts = nullptr;  // breaks lines around floats; none: lines stay
  std::vector<PaginationCheckpoint> targets;   // or one of these (ascending by item)
};

struct PaginationResult {
  std::vector<SharedPage> pages;
  std::vector<std::pair<std::uint64_t, LayoutFragmentRecord>> fragments;  // (body index, fragment)
  std::vector<HeadingOutlineEntry> outline;
  std::vector<PaginationCheckpoint> checkpoints;
  bool stopped = false;
  std::optional<PaginationCheckpoint> matched;
  AnchorMap anchor_map;  // the paragraph-relative floats this pass placed
};

// The geometry of the first section start among the items applies from the first page
// (the default geometry when there is none). Every run yields at least one page.
PaginationResult paginate_flow(const std::vector<FlowItem>& items, const FootnoteCache& notes,
                               const ImageTable& images, const PaginationOptions& options = {});

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOW_PAGINATOR_H_

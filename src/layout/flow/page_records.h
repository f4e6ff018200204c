// The records pagination makes: a laid-out page (shared between results and the
// engine, changed only through page_make_mut), a fragment of a body item on a page and
// an entry of the heading outline.
#ifndef TAVRO_LAYOUT_FLOW_PAGE_RECORDS_H_
#define TAVRO_LAYOUT_FLOW_PAGE_RECORDS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oxml/numbering/number_format.h"
#include "text/geometry.h"
#include "text/page_item.h"

namespace tavro::layout {

struct LayoutPageRecord {
  std::vector<text::PageItem> items;      // paint order
  std::uint64_t page_number = 0;          // physical, one-based
  std::uint64_t displayed_page_number = 0;  // with the sections' restarts applied
  // The form the page's section writes page numbers in (w:pgNumType w:fmt) and the
  // number as the page shows it in that form ("iv", "100"): what PAGE, a PAGEREF to
  // the page and a table of contents print for it (page_number_text.h).
  oxml::ST_NumberFormat page_number_format;
  std::string displayed_page_text;
  double width = 0;                       // points
  double height = 0;
  friend bool operator==(const LayoutPageRecord&, const LayoutPageRecord&) = default;
};

// Pages are made once and then shared; every page is allocated non-const, so that
// page_make_mut may hand its only holder write access.
using SharedPage = std::shared_ptr<const LayoutPageRecord>;

// The page, owned by `page` alone from then on: in place when nobody else holds it,
// else a copy (the other holders keep the original).
LayoutPageRecord& page_make_mut(SharedPage& page);

struct LayoutFragmentRecord {
  std::uint64_t physical_page = 0;
  std::uint64_t displayed_page = 0;
  text::Rect bounds;  // points, page coordinates
  friend bool operator==(const LayoutFragmentRecord&, const LayoutFragmentRecord&) = default;
};

struct HeadingOutlineEntry {
  std::string title;
  std::uint64_t page_index = 0;  // zero-based
  double y = 0;
  std::uint32_t level = 0;       // 1 to 9
  friend bool operator==(const HeadingOutlineEntry&, const HeadingOutlineEntry&) = default;
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOW_PAGE_RECORDS_H_

// Tested by tests/cpp/pdf/raster/layout_raster_test.cpp.
#include "pdf/raster/layout_raster.h"

namespace tavro::pdf::raster {

// Adapts a layout result to the page exporters by wrapping its pages as RasterPage views and
// passing them on with the layout's own font list. The views are rebuilt for each call as a
// temporary that lasts until the exporter returns, while the items stay owned by the layout.
std::vector<RasterPage> raster_pages_from_layout(const layout::LayoutResult& result) {
  std::vector<RasterPage> pages;
  pages.reserve(result.pages.size());
  for (const layout::SharedPage& page : result.pages) {
    if (page == nullptr) {
      // The blank entry keeps the place of the missing page, so an index into the views still
      // names the same layout page.
      pages.push_back({});
      continue;
    }
    pages.push_back(RasterPage{page->items, nullptr, page->width, page->height});
  }
  return pages;
}

Result<std::vector<EncodedPage>, RasterError> render_layout_pages(const layout::LayoutResult& result,
                                                                  const RasterOptions& options) {
  return render_pages(raster_pages_from_layout(result), result.fonts, options);
}

Result<std::vector<EncodedPage>, RasterError> render_all_layout_pages(const layout::LayoutResult& result,
                                                                      double dpi) {
  return render_all_pages(raster_pages_from_layout(result), result.fonts, dpi);
}

std::optional<EncodedPage> render_layout_page_to_png(const layout::LayoutResult& result, std::size_t index,
                                                     double dpi) {
  return render_page_to_png(raster_pages_from_layout(result), result.fonts, index, dpi);
}

}  // namespace tavro::pdf::raster

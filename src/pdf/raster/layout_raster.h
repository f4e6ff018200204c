// Raster export of a layout result: its pages viewed (not copied) as RasterPages and
// handed to the exporters, for the document methods to call with the output-mode
// layout.
// Tested by tests/cpp/pdf/raster/layout_raster_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(layout::SharedLayoutResult result,
//                          layout::layout_document_cached(document, layout::LayoutCacheMode::Output));
//   Result<std::vector<EncodedPage>, RasterError> files = render_layout_pages(*result, options);
#ifndef TAVRO_PDF_RASTER_LAYOUT_RASTER_H_
#define TAVRO_PDF_RASTER_LAYOUT_RASTER_H_

#include <cstddef>
#include <optional>
#include <vector>

#include "core/result.h"
#include "layout/entry/layout_result.h"
#include "pdf/raster/page_painter.h"
#include "pdf/raster/raster_error.h"
#include "pdf/raster/raster_export.h"

namespace tavro::pdf::raster {

// One view per page, in page order; the views point into `result`, which must outlive
// them. A missing page is viewed as an empty page of size 0, which has no canvas.
std::vector<RasterPage> raster_pages_from_layout(const layout::LayoutResult& result);

// render_pages, render_all_pages and render_page_to_png over the layout's pages and
// fonts, with their errors.
[[nodiscard]] Result<std::vector<EncodedPage>, RasterError> render_layout_pages(const layout::LayoutResult& result,
                                                                                const RasterOptions& options);
[[nodiscard]] Result<std::vector<EncodedPage>, RasterError> render_all_layout_pages(
    const layout::LayoutResult& result, double dpi);
std::optional<EncodedPage> render_layout_page_to_png(const layout::LayoutResult& result, std::size_t index,
                                                     double dpi);

}  // namespace tavro::pdf::raster

#endif  // TAVRO_PDF_RASTER_LAYOUT_RASTER_H_

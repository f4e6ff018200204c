// The PDF of a layout result: its pages (viewed, not copied), fonts, heading outline,
// structure tree, metadata and language handed to write_document_pdf.
// Tested by tests/cpp/pdf/layout_pdf_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(layout::SharedLayoutResult result,
//                          layout::layout_document_cached(document, layout::LayoutCacheMode::Output));
//   std::string file = pdf::write_layout_pdf(*result);
//
// A document that declares no language (see layout/structure/document_language.h)
// never claims accessibility conformance (see metadata in document_writer.h).
#ifndef TAVRO_PDF_LAYOUT_PDF_H_
#define TAVRO_PDF_LAYOUT_PDF_H_

#include <string>

#include "layout/entry/layout_result.h"
#include "pdf/page_content_cache.h"
#include "pdf/pdf_input.h"

namespace tavro::pdf {

// The views in the input point into `result`, which must outlive it.
PdfInput pdf_input_from_layout(const layout::LayoutResult& result);

// Infallible, like write_document_pdf, and with the same use of the cache.
std::string write_layout_pdf(const layout::LayoutResult& result, PageContentCache* cache = nullptr);

}  // namespace tavro::pdf

#endif  // TAVRO_PDF_LAYOUT_PDF_H_

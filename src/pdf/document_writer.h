// write_document_pdf: a laid-out document as one PDF 1.7 file, with the used faces
// embedded as subset composite fonts with ToUnicode maps, pictures as image objects
// shared by identical data, transparency and gradients as shared resources, link
// annotations, the heading outline and, when the layout's structure tree is well
// formed, tagged: marked content on the pages and the logical structure tree.
// Tested by tests/cpp/pdf/document_writer_test.cpp.
//
//   PdfInput input;
//   input.pages.push_back({page_items, 612, 792});
//   input.fonts = context.collect_loaded_font_handles();
//   std::string file = write_document_pdf(input);
//
// It cannot fail: whatever cannot be written (a face that cannot be subset, a picture
// that cannot be decoded, a malformed structure tree, a non-finite coordinate) is left
// out, and the rest is written. The same input gives the same bytes. Memory: the file
// plus one page's content and one decoded picture at a time, beside the subset fonts.
//
// With a cache (page_content_cache.h), the content stream of every page the cache
// holds from the previous file is taken from it instead of written again; the file is
// the same.
#ifndef TAVRO_PDF_DOCUMENT_WRITER_H_
#define TAVRO_PDF_DOCUMENT_WRITER_H_

#include <string>

#include "pdf/page_content_cache.h"
#include "pdf/pdf_input.h"

namespace tavro::pdf {

// `cache`, when given, lends the streams of pages unchanged since its last file.
// `threads`: the most threads the call uses, the caller's among them (0: as many as
// the writer takes on this machine). The bytes never depend on either.
std::string write_document_pdf(const PdfInput& input, PageContentCache* cache = nullptr, unsigned threads = 0);

}  // namespace tavro::pdf

#endif  // TAVRO_PDF_DOCUMENT_WRITER_H_

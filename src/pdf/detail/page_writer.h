// write_page_objects: a page's content stream (the flip into layout coordinates, the
// items; compressed by the caller) and its page object with the resources it uses and its links.
// Tested by tests/cpp/pdf/document_writer_test.cpp.
#ifndef TAVRO_PDF_DETAIL_PAGE_WRITER_H_
#define TAVRO_PDF_DETAIL_PAGE_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/detail/content_stream.h"
#include "pdf/detail/font_registry.h"
#include "pdf/detail/graphics_resources.h"
#include "pdf/detail/image_registry.h"
#include "pdf/detail/object_writer.h"
#include "pdf/detail/page_summary.h"
#include "pdf/detail/structure_writer.h"
#include "pdf/pdf_input.h"

namespace tavro::pdf::detail {

inline constexpr ObjectNumber kPageTree = 2;

struct DocumentRegistries {
  FontRegistry fonts;
  ImageRegistry images;
  GraphicsResources graphics;
  LinkNumbers links;
  std::vector<std::vector<size_t>> page_patterns;   // by page: positions in graphics.patterns
  std::vector<PageSummary> summaries;               // by page
  const StructureTree* structure = nullptr;         // set when tagged
};

// The bytes of a page's content stream, before compression.
std::string page_content(const PdfPage& page, uint32_t page_index, const DocumentRegistries& registries);
// The same into `out`, which is cleared first and keeps its room: a thread writing
// page after page reuses one stream.
void write_page_content(ContentStream& out, const PdfPage& page, uint32_t page_index,
                        const DocumentRegistries& registries);

// The page's content stream, `content` being page_content compressed, then its page object.
void write_page_objects(ObjectWriter& w, const PdfPage& page, uint32_t page_index, ObjectNumber page_number,
                        ObjectNumber content_number, std::string_view content, const DocumentRegistries& registries);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_PAGE_WRITER_H_

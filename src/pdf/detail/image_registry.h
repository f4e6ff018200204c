// The image XObjects of a document. Pictures with the same bytes (and the same
// format hint) share one image object, wherever and however often they are placed;
// each placement keeps its own resource name, keyed by page and item ordinal. A
// picture is inspected once when it is registered, to learn whether it can be written
// and whether it needs a soft mask, and decoded again only when its object is written,
// so that no more than one decoded picture is held at a time.
// Tested by tests/cpp/pdf/image_registry_test.cpp.
#ifndef TAVRO_PDF_DETAIL_IMAGE_REGISTRY_H_
#define TAVRO_PDF_DETAIL_IMAGE_REGISTRY_H_

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pdf/detail/object_writer.h"
#include "pdf/detail/page_summary.h"
#include "pdf/pdf_input.h"

namespace tavro::pdf::detail {

struct PdfImage {
  const text::Image* source = nullptr;   // the first placement; the input outlives the write
  ObjectNumber image = 0;
  ObjectNumber smask = 0;                // 0 for none
};

struct ImageRegistry {
  std::vector<PdfImage> images;                                  // registration order
  std::map<std::pair<uint32_t, uint32_t>, size_t> index;         // (page, ordinal) -> image
  std::unordered_map<uint64_t, std::vector<size_t>> by_content;  // key of bytes and route -> images

  const PdfImage* find(uint32_t page, uint32_t ordinal) const;
};

// Registers every picture of the pages, pages in order, items by ordinal; the pages
// whose summary (one per page) shows no picture are not walked.
ImageRegistry register_images(std::span<const PdfPage> pages, std::span<const PageSummary> summaries,
                              ObjectNumber& next_number);

void write_image_objects(ObjectWriter& w, const ImageRegistry& registry);

// /DeviceGray and /DeviceCMYK by those exact names, /DeviceRGB for any other.
void write_image_color_space(ObjectWriter& w, std::string_view color_space);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_IMAGE_REGISTRY_H_

// write_page_items: the operators that draw a page's items into its content stream,
// with the marked content of tagged files (structure sequences with MCIDs, artifacts)
// and the replacement-text spans that give extraction each run's logical text.
// Tested by tests/cpp/pdf/content_writer_test.cpp.
//
// It never fails. What cannot be drawn is left out: text in a face that was not
// embedded, a rich text run that fails its consistency check (its text object stays,
// without glyphs), a picture without a registered image, a tile paint, and every item
// whose geometry is not finite or whose font size is 0, so that no operand of the
// stream is undefined. A transformed group with a non-finite matrix keeps its marked
// content but clips everything away.
//
// The walk keeps an explicit stack; nesting depth costs memory, not call depth.
#ifndef TAVRO_PDF_DETAIL_CONTENT_WRITER_H_
#define TAVRO_PDF_DETAIL_CONTENT_WRITER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "pdf/detail/content_stream.h"
#include "pdf/detail/font_registry.h"
#include "pdf/detail/graphics_resources.h"
#include "pdf/detail/image_registry.h"
#include "pdf/pdf_input.h"

namespace tavro::pdf::detail {

struct PageWriteContext {
  const FontRegistry* fonts = nullptr;
  const ImageRegistry* images = nullptr;
  const GraphicsResources* graphics = nullptr;
  const StructureTree* structure = nullptr;   // set only in a tagged document
  uint32_t page_index = 0;
  double page_height = 0;
  uint32_t item_ordinal = 0;
  uint32_t next_mcid = 0;
};

void write_page_items(ContentStream& out, std::span<const text::PageItem> items, PageWriteContext& context,
                      const text::Transform& accumulated, std::optional<std::string_view> inherited_text);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_CONTENT_WRITER_H_

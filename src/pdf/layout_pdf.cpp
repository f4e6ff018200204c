// Tested by tests/cpp/pdf/layout_pdf_test.cpp.
#include "pdf/layout_pdf.h"

#include <algorithm>
#include <limits>

#include "pdf/document_writer.h"

namespace tavro::pdf {

namespace {

// The items of a page the result has not unpacked yet, unpacked (once) when asked.
std::span<const text::PageItem> deferred_page_items(const void* from) {
  // This has the signature of PdfPage::fetch; `from` is the ResultPage address stored below, so
  // the cast must name the same type.
  return static_cast<const layout::ResultPage*>(from)->get()->items;
}

}  // namespace

PdfInput pdf_input_from_layout(const layout::LayoutResult& result) {
  PdfInput input;
  input.pages.reserve(result.pages.size());
  for (std::size_t i = 0; i < result.pages.size(); ++i) {
    const layout::ResultPage& page = result.pages[i];
    const layout::LayoutPageRecord* header = page.header();
    // A page with no record still takes its slot as an empty page of size 0 × 0. Skipping it would
    // shift the pages after it, and the outline's page indexes would point at the wrong ones.
    if (header == nullptr) {
      input.pages.push_back({});
      continue;
    }
    // A page past the end of the serial list gets 0, which makes no claim, so a content cache
    // walks it for its key.
    const std::uint64_t serial = i < result.page_serials.size() ? result.page_serials[i] : 0;
    PdfPage out{header->items, header->width, header->height, serial};
    if (page.deferred()) {
      out.fetch = &deferred_page_items;
      // This is the address of an element of `result.pages`, so that vector must stay as it is
      // while the input is in use.
      out.from = &page;
    }
    input.pages.push_back(out);
  }
  input.fonts = result.fonts;
  for (const layout::HeadingOutlineEntry& e : result.heading_outline) {
    // Clamped rather than cut to 32 bits: index 4294967296 would wrap to 0 and name the first
    // page, while the clamp gives 4294967295.
    const auto page = static_cast<uint32_t>(std::min<uint64_t>(e.page_index, std::numeric_limits<uint32_t>::max()));
    input.outline.push_back({e.title, page, e.y, e.level});
  }
  if (result.structure_tree) {
    StructureTree tree;
    tree.root = result.structure_tree->root;
    tree.nodes.reserve(result.structure_tree->nodes.size());
    for (const layout::StructureNode& n : result.structure_tree->nodes) {
      tree.nodes.push_back({n.id, n.kind, n.level, n.children, n.alt_text});
    }
    input.structure = std::move(tree);
  }
  input.language = result.language;
  if (result.metadata) {
    const layout::DocumentMetadata& m = *result.metadata;
    input.info = DocumentInfo{m.title, m.author, m.subject, m.keywords, m.creator};
  }
  return input;
}

std::string write_layout_pdf(const layout::LayoutResult& result, PageContentCache* cache) {
  return write_document_pdf(pdf_input_from_layout(result), cache);
}

}  // namespace tavro::pdf

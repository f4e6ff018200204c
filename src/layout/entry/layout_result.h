// LayoutResult: the finished layout of one document: its pages of positioned items,
// the fonts those items name, the fragments of every top-level body item, the heading
// outline, the diagnostics, the document metadata and the source numbering. Made once
// by the layout entry and immutable from then on; shared by reference counting between
// the document's cache and every caller.
// Tested by tests/cpp/layout/entry/layout_document_test.cpp.
//
// Invariants: the page at position k has page_number k + 1; body_fragments has one list
// per top-level body item of the laid-out body; source_records and list_contexts have
// one entry per source; every FontId on a page is its font's position in `fonts`.
#ifndef TAVRO_LAYOUT_ENTRY_LAYOUT_RESULT_H_
#define TAVRO_LAYOUT_ENTRY_LAYOUT_RESULT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layout/flow/page_records.h"
#include "layout/flow/result_page.h"
#include "layout/flow/source_table.h"
#include "layout/paragraph/list_context.h"
#include "layout/structure/structure_tree.h"
#include "text/font/font_context.h"

namespace tavro::layout {

// From the core properties; the creating application is always "tavro".
struct DocumentMetadata {
  std::optional<std::string> title;
  std::optional<std::string> author;
  std::optional<std::string> subject;
  std::optional<std::string> keywords;
  std::string creator = "tavro";
  friend bool operator==(const DocumentMetadata&, const DocumentMetadata&) = default;
};

// What a layout recorded of one source paragraph for field evaluation after layout.
struct SourceRecord {
  std::optional<ListContext> list_context;  // its resolved list-numbering entry
  friend bool operator==(const SourceRecord&, const SourceRecord&) = default;
};

struct LayoutResult {
  // A page kept packed by the output engine is unpacked when first asked for its items
  // (result_page.h); every other page is its record.
  std::vector<ResultPage> pages;
  // Per page, 0 or a number that every page of a result given it in this process shows
  // alike (items and height): what a page the engine kept unchanged carries from result
  // to result, so that the PDF writer need not walk it again (pdf::PdfPage::serial).
  std::vector<std::uint64_t> page_serials;
  std::vector<text::LayoutFont> fonts;                 // FontId = position
  std::vector<HeadingOutlineEntry> heading_outline;
  std::vector<std::string> diagnostics;
  std::optional<StructureTree> structure_tree;
  std::optional<DocumentMetadata> metadata;            // absent without core properties
  std::optional<std::string> language;                 // the document's language tag
  std::vector<SourceKey> sources;                      // the key of SourceId n at n - 1
  std::vector<std::vector<LayoutFragmentRecord>> body_fragments;  // per top-level body item
  std::vector<std::optional<SourceRecord>> source_records;        // per source
  std::vector<std::optional<ListContext>> list_contexts;          // per source
  std::vector<std::string> pageref_targets;            // bookmark names PAGEREF fields name

  // The page at a zero-based position, or null past the end.
  const LayoutPageRecord* page(std::size_t index) const {
    return index < pages.size() ? pages[index].get() : nullptr;
  }
};

using SharedLayoutResult = std::shared_ptr<const LayoutResult>;

// The list context of the n-th body paragraph (zero-based, in SourceId order, cell and
// control paragraphs included), or null when it has none or there are fewer.
const ListContext* numbering_entry_for_paragraph(const LayoutResult& result, std::size_t n);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_ENTRY_LAYOUT_RESULT_H_

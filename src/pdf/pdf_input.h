// PdfInput: what the PDF writer reads of a laid-out document: the pages with their
// items and sizes, the loaded fonts, the heading outline, the logical structure tree,
// the document information and the document's language. The layout result fills it
// without copying the pages: a page is a view of the items the layout keeps.
//
// Everything is read only; the views must outlive the write_document_pdf call.
#ifndef TAVRO_PDF_PDF_INPUT_H_
#define TAVRO_PDF_PDF_INPUT_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text/font/font_context.h"
#include "text/page_item.h"

namespace tavro::pdf {

// One laid-out page: its items in drawing order (later over earlier) and its size in
// points. Coordinates have their origin at the top-left corner, y downward.
struct PdfPage {
  std::span<const text::PageItem> items;
  double width = 0;
  double height = 0;
  // Nonzero: a number the producer vouches for, that every page given it in this
  // process has the same items and height (a page the layout kept unchanged from an
  // earlier result keeps its number); lets a page content cache skip walking the page
  // again. 0: no such claim.
  std::uint64_t serial = 0;
  // When set, the page's items are what fetch(from) gives instead of `items`, made on
  // first use: a producer may hold pages it has not unpacked, and the writer does not
  // need the items of a page whose content and survey it has under its serial. Called
  // from several threads at once, it must give the same items every time, alive as
  // long as the input. The writer reads a page's items through page_items() only.
  std::span<const text::PageItem> (*fetch)(const void* from) = nullptr;
  const void* from = nullptr;

  std::span<const text::PageItem> page_items() const { return fetch != nullptr ? fetch(from) : items; }
};

// A heading of the outline: where it starts (page index, points from the page's top
// edge) and how deep it nests (larger is deeper; levels need not be consecutive).
struct OutlineEntry {
  std::string title;
  uint32_t page_index = 0;
  double y = 0;
  uint32_t level = 0;
};

// Kinds of structure nodes, with their stored codes.
enum class StructureKind : uint8_t {
  Document = 0,
  Paragraph = 1,
  Heading = 2,
  List = 3,
  ListItem = 4,
  Table = 5,
  TableRow = 6,
  TableHeaderCell = 7,
  TableDataCell = 8,
  Figure = 9,
};

// One node of the logical structure; node i of the tree is expected to carry id i + 1.
// The writer checks the tree and writes an untagged file when it is not well formed.
struct StructureNode {
  uint32_t id = 0;
  uint8_t kind = 0;                     // a StructureKind code
  uint8_t heading_level = 0;            // for headings
  std::vector<uint32_t> children;       // node ids in reading order
  std::optional<std::string> alt_text;
};

struct StructureTree {
  std::vector<StructureNode> nodes;
  uint32_t root = 1;
};

struct DocumentInfo {
  std::optional<std::string> title;
  std::optional<std::string> author;
  std::optional<std::string> subject;
  std::optional<std::string> keywords;
  std::optional<std::string> creator;
};

struct PdfInput {
  std::vector<PdfPage> pages;
  std::vector<text::LayoutFont> fonts;  // the first handle with a wanted id is taken
  std::vector<OutlineEntry> outline;    // document order
  std::optional<StructureTree> structure;
  std::optional<DocumentInfo> info;
  // The document's language (a BCP 47 tag) when it declares one; the file claims
  // accessibility conformance only with it.
  std::optional<std::string> language;
};

}  // namespace tavro::pdf

#endif  // TAVRO_PDF_PDF_INPUT_H_

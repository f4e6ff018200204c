// What the marked content of the pages rests on: whether the document is tagged, the
// standard role of each structure kind, whether any text shows the missing glyph, and
// the replacement-text groups of an item list (the pieces of one word or phrase that
// shaping or line layout split, whose whole text goes on the first piece).
// Tested by tests/cpp/pdf/marked_content_test.cpp.
#ifndef TAVRO_PDF_DETAIL_MARKED_CONTENT_H_
#define TAVRO_PDF_DETAIL_MARKED_CONTENT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/detail/page_summary.h"
#include "pdf/pdf_input.h"
#include "text/page_item.h"

namespace tavro::pdf::detail {

// "Document", "P", "H1".."H6", "L", "LI", "Table", "TR", "TH", "TD", "Figure"; a
// heading of level 0 or above 5 is "H6". Kinds above 9 read as "P".
std::string_view role_name(uint8_t kind, uint8_t heading_level);

// True when the input has a structure tree with ids 1, 2, 3 ... in order, a root of
// kind Document that is nobody's child, every other node the child of exactly one
// node, all nodes reachable from the root, and every structure id of a Group on the
// pages naming a node. Linear in nodes, children and items.
bool document_is_tagged(const PdfInput& input);
// The same, the pages' groups read from their summaries (one per page).
bool document_is_tagged(const PdfInput& input, std::span<const PageSummary> summaries);

struct ActualTextGroup {
  std::string text;   // the members' texts in logical order
  size_t first = 0;   // list index of the first item
  size_t last = 0;    // list index of the last member
};

// The replacement-text groups of one item list, in list order.
std::vector<ActualTextGroup> collect_actual_text_groups(std::span<const text::PageItem> items);

// The order key of a rich text run in reading order: the run's start in its
// paragraph's text.
inline uint64_t logical_index(const text::RichText& run) { return run.source_offset; }

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_MARKED_CONTENT_H_

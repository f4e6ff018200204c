// layout_block_flow: one layout pass over the body of a layout input. The body becomes
// a flow of paragraphs and tables (content controls opened), every block is laid out
// to the text width of its section, each section's headers, footers and footnotes are
// laid out, the flow is paginated, and the pages are finished: page numbers filled,
// the fonts they use numbered densely, their items grouped.
// Tested by tests/cpp/layout/flow/block_flow_test.cpp.
//
// The pass owns nothing between runs: what survives it is left in the engine (the
// fragments of each body item and the per-source records) or in its output. Tables are
// laid out plainly for now: each row's cells side by side on the table grid (equal
// shares of the text width without one), the row as tall as its tallest cell, nested
// tables' paragraphs stacked in their cell; no borders or shading.
#ifndef TAVRO_LAYOUT_FLOW_BLOCK_FLOW_H_
#define TAVRO_LAYOUT_FLOW_BLOCK_FLOW_H_

#include <string>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/entry/layout_engine.h"
#include "layout/entry/layout_result.h"
#include "layout/flow/source_table.h"
#include "layout/input/layout_input.h"
#include "layout/paragraph/paragraph_layout_registry.h"

namespace tavro::layout {

struct BlockFlowOutput {
  std::vector<ResultPage> pages;  // LayoutResult::pages
  std::vector<std::uint64_t> page_serials;  // LayoutResult::page_serials
  std::vector<HeadingOutlineEntry> heading_outline;
  std::vector<text::LayoutFont> fonts;  // FontId = position
  std::optional<StructureTree> structure_tree;
  std::optional<DocumentMetadata> metadata;
  std::vector<std::string> diagnostics;
  LayoutState state;  // seeds a second pass
};

// `seed`: a first pass's state, for the second pass that REF fields showing paragraph
// numbers or positions need (layout/fields/number_ref_scan.h).
// Errors: the first error of a paragraph's layout (font, shaping, line breaking), and
// FontNotFound "FontId({}) not loaded" for a page item whose font is not loaded.
// No partial output; the engine's fragments and records are those of the last
// successful pass then.
[[nodiscard]] Result<BlockFlowOutput, document::TextLayoutError> layout_block_flow(LayoutEngine& engine,
                                                                                   const LayoutInput& input,
                                                                                   const SourceTable& sources,
                                                                                   const LayoutState* seed = nullptr);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOW_BLOCK_FLOW_H_

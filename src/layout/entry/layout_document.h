// layout_document_cached: the one way to a laid-out document. Each document keeps two
// layouts apart: the Layout mode (layout queries, the table-of-contents rebuild) lays
// out with the built-in fonts only and a fresh engine each time, so its pages do not
// depend on the machine; the Output mode (PDF and raster output) uses the installed
// fonts too and keeps its engine in the document across edits. Each mode's result is
// cached in the document until the next edit.
// Tested by tests/cpp/layout/entry/layout_document_test.cpp.
//
// The cache's lock of the requested mode is held for the whole layout, so a second
// request of that mode waits and then gets the first one's result; the output mode
// takes the engine's lock inside its cache's lock, never the other way round. The
// document is only read: many threads may lay out one document at once.
//
//   TAVRO_ASSIGN_OR_RETURN(SharedLayoutResult result,
//                          layout_document_cached(document, LayoutCacheMode::Layout));
//   const LayoutPageRecord* first = result->page(0);
#ifndef TAVRO_LAYOUT_ENTRY_LAYOUT_DOCUMENT_H_
#define TAVRO_LAYOUT_ENTRY_LAYOUT_DOCUMENT_H_

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"
#include "layout/entry/layout_engine.h"
#include "layout/entry/layout_result.h"
#include "layout/input/layout_input.h"

namespace tavro::layout {

enum class LayoutCacheMode : std::uint8_t { Output = 0, Layout = 1 };

// The document's result of the mode, laid out on a cache miss.
// Errors: Layout ("layout error: {}") around the font, shaping or line-breaking error
// of the layout; nothing is cached then, and the next request lays out again.
[[nodiscard]] Result<SharedLayoutResult, document::DocumentError> layout_document_cached(
    document::WordDocument& document, LayoutCacheMode mode);

// Drops both cached results (the output engine stays). For a document borrowed
// exclusively.
void invalidate_layout_caches(document::WordDocument& document);

// The output engine's writer_state, with the engine's lock held for as long as the
// value lives (take it after layout_document_cached has returned, never inside it).
// `state` is null when the document has no output engine.
struct OutputWriterState {
  std::unique_lock<std::mutex> lock;
  std::shared_ptr<void>* state = nullptr;
};
OutputWriterState lock_output_writer_state(document::WordDocument& document);

// One layout run on an engine: the sources numbered, block flow run, the result
// assembled. Errors: those of block flow.
[[nodiscard]] Result<LayoutResult, document::TextLayoutError> run_document_layout(LayoutEngine& engine,
                                                                                const LayoutInput& input);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_ENTRY_LAYOUT_DOCUMENT_H_

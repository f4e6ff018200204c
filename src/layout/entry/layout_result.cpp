// Tested by tests/cpp/layout/entry/layout_document_test.cpp.
#include "layout/entry/layout_result.h"

namespace tavro::layout {

// Counts only Body sources, in id order: for body, other, body, an n of 1 reaches index 2. The
// search ends there even when that source has no list context.
const ListContext* numbering_entry_for_paragraph(const LayoutResult& result, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < result.sources.size(); ++i) {
    if (result.sources[i].story.kind != SourceStoryKind::Body) continue;
    if (seen++ != n) continue;
    return i < result.list_contexts.size() && result.list_contexts[i] ? &*result.list_contexts[i] : nullptr;
  }
  return nullptr;
}

}  // namespace tavro::layout

// Tested by tests/cpp/layout/float/anchor_pass_test.cpp.
#include "layout/float/anchor_pass.h"

#include <algorithm>
#include <variant>

#include "layout/float/anchor_position.h"

namespace tavro::layout {

// Runs pagination once, and again only if a wrapping object hangs on its paragraph or line. The
// first pass produces the anchor map that the second reads.
bool needs_anchor_pass(const std::vector<FlowItem>& items) {
  const auto follows_paragraph = [](const AnchorRecord& r) {
    // An object with no wrapping moves no text, so it never calls for a second pass.
    return r.wrap != oxml::WrapType::None && is_paragraph_relative(r);
  };
  return std::any_of(items.begin(), items.end(), [&](const FlowItem& item) {
    const auto* flow = std::get_if<FlowParagraph>(&item);
    return flow != nullptr && std::any_of(flow->paragraph->anchored.begin(), flow->paragraph->anchored.end(),
                                          follows_paragraph);
  });
}

PaginationResult paginate_with_anchor_pass(const std::vector<FlowItem>& items, const FootnoteCache& notes,
                                           const ImageTable& images, const PaginationOptions& options) {
  PaginationOptions first = options;
  // A map passed in by the caller is cleared here, so stale positions cannot shape the first pass.
  first.anchor_map = nullptr;
  PaginationResult result = paginate_flow(items, notes, images, first);
  if (!needs_anchor_pass(items)) return result;
  // The map is moved into a local because the second pass's options hold only a pointer to it; it
  // must outlive that call.
  const AnchorMap placed = std::move(result.anchor_map);
  PaginationOptions second = options;
  second.anchor_map = &placed;
  return paginate_flow(items, notes, images, second);
}

}  // namespace tavro::layout

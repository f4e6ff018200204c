// Tested by tests/cpp/pdf/page_walk_test.cpp.
#include "pdf/detail/page_walk.h"

namespace tavro::pdf::detail {
namespace {

// Tells which page items leave marks: every leaf that takes an ordinal, except links. is_drawable
// answers for one item, walking everything below it when it is a group. DrawableGroups answers for
// all groups of a list in one pass, each finished group marking the frame of the group that holds
// it.
bool leaf_is_drawable(const text::PageItem& item) {
  return takes_ordinal(item) && !std::holds_alternative<text::Link>(item);
}

}  // namespace

bool is_drawable(const text::PageItem& item) {
  if (!is_group(item)) return leaf_is_drawable(item);
  bool found = false;
  walk_page_items_with_transform(group_children(item), text::Transform{},
                                 [&](const text::PageItem& leaf, const text::Transform&) {
                                   found = found || leaf_is_drawable(leaf);
                                 });
  return found;
}

DrawableGroups::DrawableGroups(std::span<const text::PageItem> items) {
  struct Frame {
    std::span<const text::PageItem> items;
    size_t next;
    const text::PageItem* group;  // whose children these are; null at the top
    bool drawable;
  };
  std::vector<Frame> stack;
  stack.push_back({items, 0, nullptr, false});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.items.size()) {
      // Copied, because pop_back ends the life of what `frame` refers to.
      const Frame done = frame;
      stack.pop_back();
      if (done.drawable && done.group != nullptr) {
        groups_.push_back(done.group);
        stack.back().drawable = true;
      }
      continue;
    }
    const text::PageItem& item = frame.items[frame.next++];
    if (is_group(item)) {
      // This may move the frames, so `frame` is not used after it.
      stack.push_back({group_children(item), 0, &item, false});
    } else if (leaf_is_drawable(item)) {
      frame.drawable = true;
    }
  }
  std::sort(groups_.begin(), groups_.end());
}

}  // namespace tavro::pdf::detail

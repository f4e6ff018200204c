// Tested by tests/cpp/pdf/page_walk_test.cpp.
#include "pdf/detail/page_walk.h"

namespace tavro::pdf::detail {
namespace {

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

}  // namespace tavro::pdf::detail

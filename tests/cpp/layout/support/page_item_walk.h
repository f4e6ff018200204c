// Walking the items of a laid-out page for the layout tests: every item that is not
// a structure group, groups opened with an explicit stack (order within a group is
// kept; groups are visited after the items beside them).
#ifndef TAVRO_TESTS_LAYOUT_SUPPORT_PAGE_ITEM_WALK_H_
#define TAVRO_TESTS_LAYOUT_SUPPORT_PAGE_ITEM_WALK_H_

#include <variant>
#include <vector>

#include "text/page_item.h"

namespace tavro::layout::testing {

template <class Visit>
void walk_page_items(const std::vector<text::PageItem>& items, Visit&& visit) {
  std::vector<const std::vector<text::PageItem>*> stack{&items};
  while (!stack.empty()) {
    const std::vector<text::PageItem>* list = stack.back();
    stack.pop_back();
    for (const text::PageItem& item : *list) {
      if (const auto* group = std::get_if<text::Group>(&item)) {
        stack.push_back(&group->children);
      } else {
        visit(item);
      }
    }
  }
}

}  // namespace tavro::layout::testing

#endif  // TAVRO_TESTS_LAYOUT_SUPPORT_PAGE_ITEM_WALK_H_

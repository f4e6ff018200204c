// The one walk over a page's items that the writer's registries share: every leaf
// item, depth first in list order, with the transform it is drawn under. Groups are
// entered, not visited; a transformed group's own transform applies before the
// enclosing one. Its clip, opacity and shadows, and a group's structure id, play no
// part here. Tested by tests/cpp/pdf/page_walk_test.cpp.
//
//   walk_page_items_with_transform(page.items, text::Transform{},
//       [&](const text::PageItem& item, const text::Transform& m) { ... });
//
// The walk keeps an explicit stack, so nesting depth costs memory, not call depth.
// Linear in the items.
#ifndef TAVRO_PDF_DETAIL_PAGE_WALK_H_
#define TAVRO_PDF_DETAIL_PAGE_WALK_H_

#include <algorithm>
#include <span>
#include <vector>

#include "text/geometry.h"
#include "text/page_item.h"

namespace tavro::pdf::detail {

inline bool is_group(const text::PageItem& item) {
  return std::holds_alternative<text::TransformedGroup>(item) || std::holds_alternative<text::Group>(item);
}

inline std::span<const text::PageItem> group_children(const text::PageItem& item) {
  if (const auto* g = std::get_if<text::TransformedGroup>(&item)) return g->children;
  if (const auto* g = std::get_if<text::Group>(&item)) return g->children;
  return {};
}

template <class Visitor>
void walk_page_items_with_transform(std::span<const text::PageItem> items, const text::Transform& transform,
                                    Visitor&& visit) {
  struct Frame {
    std::span<const text::PageItem> items;
    size_t next;
    text::Transform transform;
  };
  std::vector<Frame> stack;
  stack.push_back({items, 0, transform});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.items.size()) {
      stack.pop_back();
      continue;
    }
    const text::PageItem& item = frame.items[frame.next++];
    if (const auto* tg = std::get_if<text::TransformedGroup>(&item)) {
      const text::Transform m = text::compose(frame.transform, tg->transform);
      stack.push_back({tg->children, 0, m});
    } else if (const auto* g = std::get_if<text::Group>(&item)) {
      const text::Transform m = frame.transform;
      stack.push_back({g->children, 0, m});
    } else {
      visit(item, frame.transform);
    }
  }
}

// Calls `visit` with every item of the list and of the groups below it, a group
// before its children, depth first in list order. Explicit stack, linear.
template <class Visitor>
void for_each_item(std::span<const text::PageItem> items, Visitor&& visit) {
  std::vector<std::pair<std::span<const text::PageItem>, size_t>> stack;
  stack.emplace_back(items, 0);
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next == list.size()) {
      stack.pop_back();
      continue;
    }
    const text::PageItem& item = list[next++];
    visit(item);
    if (is_group(item)) stack.emplace_back(group_children(item), 0);
  }
}

// Whether a leaf takes an item ordinal, the count by which images and gradient
// patterns are keyed per page: text only when it has text or glyphs, lines,
// rectangles, pictures, links and paths always, groups never.
inline bool takes_ordinal(const text::PageItem& item) {
  if (const auto* t = std::get_if<text::PlainText>(&item)) return !t->text.empty() || !t->glyph_ids.empty();
  if (const auto* t = std::get_if<text::RichText>(&item)) return !t->text.empty() || !t->glyph_ids.empty();
  return !is_group(item);
}

// Whether an item puts marks on the page: text with text or glyphs, lines, rectangles,
// pictures and paths; a group when any item below it does; a link never. Linear in
// the items below a group: for many groups use DrawableGroups.
bool is_drawable(const text::PageItem& item);

// The groups of a list, at any depth, that hold a drawable leaf: found in one pass
// over the list, so that asking for every group of a page stays linear.
class DrawableGroups {
 public:
  explicit DrawableGroups(std::span<const text::PageItem> items);
  bool contains(const text::PageItem& group) const {
    return std::binary_search(groups_.begin(), groups_.end(), &group);
  }

 private:
  std::vector<const text::PageItem*> groups_;  // sorted by address
};

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_PAGE_WALK_H_

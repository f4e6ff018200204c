// Tested by tests/cpp/pdf/outline_writer_test.cpp.
#include "pdf/detail/outline_writer.h"

#include <algorithm>

namespace tavro::pdf::detail {

// Turns the flat heading list into linked outline objects. The tree is built first, then
// descendant counts and sibling links are derived from it, and only then is anything written,
// because an item refers to items that come after it. Entries, tree nodes and object numbers share
// one index, so `numbers` needs an element for each entry and `page_objects` one for each page.
OutlineTree build_outline_tree(std::span<const OutlineEntry> entries) {
  OutlineTree tree;
  tree.parent.assign(entries.size(), std::nullopt);
  tree.children.assign(entries.size(), {});
  // Holds the open ancestors, index and level, with levels strictly increasing. Levels 1, 3, 2
  // make both later entries children of the first, since 2 closes 3.
  std::vector<std::pair<size_t, uint32_t>> stack;
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint32_t level = entries[i].level;
    while (!stack.empty() && stack.back().second >= level) stack.pop_back();
    if (!stack.empty()) {
      tree.parent[i] = stack.back().first;
      tree.children[stack.back().first].push_back(i);
    } else {
      tree.roots.push_back(i);
    }
    stack.emplace_back(i, level);
  }
  return tree;
}

void write_outline_objects(ObjectWriter& w, std::span<const OutlineEntry> entries,
                           std::span<const ObjectNumber> numbers, std::span<const ObjectNumber> page_objects,
                           std::span<const PdfPage> pages) {
  if (entries.empty()) return;
  // The first entry always finds an empty stack, so there is at least one root for First and Last
  // below.
  const OutlineTree tree = build_outline_tree(entries);
  // Descendant counts: entries come in pre-order, so a reverse pass sums children first.
  std::vector<int64_t> descendants(entries.size(), 0);
  // A parent precedes its children, so each count is complete before it is passed up: levels 1, 2,
  // 3 give 2, 1, 0.
  for (size_t i = entries.size(); i-- > 0;) {
    if (tree.parent[i]) descendants[*tree.parent[i]] += descendants[i] + 1;
  }
  // Each entry's previous and next sibling.
  std::vector<std::optional<size_t>> prev(entries.size()), next(entries.size());
  const auto link = [&](const std::vector<size_t>& siblings) {
    for (size_t k = 0; k + 1 < siblings.size(); ++k) {
      next[siblings[k]] = siblings[k + 1];
      prev[siblings[k + 1]] = siblings[k];
    }
  };
  link(tree.roots);
  for (const auto& c : tree.children) link(c);

  w.begin_object(kOutlineRoot);
  w.begin_dict();
  w.key("Type"); w.name("Outlines");
  w.key("First"); w.ref(numbers[tree.roots.front()]);
  w.key("Last"); w.ref(numbers[tree.roots.back()]);
  // A positive count means open, so all entries count as visible.
  w.key("Count"); w.integer(static_cast<int64_t>(entries.size()));
  w.end_dict();
  w.end_object();

  for (size_t i = 0; i < entries.size(); ++i) {
    w.begin_object(numbers[i]);
    w.begin_dict();
    w.key("Title"); w.text_string(entries[i].title);
    w.key("Parent"); w.ref(tree.parent[i] ? numbers[*tree.parent[i]] : kOutlineRoot);
    if (prev[i]) {
      w.key("Prev"); w.ref(numbers[*prev[i]]);
    }
    if (next[i]) {
      w.key("Next"); w.ref(numbers[*next[i]]);
    }
    if (!tree.children[i].empty()) {
      w.key("First"); w.ref(numbers[tree.children[i].front()]);
      w.key("Last"); w.ref(numbers[tree.children[i].back()]);
      w.key("Count"); w.integer(descendants[i]);
    }
    if (!pages.empty()) {
      // An index past the end opens the last page: 12 of 10 pages becomes 9.
      const size_t page = std::min<size_t>(entries[i].page_index, pages.size() - 1);
      w.key("Dest");
      w.begin_array();
      w.ref(page_objects[page]);
      w.name("XYZ");
      w.integer(0);
      // Converts a distance from the top to PDF's upward axis: height 842 and y 100 give 742. The
      // zero after it keeps the reader's current zoom.
      w.real(pages[page].height - entries[i].y);
      w.integer(0);
      w.end_array();
    }
    w.end_dict();
    w.end_object();
  }
}

}  // namespace tavro::pdf::detail

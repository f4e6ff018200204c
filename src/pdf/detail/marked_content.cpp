// Tested by tests/cpp/pdf/marked_content_test.cpp.
#include "pdf/detail/marked_content.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "pdf/detail/font_usage.h"
#include "pdf/detail/page_walk.h"
#include "text/font/glyph_run_rules.h"

namespace tavro::pdf::detail {
namespace {

// A ShapedText, or a Group holding exactly one, and its tag (0 for a bare run).
// Runs whose glyphs carry their own text join no group: a replacement span over
// right-to-left text is read reversed.
const text::RichText* candidate(const text::PageItem& item, uint32_t& tag) {
  if (const auto* run = std::get_if<text::RichText>(&item)) {
    tag = 0;
    return rich_glyphs_carry_text(*run) ? nullptr : run;
  }
  if (const auto* group = std::get_if<text::Group>(&item)) {
    // A group with more children, or none, is no candidate and so also ends a run of members in
    // collect_actual_text_groups.
    if (group->children.size() != 1) return nullptr;
    if (const auto* run = std::get_if<text::RichText>(&group->children[0])) {
      tag = group->structure_element;
      return rich_glyphs_carry_text(*run) ? nullptr : run;
    }
  }
  return nullptr;
}

// Whether the later run continues the text of the earlier one. Runs with a source must meet end to
// start: one ending at 5 is followed by one starting at 5. Runs without a source need consecutive
// logical indexes, such as 3 and 4; the check against the maximum keeps the + 1 from wrapping to
// 0.
bool adjacent(const text::RichText& earlier, const text::RichText& later) {
  if (earlier.source != 0) return earlier.source_end == later.source_start && later.source != 0;
  return later.source == 0 && logical_index(earlier) != std::numeric_limits<uint64_t>::max() &&
         logical_index(later) == logical_index(earlier) + 1;
}

}  // namespace

std::string_view role_name(uint8_t kind, uint8_t heading_level) {
  // Entry 0 only fills the slot so that the level can serve as the index; levels outside 1 to 5
  // are answered with H6 before the table is read.
  static constexpr std::string_view kHeadings[] = {"H6", "H1", "H2", "H3", "H4", "H5"};
  switch (kind) {
    case 0: return "Document";
    case 1: return "P";
    case 2: return heading_level >= 1 && heading_level <= 5 ? kHeadings[heading_level] : "H6";
    case 3: return "L";
    case 4: return "LI";
    case 5: return "Table";
    case 6: return "TR";
    case 7: return "TH";
    case 8: return "TD";
    case 9: return "Figure";
    default: return "P";
  }
}

// For callers without page summaries: builds them for all pages, then asks the other overload.
bool document_is_tagged(const PdfInput& input) {
  std::vector<PageSummary> summaries;
  summaries.reserve(input.pages.size());
  for (const PdfPage& page : input.pages) summaries.push_back(summarize_page(page.page_items()));
  return document_is_tagged(input, summaries);
}

// True only when the structure is one proper tree: ids numbered by position, a root of kind 0, one
// parent for every other node, all nodes reachable from the root, and no page that names a node
// beyond the last.
bool document_is_tagged(const PdfInput& input, std::span<const PageSummary> summaries) {
  if (!input.structure) return false;
  const StructureTree& tree = *input.structure;
  const size_t count = tree.nodes.size();
  for (size_t i = 0; i < count; ++i) {
    // Node i must have id i + 1, as the rest of the function finds a node at nodes[id - 1].
    if (tree.nodes[i].id != i + 1) return false;
  }
  const auto exists = [&](uint32_t id) { return id >= 1 && id <= count; };
  if (!exists(tree.root) || tree.nodes[tree.root - 1].kind != 0) return false;
  std::vector<uint8_t> parents(count, 0);
  for (const StructureNode& node : tree.nodes) {
    for (const uint32_t child : node.children) {
      if (!exists(child)) return false;
      // A second parent fails at once, so the 8-bit count cannot overflow.
      if (parents[child - 1]++ != 0) return false;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    const bool is_root = i + 1 == tree.root;
    if (is_root ? parents[i] != 0 : parents[i] != 1) return false;
  }
  // Parent counts alone would accept a loop apart from the root. If nodes 2 and 3 are each other's
  // child, each has one parent, yet a walk from root 1 visits one node of three.
  std::vector<uint8_t> visited(count, 0);
  std::vector<uint32_t> stack{tree.root};
  size_t visited_count = 0;
  while (!stack.empty()) {
    const uint32_t id = stack.back();
    stack.pop_back();
    if (visited[id - 1]) return false;
    visited[id - 1] = 1;
    ++visited_count;
    for (const uint32_t child : tree.nodes[id - 1].children) stack.push_back(child);
  }
  if (visited_count != count) return false;
  // Every structure id of a Group is at least 1, so the largest one tells.
  return std::all_of(summaries.begin(), summaries.end(),
                     [&](const PageSummary& page) { return page.largest_node <= count; });
}

// Starting at each candidate, gathers the runs that follow on the same baseline with the same tag
// and source, and keeps them as a group when their texts join without a gap. The items are scanned
// in drawing order, while the text is put together in logical order.
std::vector<ActualTextGroup> collect_actual_text_groups(std::span<const text::PageItem> items) {
  std::vector<ActualTextGroup> groups;
  size_t i = 0;
  while (i < items.size()) {
    uint32_t tag = 0;
    const text::RichText* first = candidate(items[i], tag);
    if (first == nullptr || !text::glyph_run_is_consistent(*first)) {
      ++i;
      continue;
    }
    std::vector<std::pair<const text::RichText*, size_t>> members{{first, i}};
    std::unordered_set<uint64_t> indexes{logical_index(*first)};
    for (size_t j = i + 1; j < items.size(); ++j) {
      const text::PageItem& item = items[j];
      uint32_t other_tag = 0;
      const text::RichText* run = candidate(item, other_tag);
      if (run == nullptr) {
        // Lines and filled rectangles carry no text, so they may lie between members; any other
        // item that is not a candidate ends the search.
        const bool passable = std::holds_alternative<text::Line>(item) || std::holds_alternative<text::FilledRect>(item);
        if (passable && j + 1 < items.size()) continue;
        break;
      }
      const bool same_source = run->source == first->source;
      // A repeated logical index also ends the group, since the two runs would have no definite
      // order in the text.
      if (!text::glyph_run_is_consistent(*run) || other_tag != tag || !same_source ||
          run->baseline != first->baseline || indexes.contains(logical_index(*run))) {
        break;
      }
      indexes.insert(logical_index(*run));
      members.emplace_back(run, j);
    }
    if (members.size() < 2) {
      ++i;
      continue;
    }
    // Read before the sort, which may move another run to the back; first and last are positions
    // among the items, not in the text.
    const size_t last = members.back().second;
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
      return logical_index(*a.first) < logical_index(*b.first);
    });
    bool all_adjacent = true;
    for (size_t k = 0; k + 1 < members.size(); ++k) {
      all_adjacent = all_adjacent && adjacent(*members[k].first, *members[k + 1].first);
    }
    // Gives up only the starting item, so a shorter group can still begin at the next one. Without
    // a source, indexes 5, 1, 2 sort to 1, 2, 5 and leave a gap; the retry from the second item
    // finds 1 and 2.
    if (!all_adjacent) {
      ++i;
      continue;
    }
    ActualTextGroup group;
    for (const auto& m : members) group.text += m.first->text;
    group.first = i;
    group.last = last;
    groups.push_back(std::move(group));
    // Continues after the last member, so groups never overlap.
    i = last + 1;
  }
  return groups;
}

}  // namespace tavro::pdf::detail

// collect_paragraph_inline_items: the runs of a paragraph in document order, each with
// the facts of the group it came from: the paragraph's own runs, and the runs of its
// inline content controls and tracked changes (down to their nested paragraphs,
// tables, rows, cells, controls and changes) at the run positions where those stand.
// Paragraph layout, note-reference and page-reference scans, field display and the
// tracked-change predicates all read this one listing. Also the predicates that tell
// whether a paragraph or a row's cells hold a text-wrapping anchored drawing.
// Tested by tests/cpp/layout/paragraph/inline_items_test.cpp.
//
//   for (const InlineRunItem& item : collect_paragraph_inline_items(p, input.revision_markup))
//     ... *item.run ...
//
// The items point into the paragraph and are valid while it is. The walk uses an
// explicit stack, so nesting depth costs no call depth; it is linear in the runs and
// groups it visits.
#ifndef TAVRO_LAYOUT_PARAGRAPH_INLINE_ITEMS_H_
#define TAVRO_LAYOUT_PARAGRAPH_INLINE_ITEMS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/table/table.h"

namespace tavro::layout {

enum class InlineOrigin : std::uint8_t {
  Direct,   // one of the paragraph's own runs
  Grouped,  // held by an inline content control or a tracked change
};

// How far an item's group reaches.
enum class GroupReach : std::uint8_t {
  OwnBoundary = 0,  // to its own run boundary
  Limit = 1,        // to run index `limit`
  Unknown = 2,      // no end is known; every Direct item
};

struct InlineRunItem {
  InlineOrigin origin = InlineOrigin::Direct;
  std::optional<std::size_t> run_index;      // Direct: the index in the paragraph's runs
  std::uint8_t hyperlink_scope = 0;          // 1: from a tracked change inside a hyperlink
  std::optional<std::uint64_t> scope_index;  // a tracked change's position (the hyperlink's
                                             // index when hyperlink_scope is 1)
  GroupReach mode = GroupReach::Unknown;
  std::uint64_t limit = 0;                   // with GroupReach::Limit
  const oxml::CT_R* run = nullptr;
  std::size_t run_boundary = 0;              // the paragraph's run index it stands at
  bool inserted = false;                     // insertion or move destination (markup only)
  bool deleted = false;                      // deletion or move source (markup only)
};

// Without `revision_markup` only insertions and moves to contribute their runs, as the
// accepted text reads; with it every change does and the marks are set. Property
// changes never contribute runs.
std::vector<InlineRunItem> collect_paragraph_inline_items(const oxml::CT_P& paragraph, bool revision_markup);

// Whether a run of the paragraph (its listing when it has inline groups) holds an
// anchored drawing that wraps text (any wrap but None), directly or as an alternate
// content drawing.
bool paragraph_has_wrapping_anchor(const oxml::CT_P& paragraph, bool revision_markup);

// Whether a paragraph standing directly in one of the cells has a wrapping anchor;
// tables and content controls inside the cells are not looked into.
bool cells_have_wrapping_anchor(std::span<const oxml::CT_Tc> cells, bool revision_markup);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_INLINE_ITEMS_H_

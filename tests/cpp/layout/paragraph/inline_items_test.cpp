/*
 * Checks the order and the tags with which a paragraph's runs are listed once tracked changes,
 * content controls and hyperlinks are merged between its direct runs. Small builders place such
 * groups at run boundaries, and dump turns the resulting list into one string, so a case is a
 * paragraph, a markup flag and the expected text. Further tests cover the sorting of groups that
 * share a boundary, the search for drawings that text wraps around, and very deep nesting.
 */
#include "layout/paragraph/inline_items.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/content_control/content_control.h"
#include "paragraph_fixtures.h"

namespace tavro::layout {
namespace inline_items_test {

using namespace paragraph_fixtures;
using oxml::RevisionKind;

// Looks only at the first content entry, so a run must have at least one. A run that starts with
// something other than plain text shows as "?".
std::string run_text(const oxml::CT_R& run) {
  const auto* t = std::get_if<oxml::RunText>(&run.content[0]);
  return t != nullptr ? t->value.text : "?";
}

// One item as "text@boundary" with "D" for Direct items, the reach for Grouped ones
// ("m1:3" reach Limit to 3, "m0", "m2"), then "+" when inserted and "-" when deleted.
std::string dump(const std::vector<InlineRunItem>& items) {
  std::string out;
  for (const InlineRunItem& item : items) {
    if (!out.empty()) out += ' ';
    out += run_text(*item.run) + "@" + std::to_string(item.run_boundary);
    if (item.origin == InlineOrigin::Direct) {
      // The run index is read only for Direct items; the grouped ones are described by reach and
      // limit instead.
      out += "D" + std::to_string(*item.run_index);
    } else {
      // The digit is the enumerator's integer value, so reordering GroupReach would change the
      // expected strings.
      out += "m" + std::to_string(static_cast<int>(item.mode));
      if (item.mode == GroupReach::Limit) out += ":" + std::to_string(item.limit);
      // A hyperlink scope adds "h" and its index, so "m0h0" is reach 0 in the hyperlink at index
      // 0.
      if (item.hyperlink_scope) out += "h" + std::to_string(*item.scope_index);
    }
    if (item.inserted) out += '+';
    if (item.deleted) out += '-';
  }
  return out;
}

// With no runs the content keeps its default value instead of becoming an empty run list.
oxml::CT_Revision revision(RevisionKind kind, std::vector<oxml::CT_R> runs) {
  oxml::CT_Revision r;
  r.kind = kind;
  if (!runs.empty()) r.content = oxml::RevisionRuns{Box<std::vector<oxml::CT_R>>(std::move(runs))};
  return r;
}

// The run index is a boundary: 0 stands before the first run and 2 before the third. A plain owner
// comes out as the item's limit, while one carrying kHyperlinkRevisionOwner names a hyperlink by
// index.
oxml::ParagraphRevision at(std::size_t run_index, std::uint64_t owner, oxml::CT_Revision r) {
  return oxml::ParagraphRevision{run_index, owner, std::move(r)};
}

// In these tests a control's limit comes out equal to its run index, so one at boundary 1 is
// listed as "1m1:1".
oxml::ParagraphContentControl control_at(std::size_t run_index, std::vector<oxml::ControlContent> content) {
  oxml::CT_Sdt sdt;
  sdt.content = std::move(content);
  return oxml::ParagraphContentControl{run_index, 0, Box<oxml::CT_Sdt>(std::move(sdt))};
}

TEST(InlineItems, Listing) {
  struct Case {
    const char* name;
    oxml::CT_P paragraph;
    bool markup;
    std::string expected;
  };
  std::vector<Case> cases;
  {
    cases.push_back({"direct runs", paragraph_of({text_run("a"), text_run("b")}), false, "a@0D0 b@1D1"});
    cases.push_back({"direct runs, markup", paragraph_of({text_run("a"), text_run("b")}), true, "a@0D0 b@1D1"});
    cases.push_back({"no runs", oxml::CT_P{}, false, ""});
  }
  {
    oxml::CT_P p;
    p.content_controls.push_back(control_at(0, {text_run("x"), text_run("y")}));
    cases.push_back({"a control without runs around it", p, false, "x@0m1:0 y@0m1:0"});
  }
  {
    // Boundary 2 puts the deleted run after b and before c. The direct runs keep their indexes
    // whether or not it is listed.
    oxml::CT_P p = paragraph_of({text_run("a"), text_run("b"), text_run("c")});
    p.revisions.push_back(at(2, 0, revision(RevisionKind::Deletion, {text_run("gone")})));
    cases.push_back({"a deletion without markup", p, false, "a@0D0 b@1D1 c@2D2"});
    cases.push_back({"a deletion with markup", p, true, "a@0D0 b@1D1 gone@2m1:0- c@2D2"});
  }
  {
    // The nested insertion sits after the deletion's one run and takes on its deleted state, hence
    // "+-" with markup. Without markup it disappears along with the deletion around it.
    oxml::CT_P p = paragraph_of({text_run("a")});
    oxml::CT_Revision del = revision(RevisionKind::Deletion, {text_run("d")});
    del.nested_revisions.push_back(oxml::NestedRevision{1, revision(RevisionKind::Insertion, {text_run("i")})});
    p.revisions.push_back(at(1, 0, del));
    cases.push_back({"an insertion inside a deletion", p, true, "a@0D0 d@1m1:0- i@1m1:0+-"});
    cases.push_back({"... without markup only what is not deleted", p, false, "a@0D0"});
  }
  {
    // Both stand at boundary 1, but the change has limit 0 and the control limit 1, so the change
    // leads although the control was added first. Without markup the inserted run carries no "+".
    oxml::CT_P p = paragraph_of({text_run("a")});
    p.content_controls.push_back(control_at(1, {text_run("ctl")}));
    p.revisions.push_back(at(1, 0, revision(RevisionKind::Insertion, {text_run("ins")})));
    cases.push_back({"the lower limit first", p, false, "a@0D0 ins@1m1:0 ctl@1m1:1"});
  }
  {
    oxml::CT_P p;
    p.content_controls.push_back(control_at(0, {text_run("ctl")}));
    p.revisions.push_back(at(0, 0, revision(RevisionKind::Insertion, {text_run("ins")})));
    p.content_controls[0].run_index = 0;
    p.revisions[0].owner = 0;
    // Limit 0 for both: the control first. With the change's limit lower, it comes first.
    cases.push_back({"control and change, equal limit", p, false, "ctl@0m1:0 ins@0m1:0"});
  }
  {
    // The paragraph has one hyperlink, so owner index 0 finds it and gives reach 0. Index 4
    // matches no hyperlink; its run is still listed, with reach 2, after the other.
    oxml::CT_P p = paragraph_of({text_run("a")});
    oxml::HyperlinkSpan span;
    span.run_start = 0;
    span.run_end = 1;
    p.hyperlinks.push_back(span);
    p.revisions.push_back(at(1, oxml::kHyperlinkRevisionOwner | 0, revision(RevisionKind::Insertion, {text_run("h")})));
    p.revisions.push_back(at(1, oxml::kHyperlinkRevisionOwner | 4, revision(RevisionKind::Insertion, {text_run("far")})));
    cases.push_back({"changes in hyperlinks", p, false, "a@0D0 h@1m0h0 far@1m2h4"});
  }
  {
    // A property change holds no runs, so it adds no item with or without markup.
    oxml::CT_P p = paragraph_of({text_run("a")});
    oxml::CT_Revision change;
    change.kind = RevisionKind::ParagraphPropertyChange;
    change.content = oxml::PriorParagraphProperties{Box<oxml::CT_PPr>(oxml::CT_PPr{})};
    p.revisions.push_back(at(0, 0, change));
    cases.push_back({"a property change, markup", p, true, "a@0D0"});
    cases.push_back({"a property change", p, false, "a@0D0"});
  }
  {
    // Runs of the held paragraph take the insertion's boundary 0 and limit 3, not their own
    // positions. The inner boundary only orders them, placing pd between p1 and p2, and pd is
    // marked both inserted and deleted.
    oxml::CT_P inner = paragraph_of({text_run("p1"), text_run("p2")});
    inner.revisions.push_back(at(1, 0, revision(RevisionKind::Deletion, {text_run("pd")})));
    oxml::CT_Revision ins;
    ins.kind = RevisionKind::Insertion;
    ins.content_paragraph = Box<oxml::CT_P>(inner);
    oxml::CT_P p = paragraph_of({text_run("a")});
    p.revisions.push_back(at(0, 3, ins));
    cases.push_back({"an insertion's paragraph", p, true, "p1@0m1:3+ pd@0m1:3+- p2@0m1:3+ a@0D0"});
  }
  {
    // A control holding a paragraph, a table with a cell paragraph, a nested control.
    oxml::CT_Tbl table;
    oxml::CT_Row row;
    oxml::CT_Tc cell;
    cell.content.push_back(oxml::CellItem(paragraph_of({text_run("cell")})));
    row.cells.push_back(cell);
    table.rows.push_back(row);
    oxml::CT_Sdt nested;
    nested.content.push_back(text_run("deep"));
    oxml::CT_P p = paragraph_of({text_run("a")});
    // Paragraph, table cell and nested control are flattened in stored order, each run with the
    // outer control's boundary and limit. The raw XML yields no item.
    p.content_controls.push_back(control_at(
        1, {paragraph_of({text_run("para")}), table, Box<oxml::CT_Sdt>(nested), oxml::RawXml{"<x/>"}}));
    cases.push_back({"a control's blocks", p, false, "a@0D0 para@1m1:1 cell@1m1:1 deep@1m1:1"});
  }
  for (const Case& c : cases) {
    // A non-fatal check, so one failing case does not hide the rest; the name tells which it was.
    EXPECT_EQ(dump(collect_paragraph_inline_items(c.paragraph, c.markup)), c.expected) << c.name;
  }
}

// Reach OwnBoundary before Limit, limits ascending, and stored order kept among equals.
TEST(InlineItems, GroupsOrderByReachThenLimit) {
  oxml::CT_P p;
  p.content_controls.push_back(control_at(0, {text_run("ctl")}));
  oxml::HyperlinkSpan span;
  span.run_start = 0;
  span.run_end = 0;
  p.hyperlinks.push_back(span);
  // Stored as five, three, three2, own, so the expected order can only come from sorting, and
  // three before three2 only from keeping equals in place.
  p.revisions.push_back(at(0, 5, revision(RevisionKind::Insertion, {text_run("five")})));
  p.revisions.push_back(at(0, 3, revision(RevisionKind::Insertion, {text_run("three")})));
  p.revisions.push_back(at(0, 3, revision(RevisionKind::Insertion, {text_run("three2")})));
  // The flag alone means hyperlink index 0, the empty span above, which gives the reach that sorts
  // first.
  p.revisions.push_back(at(0, oxml::kHyperlinkRevisionOwner, revision(RevisionKind::Insertion, {text_run("own")})));
  EXPECT_EQ(dump(collect_paragraph_inline_items(p, false)),
            "own@0m0h0 ctl@0m1:0 three@0m1:3 three2@0m1:3 five@0m1:5");
}

TEST(WrappingAnchor, DirectRunsListedRunsAndCells) {
  oxml::CT_Drawing floating;
  floating.anchor = oxml::CT_Anchor{};
  floating.anchor->wrap = oxml::WrapType::Square;
  oxml::CT_R run = text_run("x");
  run.content.push_back(oxml::Drawing{Box<oxml::CT_Drawing>(floating)});
  oxml::CT_P direct = paragraph_of({run});
  EXPECT_TRUE(paragraph_has_wrapping_anchor(direct, false));
  // The run built above keeps its Square wrap, which the grouped check further down relies on;
  // only the drawing added next has None.
  floating.anchor->wrap = oxml::WrapType::None;
  oxml::CT_R behind = text_run("y");
  // An anchor with wrap None must not count, here in a drawing held in alt_drawings and not in the
  // run's content.
  behind.alt_drawings.push_back(floating);
  EXPECT_FALSE(paragraph_has_wrapping_anchor(paragraph_of({behind}), false));
  oxml::CT_P grouped;
  grouped.content_controls.push_back(control_at(0, {run}));
  EXPECT_TRUE(paragraph_has_wrapping_anchor(grouped, false));
  oxml::CT_Tc cell;
  cell.content.push_back(oxml::CellItem(grouped));
  const std::vector<oxml::CT_Tc> cells = {oxml::CT_Tc{}, cell};
  EXPECT_TRUE(cells_have_wrapping_anchor(cells, false));
  // The span covers only the first, empty cell, which shows that the true result above came from
  // the second.
  EXPECT_FALSE(cells_have_wrapping_anchor(std::span<const oxml::CT_Tc>(cells.data(), 1), false));
}

}  // namespace inline_items_test
}  // namespace tavro::layout

namespace tavro::layout {
namespace inline_items_test {

// Thousands of nested controls are listed without call depth.
TEST(InlineItems, DeepNesting) {
  // Built from the inside out: each pass moves the tree so far into a new outer control, so no
  // level is copied.
  oxml::CT_Sdt deep;
  deep.content.push_back(text_run("deep"));
  for (int i = 0; i < 3000; ++i) {
    oxml::CT_Sdt outer;
    outer.content.push_back(Box<oxml::CT_Sdt>(std::move(deep)));
    deep = std::move(outer);
  }
  oxml::CT_P p;
  p.content_controls.push_back(oxml::ParagraphContentControl{0, 0, Box<oxml::CT_Sdt>(std::move(deep))});
  // Nesting leaves no trace in the item: the run has the boundary and limit of the outermost
  // control, as with a single level.
  EXPECT_EQ(dump(collect_paragraph_inline_items(p, false)), "deep@0m1:0");
}

}  // namespace inline_items_test
}  // namespace tavro::layout

/*
 * Checks when a paragraph, a block, a row or a single revision counts as holding tracked changes.
 * A revision counts when it changes something visible or a property, so an insertion of nothing
 * but a comment reference or empty text does not. `inserted` makes an insertion from runs and
 * `with_revision` hangs a revision on a plain paragraph, so the revision alone decides the answer.
 * The later tests carry the same question through cells, tables, content controls and deep
 * nesting.
 */
#include "layout/paragraph/tracked_changes.h"

#include <gtest/gtest.h>

#include "oxml/content_control/content_control.h"
#include "paragraph_fixtures.h"

namespace tavro::layout {
namespace tracked_changes_test {

using namespace paragraph_fixtures;
using oxml::RevisionKind;

oxml::CT_Revision inserted(std::vector<oxml::CT_R> runs) {
  oxml::CT_Revision r;
  r.kind = RevisionKind::Insertion;
  r.content = oxml::RevisionRuns{Box<std::vector<oxml::CT_R>>(std::move(runs))};
  return r;
}

oxml::CT_P with_revision(oxml::CT_Revision r) {
  oxml::CT_P p = paragraph_of({text_run("base")});
  p.revisions.push_back(oxml::ParagraphRevision{1, 0, std::move(r)});
  return p;
}

TEST(TrackedChanges, Paragraphs) {
  oxml::CT_R comment_only;
  comment_only.content.push_back(oxml::CommentReference{});
  oxml::CT_R empty_text = text_run("");
  oxml::CT_R tab = text_run("");
  // The run's text is empty, so the tab alone makes this insertion count.
  tab.content.push_back(oxml::RunTab{});

  EXPECT_FALSE(paragraph_has_tracked_changes(paragraph_of({text_run("plain")})));
  EXPECT_FALSE(paragraph_has_tracked_changes(with_revision(inserted({comment_only}))));
  EXPECT_FALSE(paragraph_has_tracked_changes(with_revision(inserted({empty_text}))));
  EXPECT_TRUE(paragraph_has_tracked_changes(with_revision(inserted({text_run("a")}))));
  EXPECT_TRUE(paragraph_has_tracked_changes(with_revision(inserted({tab}))));

  oxml::CT_Revision marker;
  marker.kind = RevisionKind::Deletion;
  // A deletion with no content has no effect by itself. Two lines on, the same deletion counts
  // because of the insertion of "x" nested in it.
  EXPECT_FALSE(paragraph_has_tracked_changes(with_revision(marker)));
  marker.nested_revisions.push_back(oxml::NestedRevision{0, inserted({text_run("x")})});
  EXPECT_TRUE(paragraph_has_tracked_changes(with_revision(marker)));

  oxml::CT_Revision prior;
  prior.kind = RevisionKind::RunPropertyChange;
  prior.content = oxml::PriorRunProperties{Box<oxml::CT_RPr>(oxml::CT_RPr{})};
  EXPECT_TRUE(revision_has_effect(prior));  // even when the properties are equal

  oxml::CT_PPr mark;
  mark.rpr = oxml::CT_RPr{};
  // A revision marker on the paragraph mark is enough, although the runs hold no change at all.
  mark.rpr->revision_markers.push_back(oxml::CT_Revision{});
  EXPECT_TRUE(paragraph_has_tracked_changes(paragraph_of({text_run("x")}, mark)));

  oxml::CT_RPr changed_run;
  changed_run.change = oxml::CT_Revision{};
  EXPECT_TRUE(paragraph_has_tracked_changes(paragraph_of({text_run("x", changed_run)})));

  oxml::CT_Revision with_paragraph;
  with_paragraph.kind = RevisionKind::Insertion;
  with_paragraph.content_paragraph = Box<oxml::CT_P>(paragraph_of({comment_only}));
  EXPECT_FALSE(revision_has_effect(with_paragraph));
  // The runs still hold just a comment reference; the changed paragraph mark turns the answer from
  // false to true.
  with_paragraph.content_paragraph = Box<oxml::CT_P>(paragraph_of({comment_only}, mark));
  EXPECT_TRUE(revision_has_effect(with_paragraph));
}

TEST(TrackedChanges, BlocksRowsAndControls) {
  oxml::CT_RPr changed_run;
  changed_run.change = oxml::CT_Revision{};
  oxml::CT_Tc cell;
  cell.content.push_back(oxml::CellItem(paragraph_of({text_run("x", changed_run)})));
  oxml::CT_Row row;
  row.cells.push_back(oxml::CT_Tc{});
  // The changed cell comes second, so a check that stopped at the first, empty cell would miss it.
  row.cells.push_back(cell);
  oxml::CT_Tbl table;
  table.rows.push_back(row);
  EXPECT_TRUE(row_has_tracked_changes(row));
  EXPECT_TRUE(block_has_tracked_changes(oxml::BodyItem(table)));
  // Takes the changed cell out of the table's copy of the row. The local `row` keeps it and is
  // used again below.
  table.rows[0].cells.pop_back();
  EXPECT_FALSE(block_has_tracked_changes(oxml::BodyItem(table)));

  oxml::CT_Sdt control;
  control.content.push_back(paragraph_of({text_run("plain")}));
  EXPECT_FALSE(block_has_tracked_changes(oxml::BodyItem(Box<oxml::CT_Sdt>(control))));
  control.revisions.emplace_back(0, inserted({text_run("y")}));
  EXPECT_TRUE(block_has_tracked_changes(oxml::BodyItem(Box<oxml::CT_Sdt>(control))));

  // An inline control's blocks count for its paragraph.
  oxml::CT_Sdt inline_control;
  inline_control.content.push_back(table);
  // The table pushed before it no longer holds a change, so the expected result rests on this row.
  inline_control.content.push_back(row);
  oxml::CT_P p = paragraph_of({text_run("a")});
  p.content_controls.push_back(oxml::ParagraphContentControl{0, 0, Box<oxml::CT_Sdt>(inline_control)});
  EXPECT_TRUE(paragraph_has_tracked_changes(p));
}

// Thousands of nested controls and changes are walked without call depth.
TEST(TrackedChanges, DeepNesting) {
  // The innermost insertion has empty text, so no level has an effect and the walk has to pass
  // through all 3000 deletions to reach its answer.
  oxml::CT_Revision deep = inserted({text_run("")});
  for (int i = 0; i < 3000; ++i) {
    oxml::CT_Revision outer;
    outer.kind = RevisionKind::Deletion;
    outer.nested_revisions.push_back(oxml::NestedRevision{0, std::move(deep)});
    deep = std::move(outer);
  }
  EXPECT_FALSE(revision_has_effect(deep));
}

}  // namespace tracked_changes_test
}  // namespace tavro::layout

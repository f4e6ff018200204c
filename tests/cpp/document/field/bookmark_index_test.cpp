// Tests of src/document/field/bookmark_index.cpp.
#include "document/field/bookmark_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "document/stories/accepted_text.h"
#include "field_test_document.h"

namespace tavro::document {
namespace bookmark_index_test {

using field_test::mark;
using field_test::paragraph;

// "name@paragraph=text" per bookmark in name order, line feeds shown as '|'.
std::string dump(const BookmarkIndex& index) {
  std::string out;
  for (const std::string_view name : index.names()) {
    // The name comes from the index's own list, so the lookup is dereferenced without a null
    // check.
    const BookmarkTarget& t = *index.find(name);
    // Taken as a copy because text() hands back a reference to the index's stored text, which the
    // replacement below must not touch.
    std::string text = index.text(t);
    for (char& c : text)
      if (c == '\n') c = '|';
    // The separator goes only between entries, so an index without bookmarks dumps as the empty
    // string that the "left out" cases expect.
    if (!out.empty()) out += ' ';
    out += std::string(name) + "@" + std::to_string(t.paragraph) + "=" + text;
  }
  return out;
}

// The sequence holds pointers into the by-value parameter, so the vector must not grow once they
// are taken. Dumping before the return keeps the paragraphs alive while texts are built from them.
std::string dump_of(std::vector<oxml::CT_P> paragraphs) {
  ParagraphSequence sequence;
  for (const oxml::CT_P& p : paragraphs) sequence.push_back(&p);
  return dump(index_bookmarks(sequence));
}

TEST(IndexBookmarks, WhichBookmarksQualifyAndWhatTheyHold) {
  struct Case {
    const char* what;
    std::function<std::vector<oxml::CT_P>()> build;
    std::string dump;
  };
  const Case cases[] = {
      {"start and end at one run index, start first: empty text",
       [] {
         // The end index is exclusive: runs from 1 up to but not including 1 give an empty text,
         // yet the bookmark still counts as indexed.
         auto p = paragraph({"ab", "cd"});
         mark(p, true, 1, 1, "x");
         mark(p, false, 1, 1);
         return std::vector{p};
       },
       "x@0="},
      {"the same, end listed first: left out",
       [] {
         // With equal run indexes the listing order decides, so this end precedes its start and
         // the pair does not qualify.
         auto p = paragraph({"ab", "cd"});
         mark(p, false, 1, 1);
         mark(p, true, 1, 1, "x");
         return std::vector{p};
       },
       ""},
      {"three paragraphs, the middle one empty: three pieces",
       [] {
         auto a = paragraph({"one", "two"});
         auto b = paragraph({});
         auto c = paragraph({"three", "four"});
         // The first piece runs from run 1 to the end of its paragraph ("two"), the middle
         // paragraph adds an empty piece, and the last stops before run 1 ("three"). Joined by
         // line feeds, that shows as "two||three".
         mark(a, true, 5, 1, "span");
         mark(c, false, 5, 1);
         return std::vector{a, b, c};
       },
       "span@0=two||three"},
      {"names differing in case are both indexed",
       [] {
         auto p = paragraph({"a", "b", "c"});
         // Upper case "A" is dumped first because its byte value is lower than that of "a".
         mark(p, true, 1, 0, "a");
         mark(p, false, 1, 1);
         mark(p, true, 2, 1, "A");
         mark(p, false, 2, 3);
         return std::vector{p};
       },
       "A@0=bc a@0=a"},
      {"a name used twice keeps both out, a third name stays",
       [] {
         auto p = paragraph({"a", "b"});
         // Ids 1 and 2 both carry the name "a", so neither is kept. Id 3 overlaps them both and is
         // unaffected, covering runs 0 and 1.
         mark(p, true, 1, 0, "a");
         mark(p, false, 1, 1);
         mark(p, true, 2, 1, "a");
         mark(p, false, 2, 2);
         mark(p, true, 3, 0, "b");
         mark(p, false, 3, 2);
         return std::vector{p};
       },
       "b@0=ab"},
      {"an id with two starts is left out and its name is no duplicate",
       [] {
         auto p = paragraph({"a", "b"});
         // Id 1 has to drop out before names are compared. Otherwise its "a" would clash with the
         // one of id 2, and the dump would be empty instead of "a@0=b".
         mark(p, true, 1, 0, "a");
         mark(p, true, 1, 1, "a");
         mark(p, false, 1, 2);
         mark(p, true, 2, 1, "a");
         mark(p, false, 2, 2);
         return std::vector{p};
       },
       "a@0=b"},
      {"a start past the run count contributes no runs of its paragraph",
       [] {
         auto a = paragraph({"a"});
         auto b = paragraph({"b", "c"});
         // Index 7 lies past the single run, so the first piece is empty, but the line feed
         // between the paragraphs remains: "|b".
         mark(a, true, 1, 7, "far");
         mark(b, false, 1, 1);
         return std::vector{a, b};
       },
       "far@0=|b"},
      {"markers without an id, a start without a name, an end before its start",
       [] {
         auto a = paragraph({"a"});
         auto b = paragraph({"b"});
         // Each id fails for a different reason: the first pair has no id to be matched by, id 2
         // has no name, and id 3 ends in the first paragraph but starts in the second.
         mark(a, true, std::nullopt, 0, "noid");
         mark(a, false, std::nullopt, 1);
         mark(a, true, 2, 0);
         mark(a, false, 2, 1);
         mark(a, false, 3, 0);
         mark(b, true, 3, 0, "backwards");
         return std::vector{a, b};
       },
       ""},
      {"an end past the run count takes the paragraph to its end",
       [] {
         auto p = paragraph({"a", "b"});
         mark(p, true, 9, 1, "tail");
         // End index 40 is cut to the two runs present, which leaves run 1, "b".
         mark(p, false, 9, 40);
         return std::vector{p};
       },
       "tail@0=b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(dump_of(c.build()), c.dump);
  }
}

TEST(IndexBookmarks, TextsAreBuiltWhenAskedForAndOnce) {
  auto p = paragraph({"a", "b"});
  mark(p, true, 1, 0, "asked");
  mark(p, false, 1, 2);
  mark(p, true, 2, 0, "never");
  mark(p, false, 2, 1);
  // Texts are built after this statement, when the temporary sequence is gone. The paragraph is
  // declared before the index and so outlives it.
  const BookmarkIndex index = index_bookmarks({&p});
  const BookmarkTarget& asked = *index.find("asked");
  // Finding a bookmark must not build its text; the optional stays empty until text() is called.
  EXPECT_FALSE(asked.text.has_value());
  const std::string& first = index.text(asked);
  EXPECT_EQ(first, "ab");
  EXPECT_EQ(&index.text(asked), &first);  // the same text, not built again
  // Asking for one bookmark's text leaves the others unbuilt.
  EXPECT_FALSE(index.find("never")->text.has_value());
  // Lookup is case-sensitive, in line with names differing in case being separate entries.
  EXPECT_EQ(index.find("Asked"), nullptr);
}

TEST(IndexBookmarks, ManyBookmarksInByteOrder) {
  // Names come in descending order, the worst case of a sort by insertion; a prefix
  // sorts before its extensions, and bytes compare unsigned.
  auto p = paragraph({"a"});
  const size_t kCount = 20000;
  // The test-then-decrement form lets an unsigned counter run from 19999 down to 0 and stop there.
  // Each value doubles as a distinct id.
  for (size_t i = kCount; i-- > 0;) {
    mark(p, true, static_cast<int32_t>(i), 0, "n" + std::to_string(i));
    mark(p, false, static_cast<int32_t>(i), 1);
  }
  // Id -1 cannot collide with the loop's ids. As unsigned bytes, 0xC3 sorts after the digits, so
  // this name follows "n19999"; compared as signed it would come before "n10" and break the check
  // of names[2].
  mark(p, true, -1, 0, "n1\xC3\xA9");
  mark(p, false, -1, 1);
  const BookmarkIndex index = index_bookmarks({&p});
  // A fatal assertion, since the fixed positions read below need the entries to exist.
  ASSERT_EQ(index.size(), kCount + 1);
  const std::vector<std::string_view> names = index.names();
  EXPECT_EQ(names[0], "n0");
  EXPECT_EQ(names[1], "n1");
  EXPECT_EQ(names[2], "n10");
  EXPECT_EQ(names[3], "n100");
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Order is by byte, not by number: "n19999" sorts before "n2", and "n9999" comes last as the
  // longest run of nines.
  EXPECT_EQ(names.back(), "n9999");
  EXPECT_EQ(index.text(*index.find("n1\xC3\xA9")), "a");
}

// Paragraphs tagged by their text, in sequence order.
std::string sequence_dump(const ParagraphSequence& s) {
  std::string out;
  // Only the first run is read, so the tests give each paragraph a single one-letter run. The
  // check for no runs keeps runs[0] from reading an empty vector.
  for (const oxml::CT_P* p : s) out += p->runs.empty() ? std::string("-") : accepted_run_text(p->runs[0].content);
  return out;
}

TEST(ParagraphSequence, TablesAndControlsInDocumentOrder) {
  // Body: a, control[table[row-control[row(c)], row(cell-control[cell(d)], cell(e, f))]], g
  oxml::CT_Tc cell_c;
  // The tree is built from the inside out, because push_back stores a copy: whatever is added to a
  // cell or row afterwards would not reach its parent.
  cell_c.content.emplace_back(paragraph({"c"}));
  oxml::CT_Row row_c;
  row_c.cells.push_back(cell_c);
  oxml::CT_Sdt row_control;
  row_control.content.emplace_back(row_c);
  row_control.content.emplace_back(paragraph({"x"}));  // a paragraph at row level is skipped

  oxml::CT_Tc cell_d;
  cell_d.content.emplace_back(paragraph({"d"}));
  oxml::CT_Sdt cell_control;
  cell_control.content.emplace_back(cell_d);
  oxml::CT_Tc cell_ef;
  cell_ef.content.emplace_back(paragraph({"e"}));
  cell_ef.content.emplace_back(paragraph({"f"}));
  oxml::CT_Row row;
  row.cells.push_back(cell_ef);
  // The first number is the anchor among the row's cells: 0 places the control before the first
  // cell, so "d" is read before "e" and "f".
  row.content_controls.push_back(oxml::TableContentControl{0, 0, Box<oxml::CT_Sdt>(cell_control)});
  // A control anchored after the last cell comes after it.
  oxml::CT_Tc cell_h;
  cell_h.content.emplace_back(paragraph({"h"}));
  oxml::CT_Sdt trailing;
  trailing.content.emplace_back(cell_h);
  row.content_controls.push_back(oxml::TableContentControl{1, 0, Box<oxml::CT_Sdt>(trailing)});

  oxml::CT_Tbl table;
  table.rows.push_back(row);
  // In a table the anchor counts rows instead, so the controlled row "c" comes ahead of the
  // table's own row.
  table.content_controls.push_back(oxml::TableContentControl{0, 0, Box<oxml::CT_Sdt>(row_control)});
  oxml::CT_Sdt block;
  block.content.emplace_back(table);

  oxml::CT_Body body;
  body.items.emplace_back(paragraph({"a"}));
  body.items.emplace_back(Box<oxml::CT_Sdt>(block));
  body.items.emplace_back(paragraph({"g"}));
  EXPECT_EQ(sequence_dump(build_paragraph_sequence(body)), "acdefhg");

  ParagraphSequence only_table;
  collect_table_paragraphs(table, only_table);
  EXPECT_EQ(sequence_dump(only_table), "cdefh");
  ParagraphSequence at_row_level;
  // The level says which items count: at row level the row's "c" is collected and the bare
  // paragraph "x" is not.
  collect_control_paragraphs(row_control, ControlLevel::Row, at_row_level);
  EXPECT_EQ(sequence_dump(at_row_level), "c");
}

TEST(ParagraphSequence, FindersCountDownInTheCollectorsOrder) {
  // A row of two cells, a cell-level control holding cell "b" before the second cell:
  // the row reads "a", "b", "cd" then "e".
  oxml::CT_Tc cell_a;
  cell_a.content.emplace_back(paragraph({"a"}));
  oxml::CT_Tc cell_b;
  cell_b.content.emplace_back(paragraph({"b"}));
  oxml::CT_Sdt cell_control;
  cell_control.content.emplace_back(cell_b);
  cell_control.content.emplace_back(paragraph({"x"}));  // a paragraph at cell level is skipped
  oxml::CT_Tc cell_cd;
  cell_cd.content.emplace_back(paragraph({"c"}));
  oxml::CT_Tbl nested;
  oxml::CT_Row nested_row;
  oxml::CT_Tc nested_cell;
  nested_cell.content.emplace_back(paragraph({"d"}));
  nested_row.cells.push_back(nested_cell);
  nested.rows.push_back(nested_row);
  cell_cd.content.emplace_back(nested);
  oxml::CT_Tc cell_e;
  cell_e.content.emplace_back(paragraph({"e"}));
  oxml::CT_Row row;
  row.cells.push_back(cell_a);
  row.cells.push_back(cell_cd);
  row.cells.push_back(cell_e);
  // Anchor 1 puts "b" between the first and second cells, which numbers the paragraphs a=0, b=1,
  // c=2, d=3, e=4.
  row.content_controls.push_back(oxml::TableContentControl{1, 0, Box<oxml::CT_Sdt>(cell_control)});

  oxml::CT_Sdt block;  // a block control: "f", then a nested control holding "g"
  block.content.emplace_back(paragraph({"f"}));
  oxml::CT_Sdt inner;
  inner.content.emplace_back(paragraph({"g"}));
  block.content.emplace_back(Box<oxml::CT_Sdt>(inner));

  struct Case {
    const char* what;
    // The countdown is passed by reference: a finder lowers it by one for each paragraph it
    // passes, and the test reads what is left.
    std::function<const oxml::CT_P*(size_t&)> find;
    size_t countdown;
    const char* found;  // its text, or nullptr for none
    size_t left;        // the countdown afterwards
  };
  const Case cases[] = {
      {"row, countdown 0: the first paragraph", [&](size_t& n) { return find_nth_paragraph_in_row(row, n); }, 0, "a", 0},
      {"row: the control's cell between the cells", [&](size_t& n) { return find_nth_paragraph_in_row(row, n); }, 1,
       "b", 0},
      {"row: a nested table at its place in the cell", [&](size_t& n) { return find_nth_paragraph_in_row(row, n); },
       3, "d", 0},
      {"row: the last paragraph", [&](size_t& n) { return find_nth_paragraph_in_row(row, n); }, 4, "e", 0},
      {"row: beyond the last, lowered by the five passed",
       [&](size_t& n) { return find_nth_paragraph_in_row(row, n); }, 7, nullptr, 2},
      {"block control: a nested control at the same level",
       [&](size_t& n) { return find_nth_paragraph_in_content_control(block, ControlLevel::Block, n); }, 1, "g", 0},
      {"block control: beyond the last",
       [&](size_t& n) { return find_nth_paragraph_in_content_control(block, ControlLevel::Block, n); }, 2, nullptr,
       0},
      {"cell-level control: its cells only",
       [&](size_t& n) { return find_nth_paragraph_in_content_control(cell_control, ControlLevel::Cell, n); }, 0, "b",
       0},
      {"cell-level control: its paragraph item is not counted",
       [&](size_t& n) { return find_nth_paragraph_in_content_control(cell_control, ControlLevel::Cell, n); }, 1,
       nullptr, 0},
  };
  for (const Case& c : cases) {
    // A finder changes its countdown, so it works on a copy of the const case's value.
    size_t countdown = c.countdown;
    const oxml::CT_P* found = c.find(countdown);
    if (c.found == nullptr) {
      EXPECT_EQ(found, nullptr) << c.what;
    } else {
      // Fatal, because the next line dereferences the result.
      ASSERT_NE(found, nullptr) << c.what;
      EXPECT_EQ(accepted_run_text(found->runs[0].content), c.found) << c.what;
    }
    // A countdown of 0 does not by itself mean success: asking the two-paragraph block for number
    // 2 passes both and ends at 0 with no result. Only the pointer tells.
    EXPECT_EQ(countdown, c.left) << c.what;
  }

  // The finders agree with the collector: paragraph n of the row is the collector's nth.
  ParagraphSequence listed;
  oxml::CT_Tbl table;
  table.rows.push_back(row);
  collect_table_paragraphs(table, listed);
  for (size_t n = 0; n < listed.size(); ++n) {
    size_t countdown = n;
    // Pointers are compared, not texts, so the search must go through the table's own copy of the
    // row; paragraphs of the local row have other addresses.
    EXPECT_EQ(find_nth_paragraph_in_row(table.rows[0], countdown), listed[n]) << n;
  }
}

}  // namespace bookmark_index_test
}  // namespace tavro::document

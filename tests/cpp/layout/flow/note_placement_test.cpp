// Footnotes at the foot of their pages: a note too long for its page continues on the
// next one below its separator, its mark drawn once; endnotes are covered with the
// block flow.
#include "layout/flow/note_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "layout/entry/layout_document.h"
#include "layout/support/docx_fixture.h"
#include "layout/support/exact_geometry.h"
#include "layout/support/page_item_walk.h"

namespace note_placement_test {

using namespace tavro;
using namespace tavro::layout;
using namespace tavro::layout::testing;

struct PageNotes {
  std::vector<std::string> note_lines;  // texts at the note indent, in order
  int marks = 0;                        // note marks drawn
  std::vector<double> separators;       // widths of the separator lines
  int body_lines = 0;                   // texts at the left margin that are not marks
};

void walk(const std::vector<text::PageItem>& items, PageNotes& out) {
  for (const text::PageItem& item : items) {
    if (const auto* g = std::get_if<text::Group>(&item)) {
      walk(g->children, out);
    } else if (const auto* t = std::get_if<text::PlainText>(&item)) {
      if (t->text.empty()) continue;
      if (t->size == kNoteMarkSize) {
        ++out.marks;
      } else if (std::abs(t->x - (kLeftMargin + kNoteIndent)) < 0.5) {
        out.note_lines.push_back(t->text);
      } else if (std::abs(t->x - kLeftMargin) < 0.5) {
        ++out.body_lines;
      }
    } else if (const auto* line = std::get_if<text::Line>(&item)) {
      if (line->from.y == line->to.y && line->width == 0.5) out.separators.push_back(line->to.x - line->from.x);
    }
  }
}

// Ten 12 pt lines a page. The first body line refers to a twelve-line footnote, which
// cannot fit under it: eight of its lines go on the first page, the other four on the
// second, below the body's five lines there.
TEST(NotePlacement, FootnotesContinueOnTheNextPage) {
  for (bool continuation_separator : {false, true}) {
    SCOPED_TRACE(continuation_separator);
    DocxFixture f;
    f.body_xml = "<w:p>" + exact_ppr() + "<w:r><w:t>reference</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>";
    for (int i = 0; i < 15; ++i) f.body_xml += exact_paragraph("b" + std::to_string(i), 1);
    f.body_xml += exact_section(10);
    std::string notes = "<w:footnote w:id=\"1\">" + exact_paragraph("n", 12) + "</w:footnote>";
    if (continuation_separator) notes = "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p/></w:footnote>" + notes;
    add_notes_part(f, false, notes);
    auto document = open_fixture(f);
    auto result = layout_document_cached(document, LayoutCacheMode::Layout);
    ASSERT_TRUE(result) << document::error_text(result.error());
    const LayoutResult& r = **result;
    ASSERT_EQ(r.pages.size(), 3u);
    PageNotes pages[3];
    for (int k = 0; k < 3; ++k) walk(r.pages[k]->items, pages[k]);
    std::vector<std::string> first, second;
    for (int i = 1; i <= 12; ++i) (i <= 8 ? first : second).push_back("n-" + std::to_string(i));
    EXPECT_EQ(pages[0].note_lines, first);
    EXPECT_EQ(pages[1].note_lines, second);
    EXPECT_TRUE(pages[2].note_lines.empty());
    EXPECT_EQ(pages[0].marks, 1);
    EXPECT_EQ(pages[1].marks, 0);
    // The separator: a third of the 432 pt text width, and on the continuation page
    // the full width when the notes have a continuation separator.
    const double text_width = 432;
    EXPECT_EQ(pages[0].separators, (std::vector<double>{text_width * 0.33}));
    EXPECT_EQ(pages[1].separators, (std::vector<double>{continuation_separator ? text_width : text_width * 0.33}));
    EXPECT_TRUE(pages[2].separators.empty());
    // The referring line alone on the first page, five body lines above the rest of
    // the note, then a full page.
    EXPECT_EQ(pages[0].body_lines, 1);
    EXPECT_EQ(pages[1].body_lines, 5);
    EXPECT_EQ(pages[2].body_lines, 10);
  }
}

// The mark's baseline stands above the first note line's; note text starts after it.
TEST(NotePlacement, MarkStandsRaisedAtTheMargin) {
  DocxFixture f;
  f.body_xml = "<w:p>" + exact_ppr() + "<w:r><w:t>ref</w:t></w:r><w:r><w:footnoteReference w:id=\"7\"/></w:r></w:p>" +
               exact_section(10);
  add_notes_part(f, false, "<w:footnote w:id=\"7\">" + exact_paragraph("n", 1) + "</w:footnote>");
  auto document = open_fixture(f);
  auto result = layout_document_cached(document, LayoutCacheMode::Layout);
  ASSERT_TRUE(result);
  const text::PlainText* mark = nullptr;
  const text::PlainText* line = nullptr;
  for (const text::PageItem& item : (*result)->pages[0]->items) {
    const auto* g = std::get_if<text::Group>(&item);
    const auto* t = g ? std::get_if<text::PlainText>(&g->children[0]) : nullptr;
    if (t && t->size == kNoteMarkSize) mark = t;
    if (t && t->text == "n-1") line = t;
  }
  ASSERT_TRUE(mark && line);
  EXPECT_EQ(mark->text, "7");
  EXPECT_EQ(mark->x, kLeftMargin);
  EXPECT_LT(mark->baseline, line->baseline);
  EXPECT_NEAR(line->x, kLeftMargin + kNoteIndent, 0.5);
}

}  // namespace note_placement_test

namespace note_placement_test {

// Note text is indented from the left margin and broken to end at the right one: its
// lines are laid out that much narrower than the body's (they ran into the right
// margin by the indent before).
TEST(NotePlacement, NoteLinesEndAtTheRightMargin) {
  DocxFixture f;
  f.body_xml = "<w:p>" + exact_ppr() + "<w:r><w:t>reference</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>" +
               exact_section(10);
  std::string words;
  for (int i = 0; i < 120; ++i) words += "word ";
  // Justified, so that full lines reach the end of their width.
  add_notes_part(f, false, "<w:footnote w:id=\"1\"><w:p>" + exact_ppr("<w:jc w:val=\"both\"/>") + "<w:r><w:t>" + words +
                               "</w:t></w:r></w:p></w:footnote>");
  auto document = open_fixture(f);
  auto result = layout_document_cached(document, LayoutCacheMode::Layout);
  ASSERT_TRUE(result);
  const LayoutPageRecord& page = *(*result)->pages[0];
  const double right_margin_edge = page.width - kLeftMargin;  // the fixture's margins are equal
  int note_lines = 0;
  double widest = 0;
  walk_page_items(page.items, [&](const text::PageItem& item) {
    const auto* t = std::get_if<text::PlainText>(&item);
    if (!t || t->text.find("word") == std::string::npos) return;
    ++note_lines;
    double end = t->x;
    for (double advance : t->advances) end += advance;
    EXPECT_LE(end, right_margin_edge + 0.5) << t->text;
    widest = std::max(widest, end);
  });
  EXPECT_GT(note_lines, 1);
  EXPECT_NEAR(widest, right_margin_edge, 0.5);
}

}  // namespace note_placement_test

namespace note_placement_test {

// Two normal notes with one id: the first stands for both (the later one used to
// replace it).
TEST(NotePlacement, TheFirstNoteOfAnIdIsShown) {
  DocxFixture f;
  f.body_xml = "<w:p>" + exact_ppr() + "<w:r><w:t>reference</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>" +
               exact_section(10);
  add_notes_part(f, false, "<w:footnote w:id=\"1\">" + exact_paragraph("first", 1) + "</w:footnote><w:footnote w:id=\"1\">" +
                               exact_paragraph("second", 1) + "</w:footnote>");
  auto document = open_fixture(f);
  auto result = layout_document_cached(document, LayoutCacheMode::Layout);
  ASSERT_TRUE(result);
  PageNotes notes;
  walk((*result)->pages[0]->items, notes);
  EXPECT_EQ(notes.note_lines, (std::vector<std::string>{"first-1"}));
}

}  // namespace note_placement_test

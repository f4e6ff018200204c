// Numbering labels and layout's own fields as they reach the pages of a whole layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "layout/entry/layout_document.h"
#include "layout/fields/field_fixtures.h"
#include "layout/support/docx_fixture.h"
#include "layout/support/exact_geometry.h"

namespace fields_on_pages_test {

using namespace tavro;
using namespace tavro::layout;
using namespace tavro::layout::testing;
using namespace tavro::layout::field_fixtures;

struct Piece {
  std::string text;
  double x = 0;
  double baseline = 0;
  double width = 0;
};

// The text items of a page in drawing order, groups opened.
std::vector<Piece> pieces_of(const LayoutPageRecord& page) {
  std::vector<Piece> out;
  std::vector<const std::vector<text::PageItem>*> stack{&page.items};
  std::vector<const text::PageItem*> order;
  while (!stack.empty()) {
    const auto* list = stack.back();
    stack.pop_back();
    for (auto it = list->rbegin(); it != list->rend(); ++it) order.push_back(&*it);
    while (!order.empty()) {
      const text::PageItem* item = order.back();
      order.pop_back();
      if (const auto* group = std::get_if<text::Group>(item)) {
        for (auto c = group->children.rbegin(); c != group->children.rend(); ++c) order.push_back(&*c);
      } else if (const auto* plain = std::get_if<text::PlainText>(item)) {
        double width = 0;
        for (double a : plain->advances) width += a;
        out.push_back({plain->text, plain->x, plain->baseline, width});
      }
    }
  }
  return out;
}

// A page's text, one line per baseline; "|" where a piece does not start where the
// one before it ends (after a tab, or a number narrower than its placeholder), unless
// `mark_gaps` is false.
std::string page_text(const LayoutPageRecord& page, bool mark_gaps = true) {
  std::string out;
  const Piece* last = nullptr;
  const std::vector<Piece> pieces = pieces_of(page);
  for (const Piece& piece : pieces) {
    if (last != nullptr) {
      if (std::abs(piece.baseline - last->baseline) >= 0.01) {
        out += "\n";
      } else if (mark_gaps && std::abs(piece.x - (last->x + last->width)) >= 0.01) {
        out += "|";
      }
    }
    out += piece.text;
    last = &piece;
  }
  return out;
}

const Piece* find_piece(const std::vector<Piece>& pieces, const std::string& text) {
  for (const Piece& piece : pieces) {
    if (piece.text == text) return &piece;
  }
  return nullptr;
}

std::string level(int ilvl, const std::string& fmt, const std::string& text, int left, const std::string& extra = "") {
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" + fmt +
         "\"/>" + extra + "<w:lvlText w:val=\"" + text + "\"/><w:pPr><w:ind w:left=\"" + std::to_string(left) +
         "\" w:hanging=\"360\"/></w:pPr></w:lvl>";
}

DocxFixture numbered_fixture(const std::string& body) {
  DocxFixture f;
  f.body_xml = body;
  const std::string numbering =
      std::string("<w:numbering ") + kWordNamespaces + ">"
      "<w:abstractNum w:abstractNumId=\"0\">" + level(0, "decimal", "%1.", 720) + level(1, "decimal", "%1.%2.", 1440) +
      "</w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"1\">" + level(0, "bullet", "\xE2\x80\xA2", 720, "<w:suff w:val=\"space\"/>") +
      "</w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>"
      "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/>"
      "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride></w:num>"
      "</w:numbering>";
  f.parts.push_back({"/word/numbering.xml",
                     "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml", numbering});
  f.relationships.push_back({"/word/document.xml", "rIdNum", "numbering", "numbering.xml", ""});
  return f;
}

std::string numbered(int num_id, int ilvl, const std::string& content) {
  return "<w:p>" +
         exact_ppr("<w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/><w:numId w:val=\"" +
                   std::to_string(num_id) + "\"/></w:numPr>") +
         content + "</w:p>";
}
std::string plain(const std::string& content) { return "<w:p>" + exact_ppr() + content + "</w:p>"; }
const std::string kPageBreak = "<w:r><w:br w:type=\"page\"/></w:r>";

TEST(FieldsOnPages, NumberingLabelsWithTheirSuffixesAndIndents) {
  const std::string body = numbered(1, 0, r("Alpha")) + numbered(1, 1, r("Beta")) + numbered(1, 1, r("Gamma")) +
                           numbered(1, 0, r("Delta")) + numbered(1, 1, r("Epsilon")) + numbered(2, 0, r("Dot")) +
                           numbered(3, 0, r("Five")) + numbered(0, 0, r("Off")) + exact_section(20);
  SharedLayoutResult result = lay_out(numbered_fixture(body));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 1u);
  EXPECT_EQ(page_text(*result->pages[0]),
            "1.|Alpha\n1.1.|Beta\n1.2.|Gamma\n2.|Delta\n2.1.|Epsilon\n\xE2\x80\xA2 Dot\n5.|Five\nOff");

  const std::vector<Piece> pieces = pieces_of(*result->pages[0]);
  // Labels stand at the left indent less the hanging indent; a space suffix is one
  // shaped space.
  const Piece* one = find_piece(pieces, "1.");
  const Piece* alpha = find_piece(pieces, "Alpha");
  const Piece* sub = find_piece(pieces, "1.1.");
  ASSERT_TRUE(one && alpha && sub);
  EXPECT_NEAR(one->x, kLeftMargin + 36 - 18, 0.01);
  EXPECT_NEAR(sub->x, kLeftMargin + 72 - 18, 0.01);
  // The tab after a hanging label ends at the left indent, where later lines start.
  EXPECT_NEAR(alpha->x, kLeftMargin + 36, 0.01);
  // The text after a wider label follows it.
  EXPECT_GE(find_piece(pieces, "Beta")->x, sub->x + sub->width);
  EXPECT_NEAR(find_piece(pieces, "Off")->x, kLeftMargin, 0.01);
  // The labels' list contexts reach the result by source id.
  std::size_t contexts = 0;
  for (const auto& context : result->list_contexts) contexts += context ? 1 : 0;
  EXPECT_EQ(contexts, 7u);
}

TEST(FieldsOnPages, PageNumbersReferencesAndStoredResults) {
  const std::string body =
      plain(r("Page ") + field("PAGE", "x") + r(" of ") + field("NUMPAGES", "x")) +
      plain(r("See page ") + field("PAGEREF beta \\h", "88") + r(" and ") + field("PAGEREF nowhere", "12")) +
      plain(r("Item ") + field("REF beta \\n", "?") + r(" / ") + field("REF beta \\w", "?") + r(" / ") +
            field("REF beta \\r", "?") + r(" / ") + field("REF beta \\p", "?") + r(" / ") +
            field("REF beta \\n \\p", "?")) +
      plain(r("Figure ") + field("SEQ Figure \\* ARABIC", "4") + r(" / ") + field("REF alpha", "?")) +
      plain(kPageBreak) + plain(kPageBreak) + numbered(1, 0, bookmark(1, "alpha", r("Alpha"))) +
      numbered(1, 1, bookmark(2, "beta", r("Beta"))) + plain(r("Back: ") + field("REF beta \\p", "?")) +
      exact_section(20);
  SharedLayoutResult result = lay_out(numbered_fixture(body));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 3u);
  EXPECT_EQ(page_text(*result->pages[0]),
            "Page 1| of 3\n"
            "See page 3| and 12\n"
            "Item 1.1 / 1.1 / 1.1 / below / 1.1 below\n"
            "Figure 4 / Alpha");
  EXPECT_EQ(page_text(*result->pages[2]), "1.|Alpha\n1.1.|Beta\nBack: above");
  const std::vector<std::string>& diagnostics = result->diagnostics;
  EXPECT_NE(std::find(diagnostics.begin(), diagnostics.end(),
                      "PAGEREF target nowhere was not found, stored display retained"),
            diagnostics.end());
}

// A page reference shows the number its target's page shows: a section that starts
// its numbering again counts from its own start, not from the first page. (Pages of
// one 12 pt line.)
TEST(FieldsOnPages, PageReferencesShowDisplayedNumbers) {
  const std::string first_section =
      "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"2400\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" "
      "w:bottom=\"720\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
  const std::string second_section =
      "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"2400\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" "
      "w:bottom=\"720\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"
      "<w:pgNumType w:start=\"1\"/></w:sectPr>";
  DocxFixture f;
  f.body_xml = plain(r("Body starts on page ") + field("PAGEREF body \\h", "0")) + "<w:p>" + exact_ppr(first_section) + r("front") + "</w:p>" +
               plain(bookmark(1, "body", r("Body")) + r(" on page ") + field("PAGE", "0")) + second_section;
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 3u);
  EXPECT_EQ(page_text(*result->pages[0]), "Body starts on page 1");
  EXPECT_EQ(page_text(*result->pages[2]), "Body on page 1");
}

// Roman front matter, then a body numbered from 100: every page, its footer's PAGE and
// each page reference show the number in the form of the page it names, and the
// switches of a field apply over it. (Pages of one 12 pt line and a footer line.)
TEST(FieldsOnPages, SectionNumberFormsAndStarts) {
  const std::string footer_type = "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";
  auto section = [](const std::string& number_type) {
    return "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdFt\"/><w:pgSz w:w=\"12240\" w:h=\"2400\"/>"
           "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"720\" w:left=\"1800\" w:header=\"360\" "
           "w:footer=\"240\" w:gutter=\"0\"/>" +
           number_type + "</w:sectPr>";
  };
  DocxFixture f;
  f.body_xml = plain(r("Body on ") + field("PAGEREF body \\h", "0")) +
               "<w:p>" + exact_ppr(section("<w:pgNumType w:fmt=\"lowerRoman\"/>")) +
               bookmark(2, "front", r("Front")) + r(" on ") + field("PAGE", "0") + "</w:p>" +
               plain(bookmark(1, "body", r("Body")) + r(" ") + field("PAGE \\* ArabicDash", "0") + r(" ") +
                     field("PAGEREF front \\* Upper", "0")) +
               plain(r("Last ") + field("PAGE \\* roman", "0") + r(" of ") + field("NUMPAGES \\* ROMAN", "0")) +
               section("<w:pgNumType w:start=\"100\"/>");
  f.parts = {{"/word/footer1.xml", footer_type, story_xml(false, plain(r("Folio ") + field("PAGE", "0")))}};
  f.relationships = {{"/word/document.xml", "rIdFt", "footer", "footer1.xml", ""}};
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 4u);
  const char* expected_text[] = {"i", "ii", "100", "101"};
  const char* expected_words[] = {"Body on 100\nFolio i", "Front on ii\nFolio ii", "Body - 100 - II\nFolio 100",
                                  "Last ci of IV\nFolio 101"};
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(result->pages[k]->displayed_page_text, expected_text[k]);
    EXPECT_EQ(page_text(*result->pages[k], false), expected_words[k]);
  }
}

}  // namespace fields_on_pages_test

namespace fields_on_pages_test {

// Former fault: a note is laid out once per section width, and each width went on
// counting from where the last left off, so a numbered note paragraph shown in the
// second section read "2.". Every width starts from the same counters.
TEST(FieldsOnPages, NoteLabelsCountOnceForEveryWidth) {
  const std::string reference = "<w:r><w:footnoteReference w:id=\"1\"/></w:r>";
  const std::string narrow =
      "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"3600\" "
      "w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr></w:pPr>" +
      r("first") + "</w:p>";
  DocxFixture f = numbered_fixture(narrow + plain(r("second") + reference) + exact_section(40));
  add_notes_part(f, false, "<w:footnote w:id=\"1\">" + numbered(1, 0, r("Note")) + "</w:footnote>");
  SharedLayoutResult result = lay_out(f);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 2u);
  const std::string text = page_text(*result->pages[1]);
  EXPECT_NE(text.find("1.|Note"), std::string::npos) << text;
}

}  // namespace fields_on_pages_test

// Every paragraph of the real documents (body, table cells at any depth, content
// controls) lays out without an error, and a document read from XML resolves its
// styles and theme fonts as the model tests build them by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <variant>
#include <vector>

#include "document/open/load_document.h"
#include "layout/input/layout_input.h"
#include "layout/paragraph/layout_paragraph.h"
#include "layout/paragraph/table_index_paths.h"
#include "layout/support/docx_fixture.h"
#include "paragraph_fixtures.h"
#include "support/corpus.h"

namespace tavro::layout {
namespace corpus_paragraphs_test {

using paragraph_fixtures::kCarlitoLineEm;

// The paragraphs of a block list, tables and block-level controls walked on a stack.
std::vector<const oxml::CT_P*> all_paragraphs(const std::vector<oxml::BodyItem>& body) {
  std::vector<const oxml::CT_P*> out;
  // Each entry has exactly one pointer set, and the loop below tells the kinds apart by which one
  // it is. The pointers refer into the caller's blocks, so those must stay alive and unmoved while
  // the returned list is in use.
  struct Pending {
    const oxml::CT_P* paragraph = nullptr;
    const oxml::CT_Tbl* table = nullptr;
    const oxml::CT_Sdt* control = nullptr;
  };
  std::vector<Pending> stack;
  // Pushed last to first, so the first block is on top: a body of p1, table, p2 pops p1, then the
  // table's paragraphs, then p2. Callers get document order, which gives the paragraphs their ids
  // below.
  for (auto it = body.rbegin(); it != body.rend(); ++it) {
    if (const auto* p = std::get_if<oxml::CT_P>(&*it)) stack.push_back({p, nullptr, nullptr});
    if (const auto* t = std::get_if<oxml::CT_Tbl>(&*it)) stack.push_back({nullptr, t, nullptr});
    if (const auto* s = oxml::body_item_control(*it)) stack.push_back({nullptr, nullptr, s});
  }
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    if (next.paragraph != nullptr) {
      out.push_back(next.paragraph);
      continue;
    }
    // Children are gathered in document order first and reversed once at the end, so the branches
    // below can read forwards.
    std::vector<Pending> inner;
    if (next.table != nullptr) {
      // The paths are only handed from rows to cells; nothing here reads them, so a nested table
      // can start from an empty path too.
      for (const auto& [row, row_path] : collect_table_rows(*next.table, {})) {
        for (const auto& [cell, cell_path] : collect_row_cells(*row, row_path)) {
          for (const oxml::CellItem& block : cell->content) {
            if (const auto* p = std::get_if<oxml::CT_P>(&block)) inner.push_back({p, nullptr, nullptr});
            if (const auto* t = std::get_if<oxml::CT_Tbl>(&block)) inner.push_back({nullptr, t, nullptr});
            if (const auto* s = std::get_if<Box<oxml::CT_Sdt>>(&block)) inner.push_back({nullptr, nullptr, &**s});
          }
        }
      }
    } else {
      // Neither a paragraph nor a table, so by the rule on Pending the control is set and needs no
      // null check.
      for (const oxml::ControlContent& item : next.control->content) {
        if (const auto* p = std::get_if<oxml::CT_P>(&item)) inner.push_back({p, nullptr, nullptr});
        if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) inner.push_back({nullptr, t, nullptr});
        if (const auto* s = std::get_if<Box<oxml::CT_Sdt>>(&item)) inner.push_back({nullptr, nullptr, &**s});
      }
    }
    // Placed above the siblings still waiting, so a table's or control's contents come out before
    // the block that follows it.
    for (auto it = inner.rbegin(); it != inner.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

TEST(CorpusParagraphs, EveryParagraphLaysOut) {
  // Has to stay ahead of the loop, which dereferences corpus_dir() without a check of its own.
  TAVRO_SKIP_WITHOUT_CORPUS();
  std::size_t documents = 0;
  std::size_t paragraphs = 0;
  // One font context serves the whole corpus, while the registry, diagnostics and ids start afresh
  // for each document.
  text::FontContext fonts{text::load_builtin_fonts()};
  for (const auto& entry : std::filesystem::directory_iterator(*::tavro::testing::corpus_dir())) {
    // The comparison is case-sensitive and the iterator does not descend into subdirectories.
    if (entry.path().extension() != ".docx") continue;
    // Binary mode keeps newline translation from altering the bytes of the zip package.
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    auto document = document::open_document_from_bytes(bytes.str());
    if (!document) continue;  // the readers' own tests cover documents that do not open
    ++documents;
    // The paragraph pointers taken below point into this input, so it has to outlive the loop over
    // them.
    const LayoutInput input = build_layout_input(*document);
    ParagraphLayoutRegistry registry;
    std::vector<std::string> diagnostics;
    std::uint32_t id = 0;
    for (const oxml::CT_P* p : all_paragraphs(input.body.body.items)) {
      // Ids are incremented before use, so the first paragraph gets 1; an id of 0 would record no
      // bookmarks.
      auto laid = layout_paragraph(*p, input, ObjectLookup{}, fonts, registry, diagnostics, 451.3, ++id, nullptr,
                                   nullptr);
      // Fatal on purpose: the lines below dereference the result, so the test stops at the first
      // paragraph that fails.
      ASSERT_TRUE(laid) << entry.path().filename() << ": " << laid.error().message;
      ASSERT_FALSE(laid->lines.empty());
      // The check above proves there is at least one line, so this loop cannot pass by having
      // nothing to test.
      for (const auto& line : laid->lines) ASSERT_GT(line.height, 0.0) << entry.path().filename();
      ++paragraphs;
    }
  }
  // Without these two counts the test would pass on a directory with no .docx file, or when no
  // document opens.
  EXPECT_GT(documents, 0u);
  EXPECT_GT(paragraphs, 0u);
}

// Styles read from XML: the default paragraph style, a basedOn chain, a linked
// character style named as run style, theme fonts from the built-in theme.
TEST(FixtureParagraphs, StylesReadFromXml) {
  testing::DocxFixture fixture;
  // Font sizes are in half-points, spacing in twentieths of a point and automatic line spacing in
  // 240ths of a line: 22 is 11 points, 160 is 8 points, and 259 is 259/240 of the natural height.
  fixture.styles_xml =
      "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\"/><w:sz w:val=\"22\"/>"
      "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"259\" "
      "w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:basedOn w:val=\"Normal\"/><w:link w:val=\"TitleChar\"/>"
      "<w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/><w:jc w:val=\"center\"/></w:pPr>"
      "<w:rPr><w:sz w:val=\"56\"/></w:rPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"TitleChar\"><w:rPr><w:sz w:val=\"40\"/></w:rPr></w:style>";
  // Three paragraphs: one without a style, one in Title whose second run names a run style, and
  // one with indents but no runs.
  fixture.body_xml =
      "<w:p><w:r><w:t>Body</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:pStyle w:val=\"Title\"/></w:pPr><w:r><w:t>Title</w:t></w:r>"
      "<w:r><w:rPr><w:rStyle w:val=\"Title\"/></w:rPr><w:t>Linked</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:p>";
  const document::WordDocument document = testing::open_fixture(fixture);
  const LayoutInput input = build_layout_input(document);
  // Fatal, because lay indexes these items directly.
  ASSERT_EQ(input.body.body.items.size(), 3u);
  text::FontContext fonts{text::load_builtin_fonts()};
  ParagraphLayoutRegistry registry;
  std::vector<std::string> diagnostics;
  const auto lay = [&](std::size_t i) {
    return *layout_paragraph(std::get<oxml::CT_P>(input.body.body.items[i]), input, ObjectLookup{}, fonts, registry,
                             diagnostics, 468.0, static_cast<std::uint32_t>(i + 1), nullptr, nullptr);
  };
  const LaidOutParagraph body = lay(0);
  EXPECT_DOUBLE_EQ(body.space_after, 8.0);
  EXPECT_NEAR(body.lines[0].height, 11 * kCarlitoLineEm * 259 / 240, 1e-9);  // Calibri is Carlito here
  const LaidOutParagraph title = lay(1);
  // Title's own 0 replaces the 160 from the document defaults.
  EXPECT_DOUBLE_EQ(title.space_after, 0.0);
  EXPECT_EQ(title.alignment, ParagraphAlignment::Center);
  // Size 56 gives 28 points, and Title's line value of 240 replaces the default 259, so the factor
  // is 1. The smaller second run does not lower the line.
  EXPECT_NEAR(title.lines[0].height, 28 * kCarlitoLineEm, 1e-9);
  // The run style names Title, a paragraph style. Following its link reaches TitleChar, whose size
  // 40 gives 20 points; Title's own run properties would have given 28.
  const auto& linked = std::get<text::line_item::Text>(title.lines[0].items[1]).run;
  EXPECT_DOUBLE_EQ(linked.font_size, 20);  // through the linked character style
  const LaidOutParagraph empty = lay(2);
  ASSERT_EQ(empty.lines.size(), 1u);
  // Left 720 less hanging 360 leaves 360 twentieths of a point, which is 18 points.
  EXPECT_DOUBLE_EQ(empty.lines[0].x, 18.0);
  EXPECT_NEAR(empty.lines[0].height, 11 * kCarlitoLineEm * 259 / 240, 1e-9);
}

}  // namespace corpus_paragraphs_test
}  // namespace tavro::layout

/*
 * Checks that a document body is flattened into a list of paragraphs and tables in reading order,
 * and that each listed block is matched to the section properties that govern it. The small
 * builders return WordprocessingML strings, which the test joins into one body, opens through the
 * fixture and turns into layout input. The section check reuses the flattened list, so its indices
 * count listed blocks, not children of the body.
 */
#include "layout/flow/body_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/input/layout_input.h"
#include "layout/support/docx_fixture.h"

namespace body_blocks_test {

using namespace tavro::layout;
using namespace tavro::layout::testing;

// A section passed as properties lands inside w:pPr and so ends a section at that paragraph, as
// "d" does below.
std::string body_paragraph(const std::string& text, const std::string& properties = "") {
  return "<w:p>" + (properties.empty() ? "" : "<w:pPr>" + properties + "</w:pPr>") + "<w:r><w:t>" + text +
         "</w:t></w:r></w:p>";
}

std::string one_cell_table() {
  return "<w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" + body_paragraph("cell") +
         "</w:tc></w:tr></w:tbl>";
}

std::string section(int width) {
  return "<w:sectPr><w:pgSz w:w=\"" + std::to_string(width) + "\" w:h=\"15840\"/></w:sectPr>";
}

TEST(ListBodyBlocks, DocumentOrderWithControlsOpenedAndSections) {
  DocxFixture f;
  f.body_xml = body_paragraph("a") + "<w:sdt><w:sdtPr/><w:sdtContent>" + body_paragraph("b") +
               "<w:sdt><w:sdtPr/><w:sdtContent>" + body_paragraph("c") + "</w:sdtContent></w:sdt>" +
               one_cell_table() + "</w:sdtContent></w:sdt>" + one_cell_table() +
               body_paragraph("d", section(10000)) + body_paragraph("e") + section(12000);
  const tavro::document::WordDocument document = open_fixture(f);
  const LayoutInput input = build_layout_input(document);
  const std::vector<FlowBodyBlock> blocks = list_body_blocks(input.body);
  struct Expected {
    bool paragraph;
    IndexPath path;
  };
  // A content control takes an index but is not listed: "c" is child 0 of the control at index 1
  // inside the control at body index 1, hence {1, 1, 0}.
  const std::vector<Expected> expected = {
      {true, {0}}, {true, {1, 0}}, {true, {1, 1, 0}}, {false, {1, 2}}, {false, {2}}, {true, {3}}, {true, {4}},
  };
  ASSERT_EQ(blocks.size(), expected.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i].paragraph != nullptr, expected[i].paragraph) << i;
    EXPECT_EQ(blocks[i].table != nullptr, !expected[i].paragraph) << i;
    EXPECT_EQ(blocks[i].path, expected[i].path) << i;
  }
  // Every block up to the paragraph that carries section properties is of its section;
  // the last is of the body's.
  const std::vector<const tavro::oxml::CT_SectPr*> sections = block_sections(blocks, input.body);
  ASSERT_EQ(sections.size(), blocks.size());
  // Compared by address, so equal copies of the properties would fail.
  const tavro::oxml::CT_SectPr* first = &*blocks[5].paragraph->properties->sect_pr;
  for (std::size_t i = 0; i <= 5; ++i) EXPECT_EQ(sections[i], first) << i;
  EXPECT_EQ(sections[6], &*input.body.body.section_properties);
}

}  // namespace body_blocks_test

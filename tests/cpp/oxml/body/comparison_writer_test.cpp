// Tests of src/oxml/body/comparison_writer.cpp.
#include "oxml/body/comparison_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"

namespace tavro::oxml {
namespace comparison_writer_test {

// The comparison writes what a save writes, less the indentation.
TEST(ComparisonWriter, SameBytesAsTheSavePathWithoutIndentation) {
  auto doc = read_document_part(
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
      "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:sectPr/>"
      "<w:sdt><w:sdtPr><w:alias w:val=\"a\"/></w:sdtPr><w:sdtContent><w:p/></w:sdtContent></w:sdt>"
      "</w:body></w:document>");
  ASSERT_TRUE(doc);
  const CT_P& p = std::get<CT_P>(doc->body.items[0]);
  const CT_Tbl& t = std::get<CT_Tbl>(doc->body.items[1]);
  std::string out;
  ASSERT_TRUE(write_paragraph_for_comparison(out, p));
  EXPECT_EQ(out, "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r></w:p>");
  out.clear();
  ASSERT_TRUE(write_table_for_comparison(out, t));
  EXPECT_EQ(out, "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>");
  out.clear();
  ASSERT_TRUE(write_table_row_for_comparison(out, t.rows[0]));
  EXPECT_EQ(out, "<w:tr><w:tc><w:p/></w:tc></w:tr>");
  out.clear();
  ASSERT_TRUE(write_table_cell_for_comparison(out, t.rows[0].cells[0]));
  EXPECT_EQ(out, "<w:tc><w:p/></w:tc>");
  out.clear();
  ASSERT_TRUE(write_run_for_comparison(out, p.runs[0]));
  EXPECT_EQ(out, "<w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r>");
  out.clear();
  ASSERT_TRUE(write_run_properties_for_comparison(out, *p.runs[0].properties));
  ASSERT_TRUE(write_paragraph_properties_for_comparison(out, *p.properties));
  ASSERT_TRUE(write_section_properties_for_comparison(out, *doc->body.section_properties));
  EXPECT_EQ(out, "<w:rPr><w:b/></w:rPr><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:sectPr></w:sectPr>");
  out.clear();
  ASSERT_TRUE(write_content_control_for_comparison(out, *body_item_control(doc->body.items[2])));
  EXPECT_EQ(out, "<w:sdt><w:sdtPr><w:alias w:val=\"a\"/></w:sdtPr><w:sdtContent><w:p/></w:sdtContent></w:sdt>");
  CT_R bad;
  bad.content.push_back(RunText{CT_Text{"\x02", false}});
  out.clear();
  EXPECT_FALSE(write_run_for_comparison(out, bad));
}

}  // namespace comparison_writer_test
}  // namespace tavro::oxml

// Tests of src/oxml/table/table_writer.cpp.
#include "oxml/table/table_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"

namespace tavro::oxml {
namespace table_writer_test {

// Writes one table on its own, with no document around it. EXPECT_TRUE is used because the ASSERT
// macros need a function that returns void; after a failed write the caller compares whatever had
// been written so far.
std::string table_xml(const CT_Tbl& t) {
  std::string out;
  xml::Writer w(out);
  EXPECT_TRUE(write_table(w, t));
  return out;
}

// An absent part writes nothing, while a part that is present but empty still writes its element.
// That is why the first table has no w:tblGrid and the second has an empty one.
TEST(TableWriter, EmptyShapes) {
  EXPECT_EQ(table_xml(CT_Tbl{}), "<w:tbl></w:tbl>");
  CT_Tbl grid;
  grid.grid = CT_TblGrid{};
  EXPECT_EQ(table_xml(grid), "<w:tbl><w:tblGrid></w:tblGrid></w:tbl>");
  CT_Tbl shapes;
  shapes.rows.resize(2);
  shapes.rows[0].table_property_exception = "<w:tblPrEx/>";
  shapes.rows[1].cells.resize(1);  // no paragraph is added to an empty cell
  EXPECT_EQ(table_xml(shapes), "<w:tbl><w:tr><w:tblPrEx/></w:tr><w:tr><w:tc></w:tc></w:tr></w:tbl>");
}

TEST(TableWriter, GridAndRetainedChildrenAtTheirPositions) {
  CT_Tbl t;
  t.properties = CT_TblPr{};
  // The column widths come first, then the retained fragments, and w:tblGridChange last, although
  // the initializer names the change before the fragments. The negative width is written as it
  // stands.
  t.grid = CT_TblGrid{{{-1}, {2400}}, std::string("<w:tblGridChange/>"), {"<x:g/>"}};
  t.rows.resize(1);
  t.rows[0].cells.resize(1);
  // The number is how many cells come before the fragment. The entries are out of order on
  // purpose: position decides where a fragment goes, not its place in the list.
  t.rows[0].extra_xml = {{1, "<x:afterCell/>"}, {0, "<x:beforeCell/>"}};
  CT_Tc& cell = t.rows[0].cells[0];
  cell.content = {CT_P{}, CT_P{}};
  // With two paragraphs, 0 lands before the first, 1 between them and 2 after the last.
  cell.extra_xml = {{1, "<x:between/>"}, {2, "<x:last/>"}, {0, "<x:first/>"}};
  // Position 7 lies past the single row. Such a fragment must not be dropped, so it is written at
  // the end, after the one at position 1.
  t.extra_xml = {{0, "<x:beforeRow/>"}, {1, "<x:afterRow/>"}, {7, "<x:beyond/>"}};
  EXPECT_EQ(table_xml(t),
            "<w:tbl><w:tblPr></w:tblPr><w:tblGrid><w:gridCol w:w=\"-1\"/><w:gridCol w:w=\"2400\"/><x:g/>"
            "<w:tblGridChange/></w:tblGrid><x:beforeRow/><w:tr><x:beforeCell/><w:tc><x:first/><w:p/>"
            "<x:between/><w:p/><x:last/></w:tc><x:afterCell/></w:tr><x:afterRow/><x:beyond/></w:tbl>");
}

// Nesting costs heap, not call stack: far deeper than any reader takes.
TEST(TableWriter, DeepNestingIsWrittenWithoutRecursion) {
  constexpr size_t kDepth = 20000;
  CT_Tbl root;
  // t always points at the innermost table. Its rows, cells and content are filled before the
  // address of the next table is taken and are not resized afterwards, so the pointer stays valid.
  CT_Tbl* t = &root;
  for (size_t i = 0; i < kDepth; ++i) {
    t->rows.resize(1);
    t->rows[0].cells.resize(1);
    t->rows[0].cells[0].content = {CT_P{}, CT_Tbl{}};
    t = &std::get<CT_Tbl>(t->rows[0].cells[0].content[1]);
  }
  const std::string out = table_xml(root);
  size_t opened = 0;
  // The closing bracket in the search text keeps w:tblPr and w:tblGrid from being counted. The
  // root plus one table per pass gives kDepth + 1.
  for (size_t at = out.find("<w:tbl>"); at != std::string::npos; at = out.find("<w:tbl>", at + 1)) ++opened;
  EXPECT_EQ(opened, kDepth + 1);
  // The innermost table has no rows, so it shows up as an empty pair right after its sibling
  // paragraph.
  EXPECT_NE(out.find("<w:p/><w:tbl></w:tbl></w:tc></w:tr></w:tbl></w:tc>"), std::string::npos);
  EXPECT_TRUE(out.ends_with("</w:tc></w:tr></w:tbl>"));
  // Tear the chain down iteratively as well, so the test does not overflow on destruction.
  std::vector<CT_Tbl> chain;
  // The child is moved out before rows.clear(), so that clear() does not destroy the rest of the
  // chain recursively. n is last used before push_back, which may reallocate the vector, and is
  // then set to the new last element.
  for (CT_Tbl* n = &root; !n->rows.empty();) {
    CT_Tbl next = std::move(std::get<CT_Tbl>(n->rows[0].cells[0].content[1]));
    n->rows.clear();
    chain.push_back(std::move(next));
    n = &chain.back();
  }
}

// Nested tables, fragments in every container and paragraphs in cells read back equal.
TEST(TableWriter, ReadTablesSurviveAWrite) {
  // Foreign elements stand before, between and after the known children of the table, row and
  // cell. One cell is wrapped in a w:sdt, tables are nested two deep inside a cell, and the last
  // row is empty.
  const std::string part =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:x=\"urn:x\">"
      "<w:body><w:p/><w:tbl><x:top/><w:tblGrid><w:gridCol w:w=\"10\"/></w:tblGrid><x:beforeRow/>"
      "<w:tr><x:beforeCell/><w:tc><x:first/><w:p><w:r><w:t>a</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl>"
      "<w:p/><x:last/></w:tc><w:sdt><w:sdtContent><w:tc><w:p/></w:tc></w:sdtContent></w:sdt></w:tr>"
      "<w:tr/><x:end/></w:tbl><w:p/></w:body></w:document>";
  auto doc = read_document_part(part);
  ASSERT_TRUE(doc) << doc.error().to_string();
  auto out = write_document_part(*doc);
  ASSERT_TRUE(out) << out.error().to_string();
  auto again = read_document_part(*out);
  ASSERT_TRUE(again) << again.error().to_string() << "\n" << *out;
  // The models are compared, not the text, because the writer lays the part out with its own line
  // breaks and indents.
  EXPECT_EQ(again->body.items, doc->body.items) << *out;
  // Paragraph, table, paragraph. Without this count, two empty bodies would also compare equal.
  EXPECT_EQ(doc->body.items.size(), 3u);
}

// Former bug: a w:gridCol without w:w gained w:w="0" on any rewrite.
TEST(TableWriter, GridColumnWithoutWidthStaysWithoutOne) {
  // The three columns are one without a width, one with an explicit 0, and one without a width
  // written as a start and end tag. The explicit 0 must stay, and both forms without a width come
  // out as an empty tag.
  const std::string part =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:tbl>"
      "<w:tblGrid><w:gridCol/><w:gridCol w:w=\"0\"/><w:gridCol></w:gridCol></w:tblGrid></w:tbl></w:body></w:document>";
  auto doc = read_document_part(part);
  ASSERT_TRUE(doc) << doc.error().to_string();
  auto out = write_document_part(*doc);
  ASSERT_TRUE(out) << out.error().to_string();
  // The document writer indents its output, so line breaks and spaces are part of the search text,
  // unlike in the output of table_xml.
  EXPECT_NE(out->find("<w:gridCol/>\n        <w:gridCol w:w=\"0\"/>\n        <w:gridCol/>"), std::string::npos) << *out;
  // A width set by an edit is written.
  std::get<CT_Tbl>(doc->body.items.at(0)).grid->columns[0].width = 1440;
  // The edit assigns only the width, on a column that was read without one. That alone must be
  // enough for w:w to appear, with no second flag for the caller to set.
  out = write_document_part(*doc);
  ASSERT_TRUE(out) << out.error().to_string();
  EXPECT_NE(out->find("<w:gridCol w:w=\"1440\"/>"), std::string::npos) << *out;
}

TEST(TableWriter, RowAndCellParagraphTagAttributesSurvive) {
  // Rows and cell paragraphs carry rsids and paragraph ids that must not be lost on save.
  const std::string part =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"><w:body><w:tbl>"
      "<w:tr w:rsidR=\"00AB\" w14:paraId=\"1A2B\"><w:tc><w:p w:rsidR=\"00CD\"/></w:tc></w:tr>"
      "<w:tr w:rsidTr=\"00EF\"/></w:tbl></w:body></w:document>";
  auto doc = read_document_part(part);
  ASSERT_TRUE(doc) << doc.error().to_string();
  const CT_Tbl& t = std::get<CT_Tbl>(doc->body.items.at(0));
  // This stops the test on a wrong count, since rows[1] is used below.
  ASSERT_EQ(t.rows.size(), 2u);
  // The two are w:rsidR and w14:paraId. The declaration of w14 stays on the root element and is
  // not counted as an attribute of the row.
  EXPECT_EQ(t.rows[0].extra_attributes.size(), 2u);
  EXPECT_EQ(t.rows[1].extra_attributes.size(), 1u);
  auto out = write_document_part(*doc);
  ASSERT_TRUE(out) << out.error().to_string();
  EXPECT_NE(out->find("<w:tr w:rsidR=\"00AB\" w14:paraId=\"1A2B\">"), std::string::npos) << *out;
  EXPECT_NE(out->find("w:rsidTr=\"00EF\""), std::string::npos) << *out;
  EXPECT_NE(out->find("<w:p w:rsidR=\"00CD\"/>"), std::string::npos) << *out;
  auto again = read_document_part(*out);
  ASSERT_TRUE(again) << again.error().to_string();
  EXPECT_EQ(again->body.items, doc->body.items);
}

}  // namespace table_writer_test
}  // namespace tavro::oxml

// Tests of src/oxml/header_footer/header_footer_part_writer.cpp.
#include "oxml/header_footer/header_footer_part_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::oxml {
namespace header_footer_part_writer_test {

// Ends with a line break, so the root element starts on the second line of the expected output.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Starts with a space so that it can follow the element name directly. The order is fixed, w
// before r, because the expected output is compared as bytes.
constexpr std::string_view kRootDeclarations =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
// Kept apart from the other two because the writer leaves this one out when the story brings its
// own binding of wp.
constexpr std::string_view kWp = " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"";

TEST(WriteHeaderFooterPart, Shapes) {
  struct Case {
    const char* what;
    CT_HdrFtr story;
    std::string expected;
  };
  // With two paragraphs, position 1 puts the table and x between them in list order. Position 7 is
  // past the end, so the control goes after the last paragraph.
  CT_HdrFtr placed;
  placed.paragraphs = {CT_P{}, CT_P{}};
  placed.extra_xml = {"<w:tbl/>", "<x/>", "<w:sdt/>"};
  placed.extra_xml_positions = {1, 1, 7};
  CT_HdrFtr unplaced = placed;
  // One position for three retained children does not match, so the positions are not used at all.
  // Even the table, whose entry says 0, goes after the paragraphs.
  unplaced.extra_xml_positions = {0};
  CT_HdrFtr own_wp;
  // The name wpx begins with wp, so the search for an existing binding has to compare the whole
  // name. A second xmlns:wp on the root would be a repeated attribute, which XML forbids. The
  // attribute q:lost goes because nothing binds q, while mc:Ignorable stays because mc is bound.
  own_wp.extra_namespaces = {{"xmlns:wpx", "urn:a"}, {"xmlns:wp", "urn:b"}, {"xmlns:mc", "urn:mc"}};
  own_wp.root_attributes = {{"mc:Ignorable", "wpx"}, {"q:lost", "1"}};
  // Each paragraph starts on its own indented line, but retained markup is appended as it stands
  // with no whitespace added.
  const Case cases[] = {
      {"empty", CT_HdrFtr{}, std::string(kDeclaration) + "<w:hdr" + std::string(kRootDeclarations) + std::string(kWp) + ">\n</w:hdr>"},
      {"retained children at their places, past the end at the end", placed,
       std::string(kDeclaration) + "<w:hdr" + std::string(kRootDeclarations) + std::string(kWp) +
           ">\n  <w:p/><w:tbl/><x/>\n  <w:p/><w:sdt/>\n</w:hdr>"},
      {"without positions all after the paragraphs", unplaced,
       std::string(kDeclaration) + "<w:hdr" + std::string(kRootDeclarations) + std::string(kWp) +
           ">\n  <w:p/>\n  <w:p/><w:tbl/><x/><w:sdt/>\n</w:hdr>"},
      {"kept wp declaration, attribute of an unbound prefix left out", own_wp,
       std::string(kDeclaration) + "<w:hdr" + std::string(kRootDeclarations) +
           " xmlns:wpx=\"urn:a\" xmlns:wp=\"urn:b\" xmlns:mc=\"urn:mc\" mc:Ignorable=\"wpx\">\n</w:hdr>"},
  };
  for (const Case& c : cases) {
    auto out = write_header_footer_part(c.story, "w:hdr");
    ASSERT_TRUE(out) << c.what;
    EXPECT_EQ(*out, c.expected) << c.what;
  }
}

TEST(WriteHeaderFooterPart, DeterministicAndRootNamed) {
  CT_HdrFtr story;
  story.paragraphs = {CT_P{}};
  auto a = write_header_footer_part(story, "w:hdr");
  auto b = write_header_footer_part(story, "w:hdr");
  auto f = write_header_footer_part(story, "w:ftr");
  ASSERT_TRUE(a && b && f);
  EXPECT_EQ(*a, *b);
  std::string renamed = *a;
  // Turns the w:hdr output into what w:ftr should give. The search resumes at the place just
  // replaced, and w:ftr does not contain w:hdr, so the loop ends.
  for (size_t at = renamed.find("w:hdr"); at != std::string::npos; at = renamed.find("w:hdr", at))
    renamed.replace(at, 5, "w:ftr");
  EXPECT_EQ(renamed, *f);
}

TEST(WriteHeaderFooterPart, ReadWriteReadIsStable) {
  const std::string source =
      "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:v=\"urn:v\">"
      "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tr/></w:tbl><w:p/><v:x/></w:hdr>";
  auto first = read_header_footer_part(source);
  ASSERT_TRUE(first);
  auto written = write_header_footer_part(*first, "w:hdr");
  ASSERT_TRUE(written);
  auto second = read_header_footer_part(*written);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->paragraphs.size(), first->paragraphs.size());
  EXPECT_EQ(second->extra_xml, first->extra_xml);
  EXPECT_EQ(second->extra_xml_positions, first->extra_xml_positions);
  // The second output is compared with the first and not with the source, because the writer adds
  // its own declarations and line breaks on the first pass.
  auto again = write_header_footer_part(*second, "w:hdr");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *written);
}

// Tables and controls come back where they stood among the paragraphs and the
// retained children, and the model reads back equal, field by field.
TEST(WriteHeaderFooterPart, TablesRoundTripInPlace) {
  const std::string table =
      "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid>"
      "<w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
  const std::string source =
      "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:v=\"urn:v\">" + table +
      "<w:p><w:r><w:t>a</w:t></w:r></w:p><v:x/>" + table + "<v:y/>" + table +
      "<w:p/><w:sdt><w:sdtContent><w:p><w:r><w:t>page</w:t></w:r></w:p></w:sdtContent></w:sdt></w:hdr>";
  auto first = read_header_footer_part(source);
  ASSERT_TRUE(first);
  // Three tables and the control make four blocks. The control has content, so it is modelled and
  // not retained.
  ASSERT_EQ(first->blocks.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<CT_Sdt>(first->blocks[3].content));
  auto written = write_header_footer_part(*first, "w:hdr");
  ASSERT_TRUE(written);
  // Order of the root's children: table, p, x, table, y, table, p.
  std::vector<size_t> at;
  // Each search gives the first occurrence. The mark for an empty paragraph can match only the
  // last paragraph, since the others, including those in the cells, have runs.
  for (const char* mark : {"<w:tbl>", "<w:t>a</w:t>", "<v:x/>", "<v:y/>", "<w:p/>"}) at.push_back(written->find(mark));
  for (size_t k : at) ASSERT_NE(k, std::string::npos) << *written;
  EXPECT_LT(at[0], at[1]);
  EXPECT_LT(at[1], at[2]);
  // The tables are identical, so the later ones are found by starting the search at the mark
  // before them. If one were missing, find would return npos, the largest size_t, and the
  // comparison below would fail.
  const size_t second_table = written->find("<w:tbl>", at[2]);
  EXPECT_LT(second_table, at[3]);
  const size_t third_table = written->find("<w:tbl>", at[3]);
  EXPECT_LT(third_table, at[4]);
  auto second = read_header_footer_part(*written);
  ASSERT_TRUE(second);
  // The root gains the writer's own wp declaration; the children read back equal.
  EXPECT_EQ(second->blocks, first->blocks);
  EXPECT_EQ(second->paragraphs, first->paragraphs);
  EXPECT_EQ(second->extra_xml, first->extra_xml);
  EXPECT_EQ(second->extra_xml_positions, first->extra_xml_positions);
}

}  // namespace header_footer_part_writer_test
}  // namespace tavro::oxml

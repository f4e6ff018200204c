// Tests of src/oxml/table/table_borders.cpp.
#include "oxml/table/table_borders.h"

#include <gtest/gtest.h>

#include "table_property_test_util.h"

namespace tavro::oxml {
namespace table_borders_test {

using testing::read_plain;

Result<CT_TblBorders, xml::OxmlError> borders_of(std::string_view xml) { return read_plain(xml, read_table_borders); }

TEST(TableBorders, EdgesAndRetainedChildren) {
  auto b = borders_of(
      "<w:tblBorders><w:start w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"double\"/><w:end w:val=\"dotted\"/>"
      "<w:insideH w:val=\"nil\"/><w:insideV w:val=\"single\" w:themeColor=\"accent1\"/>"
      "<w:top w:val=\"single\"><x:q xmlns:x=\"urn:x\"/></w:top><w:tl2br w:val=\"single\"/>"
      "<x:bottom xmlns:x=\"urn:x\" w:val=\"single\"/></w:tblBorders><w:bottom w:val=\"single\"/>");
  ASSERT_TRUE(b) << b.error().to_string();
  ASSERT_TRUE(b->left);
  EXPECT_EQ(b->left->val, ST_Border::Double);  // the later w:left replaces w:start
  EXPECT_FALSE(b->left_is_start);
  ASSERT_TRUE(b->right);
  EXPECT_EQ(b->right->val, ST_Border::Dotted);
  EXPECT_TRUE(b->right_is_end);
  EXPECT_EQ(b->inside_h->val, ST_Border::None);
  EXPECT_EQ(b->inside_v->extra_attributes, (std::vector<ExtraAttribute>{{"w:themeColor", "accent1", true}}));
  EXPECT_FALSE(b->top);     // written as a start tag: retained
  EXPECT_FALSE(b->bottom);  // foreign prefix, and the one after the end tag is not read
  EXPECT_EQ(b->extra_xml, (std::vector<std::string>{"<w:top w:val=\"single\"><x:q xmlns:x=\"urn:x\"/></w:top>",
                                                    "<w:tl2br w:val=\"single\"/>",
                                                    "<x:bottom xmlns:x=\"urn:x\" w:val=\"single\"/>"}));
}

TEST(TableBorders, Errors) {
  auto sz = borders_of("<w:tcBorders><w:top w:val=\"single\" w:sz=\"-4\"/></w:tcBorders>");
  ASSERT_FALSE(sz);
  EXPECT_EQ(sz.error().kind(), xml::OxmlError::Kind::ParseInt);
  auto attr = borders_of("<w:tcBorders><w:top w:val=\"single\" w:val=\"nil\"/></w:tcBorders>");
  ASSERT_FALSE(attr);
  EXPECT_EQ(attr.error().kind(), xml::OxmlError::Kind::XmlAttr);
  auto open = borders_of("<w:tcBorders><w:top w:val=\"single\"/>");
  ASSERT_TRUE(open);  // end of input ends the set
  EXPECT_TRUE(open->top);
}

}  // namespace table_borders_test
}  // namespace tavro::oxml

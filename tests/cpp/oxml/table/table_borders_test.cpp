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

// `xml` with a different count of newlines after the name of each tag but the first, so
// that no two tags are alike past their names: every edge is read as if it were the only
// one of its kind.
std::string without_repeats(std::string_view xml) {
  std::string out;
  size_t tags = 0;
  for (size_t i = 0; i < xml.size(); ++i) {
    out += xml[i];
    if (xml[i] != '<' || i + 1 >= xml.size() || xml[i + 1] == '/' || xml[i + 1] == '!' || xml[i + 1] == '?') continue;
    size_t end = i + 1;
    while (end < xml.size() && xml[end] != ' ' && xml[end] != '/' && xml[end] != '>') ++end;
    out.append(xml.substr(i + 1, end - i - 1));
    if (tags++ > 0) out.append(tags, '\n');
    i = end - 1;
  }
  return out;
}

// An edge that repeats the last one past its name is copied from it rather than read;
// the set must read as it does where no edge repeats another.
TEST(TableBorders, RepeatedEdgesReadAsEdgesReadAlone) {
  const std::string_view cases[] = {
      "<w:tcBorders><w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
      "<w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
      "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
      "<w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/></w:tcBorders>",
      // The same field twice, and w:start and w:end after w:left and w:right.
      "<w:tcBorders><w:top w:val=\"nil\"/><w:top w:val=\"nil\"/><w:left w:val=\"nil\"/><w:start w:val=\"nil\"/>"
      "<w:end w:val=\"nil\"/><w:right w:val=\"nil\"/><w:insideH w:val=\"nil\"/><w:insideV w:val=\"nil\"/></w:tcBorders>",
      "<w:tcBorders><w:start w:val=\"double\"/><w:left w:val=\"double\"/><w:right w:val=\"x\"/><w:end w:val=\"x\"/>"
      "</w:tcBorders>",
      // Edges without attributes, and one between two alike.
      "<w:tcBorders><w:top/><w:bottom/><w:left w:val=\"single\"/><w:right/></w:tcBorders>",
      // A repeat after an edge that is not the last one read.
      "<w:tcBorders><w:top w:val=\"single\"/><w:left w:val=\"dotted\"/><w:bottom w:val=\"single\"/>"
      "<w:right w:val=\"dotted\"/></w:tcBorders>",
      // A field read again: what it held before is no longer there to copy.
      "<w:tcBorders><w:top w:val=\"single\"/><w:top w:val=\"double\"/><w:bottom w:val=\"single\"/>"
      "<w:left w:val=\"double\"/></w:tcBorders>",
      "<w:tcBorders><w:top w:val=\"single\"/><w:top xmlns:x=\"urn:x\" w:val=\"double\"/><w:bottom w:val=\"single\"/>"
      "<w:left xmlns:x=\"urn:x\" w:val=\"double\"/></w:tcBorders>",
      // Edges that declare a prefix, and one that is not Word's.
      "<w:tcBorders><w:top xmlns:x=\"urn:x\" x:a=\"1\" w:val=\"single\"/>"
      "<w:left xmlns:x=\"urn:x\" x:a=\"1\" w:val=\"single\"/><x:top xmlns:x=\"urn:x\" x:a=\"1\" w:val=\"single\"/>"
      "<w:bottom x:a=\"1\" w:val=\"single\"/></w:tcBorders>",
      "<w:tcBorders><w:top xmlns:w=\"urn:other\" w:val=\"single\"/><w:left xmlns:w=\"urn:other\" w:val=\"single\"/>"
      "<w:bottom w:val=\"single\"/></w:tcBorders>",
      // Children kept whole after an edge alike past the name: a diagonal, an edge with
      // content, and blank ones read as edges.
      "<w:tcBorders><w:top w:val=\"single\" w:themeColor=\"accent1\"/><w:tl2br w:val=\"single\" w:themeColor=\"accent1\"/>"
      "<w:left w:val=\"single\" w:themeColor=\"accent1\"><x:q xmlns:x=\"urn:x\"/></w:left>"
      "<w:right w:val=\"single\" w:themeColor=\"accent1\"> </w:right>"
      "<w:bottom w:val=\"single\" w:themeColor=\"accent1\"></w:bottom>"
      "<w:insideH w:val=\"single\" w:themeColor=\"accent1\"/></w:tcBorders>",
      // Values that need decoding, and whitespace before the end of the tag.
      "<w:tcBorders><w:top w:val=\"sin&#103;le\" w:color=\"a&amp;b\" /><w:left w:val=\"sin&#103;le\" w:color=\"a&amp;b\" />"
      "<w:right w:val='single'/><w:end w:val='single'/></w:tcBorders>",
      // Faults after repeats.
      "<w:tcBorders><w:top w:val=\"single\"/><w:left w:val=\"single\"/><w:bottom w:val=\"single\" w:val=\"nil\"/>"
      "</w:tcBorders>",
      "<w:tcBorders><w:top w:sz=\"4\"/><w:left w:sz=\"4\"/><w:bottom w:sz=\"-4\"/></w:tcBorders>",
      "<w:tcBorders><w:top w:val=\"single\"/><w:left w:val=\"single\"/><w:bottom w:val=\"single\" w:sz=4/>"
      "</w:tcBorders>",
  };
  const auto without_newlines = [](std::string s) {
    std::erase(s, '\n');
    return s;
  };
  for (std::string_view xml : cases) {
    SCOPED_TRACE(xml);
    auto repeated = borders_of(xml);
    auto alone = borders_of(without_repeats(xml));
    ASSERT_EQ(repeated.ok(), alone.ok());
    if (!alone) {
      EXPECT_EQ(repeated.error().kind(), alone.error().kind());
      continue;
    }
    for (std::string& kept : alone->extra_xml) kept = without_newlines(kept);
    EXPECT_EQ(*repeated, *alone);
  }
}

}  // namespace table_borders_test
}  // namespace tavro::oxml

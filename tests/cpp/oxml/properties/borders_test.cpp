// Tests of src/oxml/properties/borders.cpp.
#include "oxml/properties/borders.h"

#include <gtest/gtest.h>

#include "xml/reader.h"

namespace tavro::oxml {
namespace borders_test {

// Reads `xml` (a w:pBdr element) after its start tag with the list {"w"}.
Result<CT_PBdr, xml::OxmlError> borders_of(std::string_view xml) {
  // The first event is the start tag, which has to be consumed before read_paragraph_borders takes
  // over. An error there is converted, so the tests see one error type.
  xml::Reader reader(xml);
  auto ev = reader.next();
  if (!ev) return Err(xml::OxmlError(ev.error()));
  return read_paragraph_borders(reader, {"w"}, {});
}

TEST(Borders, EdgesAndExtras) {
  auto b = borders_of("<w:pBdr><w:start w:val=\"single\"/><w:end w:val=\"double\"/><w:top w:val=\"nil\"/>"
                      "<w:top w:val=\"dotted\"></w:top><w:between w:val=\"apples\" w:themeColor=\"accent1\"/>"
                      "<x:q xmlns:x=\"urn:x\"/></w:pBdr>");
  ASSERT_TRUE(b);
  // The w:start and w:end edges land in the left and right fields.
  EXPECT_EQ(b->left->val, ST_Border::Single);
  EXPECT_EQ(b->right->val, ST_Border::Double);
  EXPECT_EQ(b->top->val, ST_Border::None);  // the start-tag w:top is not read
  // An unknown border name gives None, and the token is kept beside it so that the spelling is not
  // lost.
  EXPECT_EQ(b->between->val, ST_Border::None);
  EXPECT_EQ(b->between->val_token, "apples");
  EXPECT_EQ(b->between->extra_attributes, (std::vector<ExtraAttribute>{{"w:themeColor", "accent1", true}}));
  EXPECT_FALSE(b->bottom);
  EXPECT_EQ(b->extra_xml,
            (std::vector<std::string>{"<w:top w:val=\"dotted\"></w:top>", "<x:q xmlns:x=\"urn:x\"/>"}));
  // The retained w:top keeps the slot of its name, while the foreign child with no border after it
  // goes to End.
  EXPECT_EQ(b->extra_xml_positions, (std::vector<PBdrChildPosition>{{PBdrSlot::Top}, {PBdrSlot::End}}));
  auto empty = borders_of("<w:pBdr></w:pBdr>");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, CT_PBdr{});
  // Reading must stop at the closing tag of w:pBdr, so the w:left behind it stays unread.
  auto prefixed_end = borders_of("<w:pBdr><w:top/></w:pBdr><w:left/>");
  ASSERT_TRUE(prefixed_end);
  EXPECT_FALSE(prefixed_end->left);
}

}  // namespace borders_test
}  // namespace tavro::oxml

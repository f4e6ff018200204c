// Tests of src/oxml/table/cell_margins.cpp.
#include "oxml/table/cell_margins.h"

#include <gtest/gtest.h>

#include "table_property_test_util.h"

namespace tavro::oxml {
namespace cell_margins_test {

using testing::read_plain;

Result<CT_TblCellMar, xml::OxmlError> margins_of(std::string_view xml) { return read_plain(xml, read_cell_margins); }

TEST(CellMargins, EdgesTypesAndRetainedChildren) {
  auto m = margins_of(
      "<w:tblCellMar><w:start w:w=\"108\" w:type=\"dxa\"/><w:end w:w=\"108\" w:type=\"dxa\"/>"
      "<w:bottom w:w=\"0\" w:type=\"nil\"/><w:top w:type=\"dxa\"/><w:left><x:q xmlns:x=\"urn:x\"/></w:left>"
      "<w:foo/></w:tblCellMar>");
  ASSERT_TRUE(m) << m.error().to_string();
  EXPECT_EQ(m->left, Twips{108});
  EXPECT_TRUE(m->left_is_start);
  EXPECT_EQ(m->right, Twips{108});
  EXPECT_TRUE(m->right_is_end);
  EXPECT_EQ(m->bottom, Twips{0});
  EXPECT_FALSE(m->top);
  const auto at = [&](CellMarginEdge e) { return m->edge_attributes[static_cast<size_t>(e)]; };
  EXPECT_EQ(at(CellMarginEdge::Left), (std::vector<ExtraAttribute>{{"w:type", "dxa", true}}));
  EXPECT_EQ(at(CellMarginEdge::Bottom), (std::vector<ExtraAttribute>{{"w:type", "nil", true}}));
  EXPECT_TRUE(at(CellMarginEdge::Top).empty());
  // An edge without w:w, an edge written as a start tag and an unknown child are kept.
  EXPECT_EQ(m->extra_xml, (std::vector<std::string>{"<w:top w:type=\"dxa\"/>",
                                                    "<w:left><x:q xmlns:x=\"urn:x\"/></w:left>", "<w:foo/>"}));
}

TEST(CellMargins, AnEdgeWithoutWidthUndoesAnEarlierOne) {
  auto m = margins_of("<w:tcMar><w:top w:w=\"40\" w:type=\"dxa\"/><w:top/></w:tcMar>");
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->top);
  EXPECT_TRUE(m->edge_attributes[0].empty());
  EXPECT_EQ(m->extra_xml, (std::vector<std::string>{"<w:top/>"}));
  auto bad = margins_of("<w:tcMar><w:top w:w=\"4.5\"/></w:tcMar>");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "invalid value: unsupported table measurement: 4.5");
}

}  // namespace cell_margins_test
}  // namespace tavro::oxml

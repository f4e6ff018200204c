// Tests of src/oxml/table/cell_margins.cpp.
#include "oxml/table/cell_margins.h"

#include <gtest/gtest.h>

#include "oxml/table/detail/recent_edges.h"
#include "table_property_test_util.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace cell_margins_test {

using testing::read_plain;

// Checks how one margin set turns into edge widths, leftover edge attributes and raw XML for
// children that do not fit the model. Single sets go through this helper and are compared with
// expected values written out by hand. The last test drives its own xml::Reader over several sets
// under one root, once with earlier edges held and once without, and takes the run without as the
// reference.
Result<CT_TblCellMar, xml::OxmlError> margins_of(std::string_view xml) { return read_plain(xml, read_cell_margins); }

TEST(CellMargins, EdgesTypesAndRetainedChildren) {
  auto m = margins_of(
      "<w:tblCellMar><w:start w:w=\"108\" w:type=\"dxa\"/><w:end w:w=\"108\" w:type=\"dxa\"/>"
      "<w:bottom w:w=\"0\" w:type=\"nil\"/><w:top w:type=\"dxa\"/><w:left><x:q xmlns:x=\"urn:x\"/></w:left>"
      "<w:foo/></w:tblCellMar>");
  ASSERT_TRUE(m) << m.error().to_string();
  // The width comes from w:start, which shares its field with w:left. The later w:left has
  // content, so it goes to extra_xml whole and leaves the 108 in place.
  EXPECT_EQ(m->left, Twips{108});
  EXPECT_TRUE(m->left_is_start);
  EXPECT_EQ(m->right, Twips{108});
  EXPECT_TRUE(m->right_is_end);
  EXPECT_EQ(m->bottom, Twips{0});
  EXPECT_FALSE(m->top);
  // Edge attributes sit in one array indexed by the enum's value, so reordering CellMarginEdge
  // moves them; the next test reads Top as index 0.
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
  // The w:type left by the first w:top has to go with its width of 40, or it would belong to an
  // edge that is no longer set.
  EXPECT_TRUE(m->edge_attributes[0].empty());
  EXPECT_EQ(m->extra_xml, (std::vector<std::string>{"<w:top/>"}));
  // A width that cannot be read fails the whole set, unlike a missing one, which only sends the
  // edge to extra_xml.
  auto bad = margins_of("<w:tcMar><w:top w:w=\"4.5\"/></w:tcMar>");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "invalid value: unsupported table measurement: 4.5");
}

// Margin edges held from this set and the sets read before are copied as they read
// there: every set must read as it does where nothing is held, faults included.
TEST(CellMargins, EdgesOfEarlierSetsReadAsWithoutThem) {
  const std::string_view cases[] = {
      "<r><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
      "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:end w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>"
      "<w:tcMar><w:start w:w=\"108\" w:type=\"dxa\"/><w:foo w:w=\"0\" w:type=\"dxa\"/>"
      "<x:top xmlns:x=\"urn:x\" w:w=\"0\"/><w:right w:w=\"0\" w:type=\"dxa\"/></w:tcMar></r>",
      // An edge that declares a prefix is not held; one without w:w undoes the edge.
      "<r><w:tcMar><w:top xmlns:x=\"urn:x\" x:a=\"1\" w:w=\"5\"/><w:left w:type=\"dxa\"/></w:tcMar>"
      "<w:tcMar><w:bottom xmlns:x=\"urn:x\" x:a=\"1\" w:w=\"5\"/><w:right w:type=\"dxa\"/>"
      "<w:top w:w=\"5\"/><w:top/></w:tcMar></r>",
      // A fault after edges held.
      "<r><w:tcMar><w:top w:w=\"5\"/></w:tcMar><w:tcMar><w:left w:w=\"5\"/><w:right w:w=\"x\"/></w:tcMar></r>",
  };
  const auto sets_of = [](std::string_view xml) {
    std::vector<Result<CT_TblCellMar, xml::OxmlError>> sets;
    const WordPrefixScope scope{"w"};
    xml::Reader reader(xml);
    // Steps over the root's start tag, which would otherwise be read as the first set.
    if (!reader.next()) return sets;
    for (;;) {
      auto ev = reader.next();
      if (!ev || ev->is_eof()) return sets;
      if (!ev->is_start()) continue;
      // The set's own start tag is already consumed here. The call has to read through the
      // matching end tag, or the edges would come back to this loop as sets of their own.
      sets.push_back(read_cell_margins(reader, scope, {}));
      // The failed set stays as the last entry so that its error can be compared: the third case
      // gives two entries, the second one a fault.
      if (!sets.back()) return sets;
    }
  };
  for (std::string_view xml : cases) {
    SCOPED_TRACE(xml);
    std::vector<Result<CT_TblCellMar, xml::OxmlError>> held;
    {
      // Has to outlive the whole walk, so that edges of the first set are still held when the
      // second is read, and to end before the plain run starts.
      detail::RecentEdgesScope recent;
      held = sets_of(xml);
    }
    std::vector<Result<CT_TblCellMar, xml::OxmlError>> plain;
    {
      detail::RecentEdgesOff off;
      plain = sets_of(xml);
    }
    ASSERT_EQ(held.size(), plain.size());
    for (size_t i = 0; i < held.size(); ++i) {
      ASSERT_EQ(held[i].ok(), plain[i].ok()) << i;
      if (!plain[i]) {
        EXPECT_EQ(held[i].error().to_string(), plain[i].error().to_string());
      } else {
        EXPECT_EQ(*held[i], *plain[i]) << i;
      }
    }
  }
}

}  // namespace cell_margins_test
}  // namespace tavro::oxml

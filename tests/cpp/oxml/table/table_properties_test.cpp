// Tests of src/oxml/table/table_properties.cpp and src/oxml/table/table_property_child.cpp.
#include "oxml/table/table_properties.h"

#include <gtest/gtest.h>

#include "support/model_dump.h"
#include "table_property_test_util.h"

namespace tavro::oxml {
namespace table_properties_test {

using testing::dump_fragments;
using testing::dump_table_properties;
using testing::read_first;
using testing::read_plain;
using testing::word_declaration;
using testing::wrapped;

// Puts the children in a bare w:tblPr with no namespace declaration anywhere, so the fragments
// expected from it show the source bytes with nothing appended. Tests that need declarations from
// an ancestor use wrapped and read_first instead.
Result<CT_TblPr, xml::OxmlError> tbl_pr(std::string_view children) {
  return read_plain("<w:tblPr>" + std::string(children) + "</w:tblPr>", read_table_properties);
}

// A ChildSlot pairs the slot a child is filed under with the running value handed to the next
// child. A known name has a fixed slot and hands on that slot plus one, whatever the running value
// was. A name the classifier does not know takes the running value as its slot and leaves it
// unchanged.
TEST(TablePropertyChild, Classify) {
  struct Case {
    std::string_view name;
    size_t running;
    ChildSlot want;
  };
  // For example w:tblW goes from 0 to slot 6 and hands on 7, so a w:foo after it is filed at 7.
  // x:tblW and the unprefixed tblW stay at 2, because the name counts only under a prefix in the
  // Word scope, which here is w alone.
  const Case cases[] = {
      {"w:tblStyle", 0, {0, 1}},   {"w:tblW", 0, {6, 7}},    {"w:tblPrChange", 3, {17, 18}},
      {"w:foo", 7, {7, 7}},        {"x:tblW", 2, {2, 2}},    {"tblW", 2, {2, 2}},
      {"w:jc", 12, {7, 8}},  // no order check: a slot may go down
  };
  for (const Case& c : cases) EXPECT_EQ(classify_table_property_child(c.name, c.running, {"w"}), c.want) << c.name;
  // An empty prefix in the scope makes unprefixed names Word names, so tblW now gets its slot,
  // where under the scope w it stayed at the running value.
  EXPECT_EQ(classify_table_property_child("tblW", 0, {""}), (ChildSlot{6, 7}));  // default namespace
  // Rows and cells have slot tables of their own: slot 7 is w:jc in a table but w:trHeight in a
  // row. The writer places retained fragments by these numbers, so changing one moves fragments in
  // the output.
  EXPECT_EQ(classify_row_property_child("w:trHeight", 0, {"w"}), (ChildSlot{7, 8}));
  EXPECT_EQ(classify_row_property_child("w:ins", 0, {"w"}), (ChildSlot{12, 13}));
  EXPECT_EQ(classify_cell_property_child("w:textDirection", 1, {"w"}), (ChildSlot{9, 10}));
  EXPECT_EQ(classify_cell_property_child("w:tcPrChange", 1, {"w"}), (ChildSlot{17, 18}));
}

// Each row reads "<w:tblPr>" + children + "</w:tblPr>" and compares the whole record.
TEST(TableProperties, ReadsChildrenIntoTheModel) {
  // In the dumps, retained[n=...] shows a fragment kept whole with its slot, and extra@n[...] the
  // kept attributes of the modelled child at slot n. A trailing (w) marks an attribute under a
  // Word prefix, as in w:rsid=00(w) against w14:x=1. Field order in a dump is fixed, so it does
  // not show the source order.
  const testing::DumpCase cases[] = {
      // Every modelled child.
      {"<w:tblStyle w:val=\"Grid\"/><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:jc w:val=\"center\"/>"
       "<w:tblInd w:w=\"-15\" w:type=\"dxa\"/><w:shd w:val=\"clear\" w:fill=\"EEEEEE\"/>"
       "<w:tblLayout w:type=\"fixed\"/><w:tblLook w:val=\"04A0\" w:firstRow=\"1\"/>"
       "<w:tblBorders><w:top w:val=\"single\"/></w:tblBorders>"
       "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>",
       "style_id=Grid width=5000/pct jc=center borders[top[val=single]]"
       " cell_margin[left=108 left_extra[w:type=dxa(w)]] layout=fixed indent=-15/dxa"
       " shading[val=clear fill=EEEEEE] look[val=04A0 first_row=1]"},
      {"<w:jc w:val=\"center\"/>", "jc=center"},
      // An invalid token clears jc without an error and is kept as written.
      {"<w:jc w:val=\"center\"/><w:jc w:val=\"middle\"/>", "jc_token=middle"},
      {"<w:jc w:val=\"center\"/><w:jc/>", "jc=center"},
      // The table reader wants a Word-prefixed w:val.
      {"<w:jc val=\"center\"/>", "extra_attributes[extra@7[val=center]]"},
      {"<w:jc w:val=\"justify\"/>", "jc=both jc_token=justify"},
      {"<w:tblStyle w:val=\"A\"/><w:tblStyle/>", ""},
      {"<w:tblLayout w:type=\"autofit\"/><w:tblLayout/>", "layout=autofit"},
      {"<w:tblLayout w:type=\"anything\"/>", "layout=anything"},
      {"<w:tblW/>", "width=0/dxa"},
      {"<w:tblW w:w=\"1440.00\"/>", "width=1440/dxa"},
      // Start tags of the empty-element rules are retained at their slot, not modelled.
      {"<w:tblW w:w=\"100\"><x/></w:tblW>", "retained[6=<w:tblW w:w=\"100\"><x/></w:tblW>]"},
      {"<w:tblStyle w:val=\"A\"></w:tblStyle>", "retained[0=<w:tblStyle w:val=\"A\"></w:tblStyle>]"},
      // An empty w:tblBorders or w:tblCellMar is retained.
      {"<w:tblBorders/>", "retained[10=<w:tblBorders/>]"},
      {"<w:tblCellMar/>", "retained[13=<w:tblCellMar/>]"},
      // Unmodelled children: a known name at its slot, another after the last known one.
      {"<w:foo/><w:bidiVisual/><w:tblW w:w=\"1\"/><w:tblCaption w:val=\"c\"/><w:bar/>",
       "width=1/dxa retained[0=<w:foo/> | 3=<w:bidiVisual/> | 15=<w:tblCaption w:val=\"c\"/> | 16=<w:bar/>]"},
      // A known name under a foreign prefix has no slot.
      {"<w:tblW w:w=\"1\"/><x:jc xmlns:x=\"urn:x\" w:val=\"center\"/>",
       "width=1/dxa retained[7=<x:jc xmlns:x=\"urn:x\" w:val=\"center\"/>]"},
      // Comments, text and processing instructions are ignored.
      {"<!-- c --> text <?pi x?><w:jc w:val=\"left\"/>", "jc=left"},
      // Unnamed attributes of modelled children are kept by slot.
      {"<w:tblStyle w:val=\"A\" w14:x=\"1\"/><w:jc w:val=\"left\" w:rsid=\"00\"/>"
       "<w:tblLayout w:type=\"fixed\" w:other=\"2\"/>",
       "style_id=A jc=left layout=fixed extra_attributes[extra@0[w14:x=1] extra@7[w:rsid=00(w)] extra@12[w:other=2(w)]]"},
  };
  testing::expect_dumps(cases, tbl_pr, dump_table_properties);
}

// The last change element that reads becomes the change field. Those it displaces, and those that
// do not read, keep their bytes in revision_xml in source order, so no element is lost and none is
// held twice.
TEST(TableProperties, ChangeElements) {
  const std::string a = "<w:tblPrChange w:id=\"1\" w:author=\"A\"><w:tblPr/></w:tblPrChange>";
  const std::string b = "<w:tblPrChange w:id=\"2\" w:author=\"B\"/>";
  const std::string bad = "<w:tblPrChange w:id=\"3\"/>";  // no author: does not read
  auto two = tbl_pr(a + b);
  ASSERT_TRUE(two);
  ASSERT_TRUE(two->change);
  EXPECT_EQ(two->change->id, 2);
  EXPECT_EQ(two->change->raw_xml, b);
  EXPECT_EQ(two->revision_xml, (std::vector<std::string>{a}));

  // Here a loses its place only when b is read, after bad has gone by, yet a still comes first in
  // the list: the order is that of the source and not that of displacement.
  auto between = tbl_pr(a + bad + b);
  ASSERT_TRUE(between);
  EXPECT_EQ(between->change->id, 2);
  EXPECT_EQ(between->revision_xml, (std::vector<std::string>{a, bad}));

  // An element that does not read never takes the place of one that did. With bad at the end b
  // stays the change, and the list is the source order with b taken out.
  auto last_bad = tbl_pr(a + b + bad);
  ASSERT_TRUE(last_bad);
  EXPECT_EQ(last_bad->change->id, 2);
  EXPECT_EQ(last_bad->revision_xml, (std::vector<std::string>{a, bad}));

  // With four elements the second a wins, so the change has id 1 again, while the first a stays in
  // the list beside bad and b. Equal bytes are not merged.
  auto three = tbl_pr(a + bad + b + a);
  ASSERT_TRUE(three);
  EXPECT_EQ(three->change->id, 1);
  EXPECT_EQ(three->revision_xml, (std::vector<std::string>{a, bad, b}));

  // Under a foreign prefix it is kept whole, unread.
  const std::string foreign = "<x:tblPrChange xmlns:x=\"urn:x\" w:id=\"4\" w:author=\"C\"/>";
  // The fragment lands in revision_xml and not in extra_xml although its prefix is foreign, so
  // here the local name alone picks the list, while reading it as a change needs the Word prefix.
  auto kept = tbl_pr(foreign);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->change);
  EXPECT_EQ(kept->revision_xml, (std::vector<std::string>{foreign}));
  EXPECT_TRUE(kept->extra_xml.empty());
}

TEST(TableProperties, BindingsCompleteRetainedFragments) {
  // The declarations of the container's ancestors reach the fragments through the
  // bindings; a border set's own declarations reach its children.
  const std::string xml = wrapped(
      "tblPr",
      "<w:tblOverlap w:val=\"never\"/>"
      "<w:tblBorders xmlns:v=\"urn:v\" v:a=\"1\"><w:tl2br w:val=\"single\" v:b=\"2\"/></w:tblBorders>");
  auto p = read_first(xml, read_table_properties);
  ASSERT_TRUE(p) << p.error().to_string();
  // The source tag has no declaration of its own. The one in force from the ancestor is appended
  // after its attributes, so that the fragment can be parsed apart from the document.
  EXPECT_EQ(dump_fragments(p->extra_xml), "2=<w:tblOverlap w:val=\"never\"" + word_declaration() + "/>");
  ASSERT_TRUE(p->borders);
  // The declaration comes after the ordinary attribute although the source writes it first, so a
  // comparison of this list must not assume source order.
  EXPECT_EQ(p->borders->attributes,
            (std::vector<ExtraAttribute>{{"v:a", "1", false}, {"xmlns:v", "urn:v", false}}));
  // w:tl2br is not one of the modelled edges and is kept whole. It needs both declarations: Word's
  // from outside the container and urn:v from the border set, which its attribute v:b uses.
  EXPECT_EQ(p->borders->extra_xml,
            (std::vector<std::string>{"<w:tl2br w:val=\"single\" v:b=\"2\"" + word_declaration() +
                                      " xmlns:v=\"urn:v\"/>"}));
}

TEST(TableProperties, Errors) {
  struct Case {
    std::string_view children;
    std::string_view error;
  };
  // A fraction is refused only when it is not zero: 1.5 fails here, while 1440.00 reads as 1440 in
  // the cases above. In the border row the reported error is the number in w:sz, not the unknown
  // style token zigzag.
  const Case cases[] = {
      {"<w:tblW w:w=\"50%%\"/>", "invalid value: invalid ST_Percentage: 50%%"},
      {"<w:tblInd w:w=\"1.5\"/>", "invalid value: unsupported table measurement: 1.5"},
      {"<w:tblBorders><w:top w:val=\"zigzag\" w:sz=\"x\"/></w:tblBorders>",
       "parse int error: invalid digit found in string"},
      {"<w:tblCellMar><w:top w:w=\"x\"/></w:tblCellMar>", "invalid value: invalid table measurement: x"},
      {"<w:tblStyle w:val=\"a\" w:val=\"b\"/>", ""},  // XmlAttr
      {"<w:tblStyle w:val=\"\xff\"/>", ""},           // Utf8
      {"<w:tblOverlap><w:x></w:y></w:tblOverlap>", ""},  // Xml
  };
  for (const Case& c : cases) {
    auto p = tbl_pr(c.children);
    ASSERT_FALSE(p) << c.children;
    // An empty error text means that the row checks only that reading fails. The kinds of those
    // rows are compared after the loop.
    if (!c.error.empty()) {
      EXPECT_EQ(p.error().to_string(), c.error) << c.children;
    }
  }
  EXPECT_EQ(tbl_pr("<w:tblStyle w:val=\"a\" w:val=\"b\"/>").error().kind(), xml::OxmlError::Kind::XmlAttr);
  EXPECT_EQ(tbl_pr("<w:tblStyle w:val=\"\xff\"/>").error().kind(), xml::OxmlError::Kind::Utf8);
  // An unmodelled child is still parsed to its end in order to be captured, so a mismatched tag
  // inside it fails the whole container.
  EXPECT_EQ(tbl_pr("<w:tblOverlap><w:x></w:y></w:tblOverlap>").error().kind(), xml::OxmlError::Kind::Xml);
}

// The reader function expects the start tag to be consumed already, hence the call to next before
// it. It must consume the matching end tag and nothing further, or the caller would lose the
// sibling that follows.
TEST(TableProperties, EndsAtItsEndTagOrEndOfInput) {
  xml::Reader reader("<w:tblPr><w:jc w:val=\"left\"/></w:tblPr><w:tblGrid/>");
  ASSERT_TRUE(reader.next());
  auto p = read_table_properties(reader, {"w"}, {});
  ASSERT_TRUE(p);
  // Getting w:tblGrid here shows that the reader stands directly behind the end tag of the
  // properties.
  auto next = reader.next();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->name, "w:tblGrid");
  auto open = tbl_pr("<w:jc w:val=\"right\"/>");
  ASSERT_TRUE(open);
  // Without an end tag the end of input closes the container: there is no error, and what was read
  // up to then is returned.
  auto unterminated = read_plain("<w:tblPr><w:jc w:val=\"right\"/>", read_table_properties);
  ASSERT_TRUE(unterminated);
  EXPECT_EQ(unterminated->jc, ST_Jc::Right);
}

}  // namespace table_properties_test
}  // namespace tavro::oxml

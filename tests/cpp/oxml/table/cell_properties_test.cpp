// Tests of src/oxml/table/cell_properties.cpp.
#include "oxml/table/cell_properties.h"

#include <gtest/gtest.h>

#include "support/model_dump.h"
#include "table_property_test_util.h"

namespace tavro::oxml {
namespace cell_properties_test {

using testing::dump_cell_properties;
using testing::read_plain;

// Checks how the children of w:tcPr are read into CT_TcPr. This helper wraps a list of children in
// the element, and the tests compare a text dump of the result, so a field set by mistake shows up
// as well as one that is missing. The dump follows the model's order of fields, not the order of
// the input. Reading a single child tag without a reader is tested on its own, and faults are
// compared by their full text.
Result<CT_TcPr, xml::OxmlError> tc_pr(std::string_view children) {
  return read_plain("<w:tcPr>" + std::string(children) + "</w:tcPr>", read_table_cell_properties);
}

TEST(VerticalAlignment, Parse) {
  EXPECT_EQ(parse_vertical_alignment("center"), ST_VerticalJc::Center);
  EXPECT_EQ(parse_vertical_alignment("bottom"), ST_VerticalJc::Bottom);
  // Matching is by exact case, and text that is not recognised falls back to Top instead of
  // failing, the empty text included.
  for (std::string_view t : {"top", "both", "Center", "", "middle"}) EXPECT_EQ(parse_vertical_alignment(t), ST_VerticalJc::Top) << t;
}

TEST(CellProperties, RulesTable) {
  // A missing w:val means something different for each child. A second w:gridSpan leaves the 2 in
  // place and a second w:vAlign leaves bottom, while a second w:cnfStyle clears the value. An
  // empty w:vMerge reads as continue, an empty w:hMerge is set but holds no text, and an empty
  // w:textDirection is retained as XML. A w:tcW without w:type reads as dxa.
  const testing::DumpCase cases[] = {
      {"<w:tcW w:w=\"2880\" w:type=\"dxa\"/><w:gridSpan w:val=\"3\"/><w:shd w:fill=\"FF0000\"/>",
       "width=2880/dxa grid_span=3 shading[val=clear fill=FF0000]"},
      {"<w:gridSpan w:val=\"2\"/><w:gridSpan/>", "grid_span=2"},
      {"<w:vMerge/>", "v_merge=continue"},
      {"<w:vMerge w:val=\"restart\"/>", "v_merge=restart"},
      {"<w:vMerge w:val=\"continue\"/>", "v_merge=continue"},
      {"<w:hMerge/>", "h_merge="},
      {"<w:hMerge w:val=\"restart\"/>", "h_merge=restart"},
      {"<w:vAlign w:val=\"center\"/>", "v_align=center"},
      // "both" reads as Top and is kept as written.
      {"<w:vAlign w:val=\"both\"/>", "v_align=top v_align_token=both"},
      {"<w:vAlign w:val=\"bottom\"/><w:vAlign/>", "v_align=bottom"},
      // Former bug: any w:val read as true.
      {"<w:noWrap w:val=\"0\"/>", "no_wrap=0"},
      {"<w:noWrap w:val=\"off\"/>", "no_wrap=0"},
      {"<w:noWrap w:val=\"false\"/>", "no_wrap=0"},
      {"<w:noWrap w:val=\"true\"/>", "no_wrap=1"},
      {"<w:textDirection w:val=\"btLr\"/>", "text_direction=btLr"},
      {"<w:textDirection/>", "retained[9=<w:textDirection/>]"},
      {"<w:cnfStyle w:val=\"001000000000\"/><w:cnfStyle/>",
       ""},
      // Slots: w:foo after w:tcW (slot 1) gets 2; one before every listed child gets 0.
      {"<w:foo/><w:tcW w:w=\"1\"/><w:bar/><w:vAlign w:val=\"top\"/>",
       "width=1/dxa v_align=top retained[0=<w:foo/> | 2=<w:bar/>]"},
      {"<w:tcFitText/><w:hideMark/><w:headers/><w:cellIns w:id=\"1\"/><w:tcPrChange w:id=\"2\"/>",
       "retained[10=<w:tcFitText/> | 12=<w:hideMark/> | 13=<w:headers/> | 14=<w:cellIns w:id=\"1\"/> | 17=<w:tcPrChange w:id=\"2\"/>]"},
      // An empty w:tcBorders or w:tcMar is retained; a known name under a foreign prefix too.
      {"<w:tcBorders/><w:tcMar/><x:tcW xmlns:x=\"urn:x\" w:w=\"5\"/>",
       "retained[5=<w:tcBorders/> | 8=<w:tcMar/> | 9=<x:tcW xmlns:x=\"urn:x\" w:w=\"5\"/>]"},
      // Start tags: nothing between the tags reads like the empty form; content keeps it whole.
      {"<w:tcW w:w=\"100\" w:type=\"pct\"></w:tcW>",
       "width=100/pct"},
      {"<w:tcW w:w=\"100\"><x:y xmlns:x=\"urn:x\"/></w:tcW><w:vMerge>text</w:vMerge>",
       "retained[1=<w:tcW w:w=\"100\"><x:y xmlns:x=\"urn:x\"/></w:tcW> | 4=<w:vMerge>text</w:vMerge>]"},
  };
  testing::expect_dumps(cases, tc_pr, dump_cell_properties);
}

TEST(CellProperties, SetsAndKeptAttributes) {
  auto p = tc_pr("<w:tcBorders><w:top w:val=\"single\"/><w:tl2br w:val=\"nil\"/></w:tcBorders>"
                 "<w:tcMar><w:start w:w=\"57\" w:type=\"dxa\"/></w:tcMar>"
                 "<w:cnfStyle w:val=\"1\" w:firstRow=\"1\"/><w:noWrap w:val=\"0\"/><w:gridSpan w:val=\"2\" w:x=\"y\"/>");
  ASSERT_TRUE(p) << p.error().to_string();
  // The number after extra@ is the slot of the child that carried the attribute: 0 for w:cnfStyle,
  // 2 for w:gridSpan. The unmodelled w:tl2br is retained inside the borders, not among the cell's
  // own children. An explicit w:noWrap of 0 is dumped, since it is told apart from an absent one.
  EXPECT_EQ(dump_cell_properties(*p),
            "grid_span=2 borders[top[val=single] retained[<w:tl2br w:val=\"nil\"/>]] no_wrap=0"
            " cell_margin[left=57 left_extra[w:type=dxa(w)] left_is_start=1] cnf_style=1"
            " extra_attributes[extra@0[w:firstRow=1(w)] extra@2[w:x=y(w)]]");
}

TEST(CellProperties, ApplyChild) {
  CT_TcPr cell;
  // The tag is passed as the text between the angle brackets, without the closing slash.
  auto taken = apply_cell_property_child("w:gridSpan w:val=\"4\"", cell, {"w"}, {});
  ASSERT_TRUE(taken);
  EXPECT_TRUE(*taken);
  EXPECT_EQ(cell.grid_span, 4u);
  auto other = apply_cell_property_child("w:hideMark", cell, {"w"}, {});
  ASSERT_TRUE(other);
  // The result has three outcomes: a fault, taken, or not taken. False is no fault; it leaves the
  // child to the caller, and RulesTable shows w:hideMark ending up retained.
  EXPECT_FALSE(*other);
  auto borders = apply_cell_property_child("w:tcBorders", cell, {"w"}, {});
  ASSERT_TRUE(borders);
  // w:tcBorders is part of the model, but its edges are child elements, which the text of one tag
  // cannot hold, so it is not taken here either.
  EXPECT_FALSE(*borders);
}

TEST(CellProperties, Errors) {
  struct Case {
    std::string_view children;
    std::string_view error;
  };
  // "+0" shows that a sign is accepted and the zero check runs on the parsed number, not on the
  // text. 4294967296 is 2^32, one more than a 32-bit unsigned count can hold. An unknown w:vMerge
  // value is a fault, where an unknown w:vAlign falls back to top. The last case has an end tag:
  // such a child is still read, and still fails, when nothing stands between its tags.
  const Case cases[] = {
      {"<w:gridSpan w:val=\"0\"/>", "invalid value: w:gridSpan must be positive"},
      {"<w:gridSpan w:val=\"+0\"/>", "invalid value: w:gridSpan must be positive"},
      {"<w:gridSpan w:val=\"x\"/>", "parse int error: invalid digit found in string"},
      {"<w:gridSpan w:val=\"4294967296\"/>", "parse int error: number too large to fit in target type"},
      {"<w:vMerge w:val=\"Restart\"/>", "invalid value: invalid w:vMerge value Restart"},
      {"<w:vMerge w:val=\"\"/>", "invalid value: invalid w:vMerge value "},
      {"<w:tcW w:w=\"1440.5\"/>", "invalid value: unsupported table measurement: 1440.5"},
      {"<w:tcW w:w=\"50.%\"></w:tcW>", "invalid value: invalid ST_Percentage: 50.%"},
  };
  for (const Case& c : cases) {
    auto p = tc_pr(c.children);
    // Stops the test on a success, since there would be no error to ask for below.
    ASSERT_FALSE(p) << c.children;
    EXPECT_EQ(p.error().to_string(), c.error) << c.children;
  }
}

}  // namespace cell_properties_test
}  // namespace tavro::oxml

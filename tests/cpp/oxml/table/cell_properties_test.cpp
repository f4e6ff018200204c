// Tests of src/oxml/table/cell_properties.cpp.
#include "oxml/table/cell_properties.h"

#include <gtest/gtest.h>

#include "table_property_test_util.h"

namespace tavro::oxml {
namespace {

using testing::dump_fragments;
using testing::read_plain;

Result<CT_TcPr, xml::OxmlError> tc_pr(std::string_view children) {
  return read_plain("<w:tcPr>" + std::string(children) + "</w:tcPr>", read_table_cell_properties);
}

std::string dump(const CT_TcPr& p) {
  std::string out;
  out += "w=" + (p.width ? std::to_string(p.width->w) + "/" + p.width->width_type : std::string("-"));
  out += " span=" + (p.grid_span ? std::to_string(*p.grid_span) : std::string("-"));
  out += " h=" + (p.h_merge ? "'" + *p.h_merge + "'" : std::string("-"));
  out += " v=" + std::string(!p.v_merge ? "-" : *p.v_merge == ST_Merge::Restart ? "restart" : "continue");
  out += " va=" + (p.v_align ? std::string(st_vertical_jc_token(*p.v_align)) : std::string("-")) + "/" +
         p.v_align_token.value_or("-");
  out += std::string(" nowrap=") + (p.no_wrap ? (*p.no_wrap ? "1" : "0") : "-");
  out += " dir=" + p.text_direction.value_or("-");
  out += " cnf=" + p.cnf_style.value_or("-");
  out += " shd=" + (p.shading ? p.shading->fill.value_or("?") : std::string("-"));
  out += " extra=[" + dump_fragments(p.extra_xml) + "]";
  return out;
}

TEST(VerticalAlignment, Parse) {
  EXPECT_EQ(parse_vertical_alignment("center"), ST_VerticalJc::Center);
  EXPECT_EQ(parse_vertical_alignment("bottom"), ST_VerticalJc::Bottom);
  for (std::string_view t : {"top", "both", "Center", "", "middle"}) EXPECT_EQ(parse_vertical_alignment(t), ST_VerticalJc::Top) << t;
}

TEST(CellProperties, RulesTable) {
  struct Case {
    std::string_view children;
    std::string_view want;
  };
  const Case cases[] = {
      {"<w:tcW w:w=\"2880\" w:type=\"dxa\"/><w:gridSpan w:val=\"3\"/><w:shd w:fill=\"FF0000\"/>",
       "w=2880/dxa span=3 h=- v=- va=-/- nowrap=- dir=- cnf=- shd=FF0000 extra=[]"},
      {"<w:gridSpan w:val=\"2\"/><w:gridSpan/>", "w=- span=2 h=- v=- va=-/- nowrap=- dir=- cnf=- shd=- extra=[]"},
      {"<w:vMerge/>", "w=- span=- h=- v=continue va=-/- nowrap=- dir=- cnf=- shd=- extra=[]"},
      {"<w:vMerge w:val=\"restart\"/>", "w=- span=- h=- v=restart va=-/- nowrap=- dir=- cnf=- shd=- extra=[]"},
      {"<w:vMerge w:val=\"continue\"/>", "w=- span=- h=- v=continue va=-/- nowrap=- dir=- cnf=- shd=- extra=[]"},
      {"<w:hMerge/>", "w=- span=- h='' v=- va=-/- nowrap=- dir=- cnf=- shd=- extra=[]"},
      {"<w:hMerge w:val=\"restart\"/>", "w=- span=- h='restart' v=- va=-/- nowrap=- dir=- cnf=- shd=- extra=[]"},
      {"<w:vAlign w:val=\"center\"/>", "w=- span=- h=- v=- va=center/- nowrap=- dir=- cnf=- shd=- extra=[]"},
      // "both" reads as Top and is kept as written.
      {"<w:vAlign w:val=\"both\"/>", "w=- span=- h=- v=- va=top/both nowrap=- dir=- cnf=- shd=- extra=[]"},
      {"<w:vAlign w:val=\"bottom\"/><w:vAlign/>", "w=- span=- h=- v=- va=bottom/- nowrap=- dir=- cnf=- shd=- extra=[]"},
      // Former bug: any w:val read as true.
      {"<w:noWrap w:val=\"0\"/>", "w=- span=- h=- v=- va=-/- nowrap=0 dir=- cnf=- shd=- extra=[]"},
      {"<w:noWrap w:val=\"off\"/>", "w=- span=- h=- v=- va=-/- nowrap=0 dir=- cnf=- shd=- extra=[]"},
      {"<w:noWrap w:val=\"false\"/>", "w=- span=- h=- v=- va=-/- nowrap=0 dir=- cnf=- shd=- extra=[]"},
      {"<w:noWrap w:val=\"true\"/>", "w=- span=- h=- v=- va=-/- nowrap=1 dir=- cnf=- shd=- extra=[]"},
      {"<w:textDirection w:val=\"btLr\"/>", "w=- span=- h=- v=- va=-/- nowrap=- dir=btLr cnf=- shd=- extra=[]"},
      {"<w:textDirection/>", "w=- span=- h=- v=- va=-/- nowrap=- dir=- cnf=- shd=- extra=[9=<w:textDirection/>]"},
      {"<w:cnfStyle w:val=\"001000000000\"/><w:cnfStyle/>",
       "w=- span=- h=- v=- va=-/- nowrap=- dir=- cnf=- shd=- extra=[]"},
      // Slots: w:foo after w:tcW (slot 1) gets 2; one before every listed child gets 0.
      {"<w:foo/><w:tcW w:w=\"1\"/><w:bar/><w:vAlign w:val=\"top\"/>",
       "w=1/dxa span=- h=- v=- va=top/- nowrap=- dir=- cnf=- shd=- extra=[0=<w:foo/> | 2=<w:bar/>]"},
      {"<w:tcFitText/><w:hideMark/><w:headers/><w:cellIns w:id=\"1\"/><w:tcPrChange w:id=\"2\"/>",
       "w=- span=- h=- v=- va=-/- nowrap=- dir=- cnf=- shd=- extra=[10=<w:tcFitText/> | 12=<w:hideMark/> | "
       "13=<w:headers/> | 14=<w:cellIns w:id=\"1\"/> | 17=<w:tcPrChange w:id=\"2\"/>]"},
      // An empty w:tcBorders or w:tcMar is retained; a known name under a foreign prefix too.
      {"<w:tcBorders/><w:tcMar/><x:tcW xmlns:x=\"urn:x\" w:w=\"5\"/>",
       "w=- span=- h=- v=- va=-/- nowrap=- dir=- cnf=- shd=- extra=[5=<w:tcBorders/> | 8=<w:tcMar/> | "
       "9=<x:tcW xmlns:x=\"urn:x\" w:w=\"5\"/>]"},
      // Start tags: nothing between the tags reads like the empty form; content keeps it whole.
      {"<w:tcW w:w=\"100\" w:type=\"pct\"></w:tcW>",
       "w=100/pct span=- h=- v=- va=-/- nowrap=- dir=- cnf=- shd=- extra=[]"},
      {"<w:tcW w:w=\"100\"><x:y xmlns:x=\"urn:x\"/></w:tcW><w:vMerge>text</w:vMerge>",
       "w=- span=- h=- v=- va=-/- nowrap=- dir=- cnf=- shd=- extra=[1=<w:tcW w:w=\"100\"><x:y xmlns:x=\"urn:x\"/></w:tcW> | "
       "4=<w:vMerge>text</w:vMerge>]"},
  };
  for (const Case& c : cases) {
    auto p = tc_pr(c.children);
    ASSERT_TRUE(p) << c.children << ": " << p.error().to_string();
    EXPECT_EQ(dump(*p), c.want) << c.children;
  }
}

TEST(CellProperties, SetsAndKeptAttributes) {
  auto p = tc_pr("<w:tcBorders><w:top w:val=\"single\"/><w:tl2br w:val=\"nil\"/></w:tcBorders>"
                 "<w:tcMar><w:start w:w=\"57\" w:type=\"dxa\"/></w:tcMar>"
                 "<w:cnfStyle w:val=\"1\" w:firstRow=\"1\"/><w:noWrap w:val=\"0\"/><w:gridSpan w:val=\"2\" w:x=\"y\"/>");
  ASSERT_TRUE(p) << p.error().to_string();
  EXPECT_EQ(p->borders->top->val, ST_Border::Single);
  EXPECT_EQ(p->borders->extra_xml, (std::vector<std::string>{"<w:tl2br w:val=\"nil\"/>"}));
  EXPECT_EQ(p->cell_margin->left, Twips{57});
  EXPECT_EQ(p->no_wrap, false);
  EXPECT_EQ(p->extra_attributes, (std::vector<ModelledChildAttributes>{{0, {{"w:firstRow", "1", true}}},
                                                                       {2, {{"w:x", "y", true}}}}));
}

TEST(CellProperties, ApplyChild) {
  CT_TcPr cell;
  auto taken = apply_cell_property_child("w:gridSpan w:val=\"4\"", cell, {"w"}, {});
  ASSERT_TRUE(taken);
  EXPECT_TRUE(*taken);
  EXPECT_EQ(cell.grid_span, 4u);
  auto other = apply_cell_property_child("w:hideMark", cell, {"w"}, {});
  ASSERT_TRUE(other);
  EXPECT_FALSE(*other);
  auto borders = apply_cell_property_child("w:tcBorders", cell, {"w"}, {});
  ASSERT_TRUE(borders);
  EXPECT_FALSE(*borders);
}

TEST(CellProperties, Errors) {
  struct Case {
    std::string_view children;
    std::string_view error;
  };
  const Case cases[] = {
      {"<w:gridSpan w:val=\"0\"/>", "invalid value: w:gridSpan must be positive"},
      {"<w:gridSpan w:val=\"+0\"/>", "invalid value: w:gridSpan must be positive"},
      {"<w:gridSpan w:val=\"x\"/>", "parse int error: invalid digit found in string"},
      {"<w:gridSpan w:val=\"4294967296\"/>", "parse int error: number too large to fit in target type"},
      {"<w:vMerge w:val=\"Restart\"/>", "invalid value: invalid w:vMerge value Restart"},
      {"<w:vMerge w:val=\"\"/>", "invalid value: invalid w:vMerge value "},
      {"<w:tcW w:w=\"1440.5\"/>", "invalid value: unsupported table measurement: 1440.5"},
      {"<w:tcW w:w=\"50%\"></w:tcW>", "invalid value: invalid table measurement: 50%"},
  };
  for (const Case& c : cases) {
    auto p = tc_pr(c.children);
    ASSERT_FALSE(p) << c.children;
    EXPECT_EQ(p.error().to_string(), c.error) << c.children;
  }
}

}  // namespace
}  // namespace tavro::oxml

// Tests of src/oxml/table/row_properties.cpp.
#include "oxml/table/row_properties.h"

#include <gtest/gtest.h>

#include "table_property_test_util.h"

namespace tavro::oxml {
namespace {

using testing::dump_fragments;
using testing::read_plain;

Result<CT_TrPr, xml::OxmlError> tr_pr(std::string_view children) {
  return read_plain("<w:trPr>" + std::string(children) + "</w:trPr>", read_row_properties);
}

std::string dump(const CT_TrPr& p) {
  const auto flag = [](const std::optional<bool>& b) { return b ? (*b ? "1" : "0") : "-"; };
  std::string out;
  out += "h=" + (p.height ? std::to_string(p.height->value) : std::string("-"));
  out += " rule=" + p.height_rule.value_or("-");
  out += std::string(" hdr=") + flag(p.header) + " split=" + flag(p.cant_split);
  out += " jc=" + (p.jc ? std::string(st_jc_token(*p.jc)) : std::string("-")) + "/" + p.jc_token.value_or("-");
  out += " gb=" + (p.grid_before ? std::to_string(*p.grid_before) : std::string("-"));
  out += " ga=" + (p.grid_after ? std::to_string(*p.grid_after) : std::string("-"));
  out += " cnf=" + p.cnf_style.value_or("-");
  out += " extra=[" + dump_fragments(p.extra_xml) + "]";
  return out;
}

TEST(RowProperties, RulesTable) {
  struct Case {
    std::string_view children;
    std::string_view want;
  };
  const Case cases[] = {
      {"<w:trHeight w:val=\"360\" w:hRule=\"exact\"/>",
       "h=360 rule=exact hdr=- split=- jc=-/- gb=- ga=- cnf=- extra=[]"},
      {"<w:trHeight w:val=\"360\" w:hRule=\"sometimes\"/>",
       "h=360 rule=sometimes hdr=- split=- jc=-/- gb=- ga=- cnf=- extra=[]"},
      // Local name only, attributes by local name whatever the prefix.
      {"<trHeight val=\"-20\" x:hRule=\"atLeast\"/>", "h=-20 rule=atLeast hdr=- split=- jc=-/- gb=- ga=- cnf=- extra=[]"},
      {"<w:trHeight w:val=\"1\"/><w:trHeight w:hRule=\"auto\"/>",
       "h=1 rule=auto hdr=- split=- jc=-/- gb=- ga=- cnf=- extra=[]"},
      // The flags are on/off values (former bug: any w:val read as true).
      {"<w:tblHeader w:val=\"0\"/><w:cantSplit w:val=\"false\"/>",
       "h=- rule=- hdr=0 split=0 jc=-/- gb=- ga=- cnf=- extra=[]"},
      {"<w:tblHeader w:val=\"off\"/><w:cantSplit/>", "h=- rule=- hdr=0 split=1 jc=-/- gb=- ga=- cnf=- extra=[]"},
      {"<w:tblHeader w:val=\"on\"/><w:cantSplit w:val=\"1\"/>",
       "h=- rule=- hdr=1 split=1 jc=-/- gb=- ga=- cnf=- extra=[]"},
      {"<w:jc val=\"center\"/>", "h=- rule=- hdr=- split=- jc=center/- gb=- ga=- cnf=- extra=[]"},
      {"<w:jc w:val=\"center\"/><w:jc w:val=\"middle\"/>", "h=- rule=- hdr=- split=- jc=-/middle gb=- ga=- cnf=- extra=[]"},
      {"<w:jc w:val=\"center\"/><w:jc/>", "h=- rule=- hdr=- split=- jc=center/- gb=- ga=- cnf=- extra=[]"},
      {"<w:gridBefore w:val=\"2\"/><w:gridAfter w:val=\"+3\"/>",
       "h=- rule=- hdr=- split=- jc=-/- gb=2 ga=3 cnf=- extra=[]"},
      {"<w:gridBefore w:val=\"2\"/><w:gridBefore/>", "h=- rule=- hdr=- split=- jc=-/- gb=- ga=- cnf=- extra=[]"},
      {"<w:cnfStyle w:val=\"100000000000\"/>", "h=- rule=- hdr=- split=- jc=-/- gb=- ga=- cnf=100000000000 extra=[]"},
      {"<w:cnfStyle w:val=\"1\"/><w:cnfStyle/>", "h=- rule=- hdr=- split=- jc=-/- gb=- ga=- cnf=- extra=[]"},
      // Start tags are retained at their slot.
      {"<w:trHeight w:val=\"360\"></w:trHeight><w:cantSplit></w:cantSplit>",
       "h=- rule=- hdr=- split=- jc=-/- gb=- ga=- cnf=- extra=[7=<w:trHeight w:val=\"360\"></w:trHeight> | "
       "6=<w:cantSplit></w:cantSplit>]"},
      {"<w:wBefore w:w=\"15\" w:type=\"dxa\"/><w:foo/><w:hidden/><w:trPrChange w:id=\"1\" w:author=\"A\"/>",
       "h=- rule=- hdr=- split=- jc=-/- gb=- ga=- cnf=- extra=[4=<w:wBefore w:w=\"15\" w:type=\"dxa\"/> | 5=<w:foo/> | "
       "11=<w:hidden/> | 14=<w:trPrChange w:id=\"1\" w:author=\"A\"/>]"},
      // gridBefore is Word-prefixed only.
      {"<x:gridBefore w:val=\"2\"/>", "h=- rule=- hdr=- split=- jc=-/- gb=- ga=- cnf=- extra=[0=<x:gridBefore w:val=\"2\"/>]"},
  };
  for (const Case& c : cases) {
    auto p = tr_pr(c.children);
    ASSERT_TRUE(p) << c.children << ": " << p.error().to_string();
    EXPECT_EQ(dump(*p), c.want) << c.children;
  }
}

TEST(RowProperties, KeepsWhatModelledChildrenCarryBeyondTheModel) {
  auto p = tr_pr("<w:tblHeader w:val=\"0\"/><w:cnfStyle w:val=\"1\" w:firstRow=\"1\"/>"
                 "<w:trHeight w:val=\"5\" w:hRule=\"exact\" w14:q=\"z\"/><w:jc val=\"left\" w:val=\"right\"/>");
  ASSERT_TRUE(p) << p.error().to_string();
  EXPECT_EQ(p->jc, ST_Jc::Left);
  EXPECT_EQ(p->header, false);
  EXPECT_EQ(p->extra_attributes,
            (std::vector<ModelledChildAttributes>{{0, {{"w:firstRow", "1", true}}},
                                                  {7, {{"w14:q", "z", false}}},
                                                  {10, {{"w:val", "right", true}}}}));
}

TEST(RowProperties, RevisionMarks) {
  const std::string ins = "<w:ins w:id=\"1\" w:author=\"A\" w:date=\"2020-01-01T00:00:00Z\"/>";
  const std::string del = "<w:del w:id=\"2\" w:author=\"B\"></w:del>";
  const std::string anonymous = "<w:ins w:id=\"3\"/>";
  auto p = tr_pr("<w:cantSplit/>" + ins + anonymous + del);
  ASSERT_TRUE(p) << p.error().to_string();
  ASSERT_EQ(p->revision_markers.size(), 2u);
  EXPECT_EQ(p->revision_markers[0].kind, RevisionKind::Insertion);
  EXPECT_EQ(p->revision_markers[0].raw_xml, ins);
  EXPECT_EQ(p->revision_markers[1].kind, RevisionKind::Deletion);
  EXPECT_EQ(p->revision_xml, (std::vector<std::string>{anonymous}));
  EXPECT_EQ(p->revision_xml_positions, (std::vector<size_t>{12}));
  EXPECT_TRUE(p->extra_xml.empty());
}

TEST(RowProperties, Errors) {
  struct Case {
    std::string_view children;
    std::string_view error;
  };
  const Case cases[] = {
      {"<w:trHeight w:val=\"360.0\"/>", "parse int error: invalid digit found in string"},
      {"<w:trHeight w:val=\"\"/>", "parse int error: cannot parse integer from empty string"},
      {"<w:trHeight w:val=\"99999999999\"/>", "parse int error: number too large to fit in target type"},
      {"<w:gridBefore w:val=\"-1\"/>", "parse int error: invalid digit found in string"},
      {"<w:gridAfter w:val=\"4294967296\"/>", "parse int error: number too large to fit in target type"},
  };
  for (const Case& c : cases) {
    auto p = tr_pr(c.children);
    ASSERT_FALSE(p) << c.children;
    EXPECT_EQ(p.error().to_string(), c.error) << c.children;
  }
  EXPECT_EQ(tr_pr("<w:trHeight w:hRule=\"\xfe\"/>").error().kind(), xml::OxmlError::Kind::Utf8);
  EXPECT_EQ(tr_pr("<w:trHeight w:val=\"1\" w:val=\"2\"/>").error().kind(), xml::OxmlError::Kind::XmlAttr);
}

}  // namespace
}  // namespace tavro::oxml

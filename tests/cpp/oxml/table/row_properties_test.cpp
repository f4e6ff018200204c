// Tests of src/oxml/table/row_properties.cpp.
#include "oxml/table/row_properties.h"

#include <gtest/gtest.h>

#include "support/model_dump.h"
#include "table_property_test_util.h"

namespace tavro::oxml {
namespace row_properties_test {

using testing::dump_row_properties;
using testing::read_plain;

// Checks how the children of w:trPr are read into CT_TrPr, with this helper wrapping the children
// in the element and a text dump showing the result. Rows follow rules of their own: some children
// match by local name alone, and a modelled child written with an end tag is retained as XML even
// when it is empty. Revision marks are tested apart, because they fill a list of parsed marks and
// a separate list of raw XML.
Result<CT_TrPr, xml::OxmlError> tr_pr(std::string_view children) {
  return read_plain("<w:trPr>" + std::string(children) + "</w:trPr>", read_row_properties);
}

TEST(RowProperties, RulesTable) {
  // Repeated children show what a later one changes. A second w:trHeight without w:val keeps the
  // height of 1 and adds its rule, and an empty w:jc keeps center, but an empty w:gridBefore or
  // w:cnfStyle clears the value. An unknown w:jc replaces center with its token, so no jc is
  // dumped. Retained children keep the order of the input, which is why slot 7 stands before slot
  // 6.
  const testing::DumpCase cases[] = {
      {"<w:trHeight w:val=\"360\" w:hRule=\"exact\"/>",
       "height=360 height_rule=exact"},
      {"<w:trHeight w:val=\"360\" w:hRule=\"sometimes\"/>",
       "height=360 height_rule=sometimes"},
      // Local name only, attributes by local name whatever the prefix.
      {"<trHeight val=\"-20\" x:hRule=\"atLeast\"/>", "height=-20 height_rule=atLeast"},
      {"<w:trHeight w:val=\"1\"/><w:trHeight w:hRule=\"auto\"/>",
       "height=1 height_rule=auto"},
      // The flags are on/off values (former bug: any w:val read as true).
      {"<w:tblHeader w:val=\"0\"/><w:cantSplit w:val=\"false\"/>", "header=0 cant_split=0"},
      {"<w:tblHeader w:val=\"off\"/><w:cantSplit/>", "header=0 cant_split=1"},
      {"<w:tblHeader w:val=\"on\"/><w:cantSplit w:val=\"1\"/>", "header=1 cant_split=1"},
      {"<w:jc val=\"center\"/>", "jc=center"},
      {"<w:jc w:val=\"center\"/><w:jc w:val=\"middle\"/>", "jc_token=middle"},
      {"<w:jc w:val=\"center\"/><w:jc/>", "jc=center"},
      {"<w:gridBefore w:val=\"2\"/><w:gridAfter w:val=\"+3\"/>",
       "grid_before=2 grid_after=3"},
      {"<w:gridBefore w:val=\"2\"/><w:gridBefore/>", ""},
      {"<w:cnfStyle w:val=\"100000000000\"/>", "cnf_style=100000000000"},
      {"<w:cnfStyle w:val=\"1\"/><w:cnfStyle/>", ""},
      // Start tags are retained at their slot.
      {"<w:trHeight w:val=\"360\"></w:trHeight><w:cantSplit></w:cantSplit>",
       "retained[7=<w:trHeight w:val=\"360\"></w:trHeight> | 6=<w:cantSplit></w:cantSplit>]"},
      {"<w:wBefore w:w=\"15\" w:type=\"dxa\"/><w:foo/><w:hidden/><w:trPrChange w:id=\"1\" w:author=\"A\"/>",
       "retained[4=<w:wBefore w:w=\"15\" w:type=\"dxa\"/> | 5=<w:foo/> | 11=<w:hidden/> | 14=<w:trPrChange w:id=\"1\" w:author=\"A\"/>]"},
      // gridBefore is Word-prefixed only.
      {"<x:gridBefore w:val=\"2\"/>", "retained[0=<x:gridBefore w:val=\"2\"/>]"},
  };
  testing::expect_dumps(cases, tr_pr, dump_row_properties);
}

TEST(RowProperties, KeepsWhatModelledChildrenCarryBeyondTheModel) {
  auto p = tr_pr("<w:tblHeader w:val=\"0\"/><w:cnfStyle w:val=\"1\" w:firstRow=\"1\"/>"
                 "<w:trHeight w:val=\"5\" w:hRule=\"exact\" w14:q=\"z\"/><w:jc val=\"left\" w:val=\"right\"/>");
  ASSERT_TRUE(p) << p.error().to_string();
  // The first attribute with the local name val wins whatever its prefix, so w:jc reads as left
  // and the w:val after it is kept as an extra. Each extra is listed under its child's slot: 0 for
  // w:cnfStyle, 7 for w:trHeight, 10 for w:jc. Only names with the Word prefix are marked (w), so
  // w14:q is not.
  EXPECT_EQ(dump_row_properties(*p),
            "height=5 height_rule=exact header=0 jc=left cnf_style=1 extra_attributes["
            "extra@0[w:firstRow=1(w)] extra@7[w14:q=z] extra@10[w:val=right(w)]]");
}

TEST(RowProperties, RevisionMarks) {
  const std::string ins = "<w:ins w:id=\"1\" w:author=\"A\" w:date=\"2020-01-01T00:00:00Z\"/>";
  // Has no date and is written with an end tag, and still becomes a mark, unlike w:trHeight or
  // w:cantSplit in that form.
  const std::string del = "<w:del w:id=\"2\" w:author=\"B\"></w:del>";
  // Has no author, so it is kept as XML in slot 12 instead of becoming a mark.
  const std::string anonymous = "<w:ins w:id=\"3\"/>";
  auto p = tr_pr("<w:cantSplit/>" + ins + anonymous + del);
  ASSERT_TRUE(p) << p.error().to_string();
  EXPECT_EQ(dump_row_properties(*p),
            "cant_split=1 revision_markers[ins#1 by A at 2020-01-01T00:00:00Z | del#2 by B]"
            " revision_xml[12=<w:ins w:id=\"3\"/>]");
  ASSERT_EQ(p->revision_markers.size(), 2u);
  // The mark keeps its source text next to the parsed fields, byte for byte.
  EXPECT_EQ(p->revision_markers[0].raw_xml, ins);
}

TEST(RowProperties, Errors) {
  struct Case {
    std::string_view children;
    std::string_view error;
  };
  // Heights are signed, as the -20 in RulesTable shows, but the grid counts are not, so the minus
  // sign in -1 is already an invalid digit. 4294967296 is 2^32, one past the largest 32-bit
  // unsigned count.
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
  // The byte 0xFE occurs in no UTF-8 sequence. The rule itself may be any text, as "sometimes"
  // shows above, so only the decoding can fail here.
  EXPECT_EQ(tr_pr("<w:trHeight w:hRule=\"\xfe\"/>").error().kind(), xml::OxmlError::Kind::Utf8);
  // The same full name twice is a fault, whereas val next to w:val, as in the w:jc above, counts
  // as two attributes.
  EXPECT_EQ(tr_pr("<w:trHeight w:val=\"1\" w:val=\"2\"/>").error().kind(), xml::OxmlError::Kind::XmlAttr);
}

}  // namespace row_properties_test
}  // namespace tavro::oxml

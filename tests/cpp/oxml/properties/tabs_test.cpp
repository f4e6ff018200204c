// Tests of src/oxml/properties/tabs.cpp.
#include "oxml/properties/tabs.h"

#include <gtest/gtest.h>

#include "xml/reader.h"

namespace tavro::oxml {
namespace tabs_test {

// Reads `xml` (a w:tabs element) after its start tag with the list {"w"}.
Result<CT_Tabs, xml::OxmlError> tabs_of(std::string_view xml) {
  xml::Reader reader(xml);
  auto ev = reader.next();
  // A failure on the start tag is turned into the error type that read_tab_list returns, so
  // callers check one result.
  if (!ev) return Err(xml::OxmlError(ev.error()));
  return read_tab_list(reader, {"w"}, {});
}

// An unknown alignment falls back to Left and an unknown leader to none, but the source word stays
// in the token field beside it. source_occurrence numbers the stops from zero in reading order.
TEST(Tabs, StopsAndTokens) {
  auto t = tabs_of("<w:tabs><w:tab w:val=\"decimal\" w:pos=\"-720\" w:leader=\"dot\"/>"
                   "<w:tab w:val=\"fancy\" w:pos=\"1\" w:leader=\"wavy\"/><w:tab w:val=\"end\" w:pos=\"+2\"/></w:tabs>");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->tabs.size(), 3u);
  EXPECT_EQ(t->tabs[0].val, ST_TabJc::Decimal);
  EXPECT_EQ(t->tabs[0].pos, Twips{-720});
  EXPECT_EQ(t->tabs[0].leader, ST_TabLeader::Dot);
  EXPECT_EQ(t->tabs[1].val, ST_TabJc::Left);
  EXPECT_EQ(t->tabs[1].val_token, "fancy");
  EXPECT_EQ(t->tabs[1].leader, std::nullopt);
  EXPECT_EQ(t->tabs[1].leader_token, "wavy");
  EXPECT_EQ(t->tabs[2].val, ST_TabJc::Right);
  EXPECT_EQ(t->tabs[2].val_token, "end");  // kept: "end" is not "right" in a right-to-left paragraph
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(t->tabs[i].source_occurrence, i);
  // A position that is no whole number fails the entire list; the stop is not skipped.
  auto bad = tabs_of("<w:tabs><w:tab w:pos=\"1.5\"/></w:tabs>");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), xml::OxmlError::Kind::ParseInt);
}

TEST(Tabs, ContentOutsideTheModelIsKept) {
  auto t = tabs_of("<w:tabs><x:a xmlns:x=\"urn:x\"><w:tab w:pos=\"5\"/></x:a><w:tab w:pos=\"1\"/>"
                   "<w:tab w:pos=\"2\"><x:b xmlns:x=\"urn:x\"/></w:tab><w:foo/></w:tabs>");
  ASSERT_TRUE(t) << t.error().to_string();
  ASSERT_EQ(t->tabs.size(), 2u);  // the nested w:tab is not read
  EXPECT_EQ(t->tabs[0].pos, Twips{1});
  // A stop with a child element keeps its full source text, since its modelled fields have no
  // place for the child.
  EXPECT_EQ(t->tabs[1].raw_xml, "<w:tab w:pos=\"2\"><x:b xmlns:x=\"urn:x\"/></w:tab>");
  EXPECT_EQ(t->extra_xml, (std::vector<std::string>{
                              "<x:a xmlns:x=\"urn:x\"><w:tab w:pos=\"5\"/></x:a>", "<w:foo/>"}));
  // Each position is the number of modelled stops read before the fragment: x:a comes before the
  // first stop, giving 0, and w:foo after two, giving 2.
  EXPECT_EQ(t->extra_xml_positions, (std::vector<TabsChildPosition>{{0}, {2}}));
}

TEST(Tabs, DepthLimit) {
  // Builds n nested elements followed by one ordinary stop, which shows that reading goes on after
  // the deep fragment.
  const auto nested = [](size_t n) {
    std::string xml = "<w:tabs>";
    for (size_t i = 0; i < n; ++i) xml += "<a>";
    for (size_t i = 0; i < n; ++i) xml += "</a>";
    return xml + "<w:tab w:pos=\"3\"/></w:tabs>";
  };
  const std::string ok = nested(63);
  auto t = tabs_of(ok);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->tabs.size(), 1u);
  EXPECT_EQ(t->extra_xml.size(), 1u);
  // One level more than the accepted 63 is refused. This fits a limit of 64 that counts w:tabs
  // itself: 63 + 1 passes, 64 + 1 does not.
  const std::string deep = nested(64);
  auto d = tabs_of(deep);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().to_string(), "invalid value: tab XML depth exceeds 64");
}

}  // namespace tabs_test
}  // namespace tavro::oxml

// Tests of src/oxml/tabs.cpp and src/oxml/borders.cpp.
#include "oxml/tabs.h"

#include <gtest/gtest.h>

#include "oxml/borders.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

// Reads `xml` (a w:tabs or w:pBdr element) after its start tag with the list {"w"}.
Result<CT_Tabs, xml::OxmlError> tabs_of(std::string_view xml) {
  xml::Reader reader(xml);
  // The list readers begin at the first child, so the start tag must be consumed first.
  auto ev = reader.next();
  // A reader error is wrapped so that both ways to fail give the caller the same error type.
  if (!ev) return Err(xml::OxmlError(ev.error()));
  return read_tab_list(reader, {"w"}, {});
}

Result<CT_PBdr, xml::OxmlError> borders_of(std::string_view xml) {
  xml::Reader reader(xml);
  auto ev = reader.next();
  if (!ev) return Err(xml::OxmlError(ev.error()));
  return read_paragraph_borders(reader, {"w"}, {});
}

TEST(Tabs, StopsAndTokens) {
  // Unknown words do not fail the list. An unknown alignment reads as Left and an unknown leader
  // as none, and the original word is kept beside each.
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
  // The value "end" is read as Right, and the plus sign in its position is accepted.
  EXPECT_EQ(t->tabs[2].val, ST_TabJc::Right);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(t->tabs[i].source_occurrence, i);
  // A position that is not a whole number fails the whole list; the stop is not dropped or
  // rounded.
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
  // This stop has a child element that the model has no field for, so its full source text is kept
  // with it.
  EXPECT_EQ(t->tabs[1].raw_xml, "<w:tab w:pos=\"2\"><x:b xmlns:x=\"urn:x\"/></w:tab>");
  EXPECT_EQ(t->extra_xml, (std::vector<std::string>{
                              "<x:a xmlns:x=\"urn:x\"><w:tab w:pos=\"5\"/></x:a>", "<w:foo/>"}));
  // A position is the number of stops read before the fragment: x:a comes before them all, so 0,
  // and w:foo follows two, so 2.
  EXPECT_EQ(t->extra_xml_positions, (std::vector<TabsChildPosition>{{0}, {2}}));
}

TEST(Tabs, DepthLimit) {
  const auto nested = [](size_t n) {
    std::string xml = "<w:tabs>";
    for (size_t i = 0; i < n; ++i) xml += "<a>";
    for (size_t i = 0; i < n; ++i) xml += "</a>";
    return xml + "<w:tab w:pos=\"3\"/></w:tabs>";
  };
  // 63 nested elements pass and 64 fail, which fits a limit of 64 that also counts w:tabs itself.
  // The stop after the nest shows that reading goes on correctly once the nest is closed.
  const std::string ok = nested(63);
  auto t = tabs_of(ok);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->tabs.size(), 1u);
  EXPECT_EQ(t->extra_xml.size(), 1u);
  const std::string deep = nested(64);
  auto d = tabs_of(deep);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().to_string(), "invalid value: tab XML depth exceeds 64");
}

TEST(Borders, EdgesAndExtras) {
  auto b = borders_of("<w:pBdr><w:start w:val=\"single\"/><w:end w:val=\"double\"/><w:top w:val=\"nil\"/>"
                      "<w:top w:val=\"dotted\"></w:top><w:between w:val=\"apples\" w:themeColor=\"accent1\"/>"
                      "<x:q xmlns:x=\"urn:x\"/></w:pBdr>");
  ASSERT_TRUE(b);
  // w:start fills the left edge and w:end the right one.
  EXPECT_EQ(b->left->val, ST_Border::Single);
  EXPECT_EQ(b->right->val, ST_Border::Double);
  EXPECT_EQ(b->top->val, ST_Border::None);  // the start-tag w:top is not read
  // A border style outside the enum reads as None with its word kept, so None alone does not mean
  // that the source said "nil".
  EXPECT_EQ(b->between->val, ST_Border::None);
  EXPECT_EQ(b->between->val_token, "apples");
  EXPECT_EQ(b->between->extra_attributes, (std::vector<ExtraAttribute>{{"w:themeColor", "accent1", true}}));
  EXPECT_FALSE(b->bottom);
  EXPECT_EQ(b->extra_xml,
            (std::vector<std::string>{"<w:top w:val=\"dotted\"></w:top>", "<x:q xmlns:x=\"urn:x\"/>"}));
  // The second w:top is filed under the Top slot, and the foreign element that follows w:between
  // under End.
  EXPECT_EQ(b->extra_xml_positions, (std::vector<PBdrChildPosition>{{PBdrSlot::Top}, {PBdrSlot::End}}));
  auto empty = borders_of("<w:pBdr></w:pBdr>");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, CT_PBdr{});
  // Reading must stop at the end tag of w:pBdr, so the w:left after it is not taken as an edge.
  auto prefixed_end = borders_of("<w:pBdr><w:top/></w:pBdr><w:left/>");
  ASSERT_TRUE(prefixed_end);
  EXPECT_FALSE(prefixed_end->left);
}

}  // namespace
}  // namespace tavro::oxml

// Tests of src/oxml/properties/numbering_reference.cpp, through the paragraph properties reader.
#include "oxml/properties/numbering_reference.h"

#include <gtest/gtest.h>

#include "oxml/properties/paragraph_properties.h"
#include "property_test_util.h"

namespace tavro::oxml {
namespace numbering_reference_test {

using testing::ppr_of;

TEST(NumberingReference, LevelAndInstance) {
  auto p = ppr_of("<w:numPr><w:ilvl w:val=\"2\"/><w:numId w:val=\"5\"/></w:numPr>");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->num_ilvl, 2u);
  EXPECT_EQ(p->num_id, 5u);
  // Beside the number, the element's own text is kept with the value read from it.
  ASSERT_TRUE(p->num_ilvl_raw);
  EXPECT_EQ(p->num_ilvl_raw->xml, "<w:ilvl w:val=\"2\"/>");
  EXPECT_EQ(p->num_ilvl_raw->value, 2u);
  ASSERT_TRUE(p->num_id_raw);
  EXPECT_EQ(p->num_id_raw->value, 5u);
  EXPECT_TRUE(p->num_pr_extra_xml.empty());
}

// A bad level does not fail the paragraph: the typed value stays empty while the raw element is
// kept without a value. The last input, 4294967296, is 2 to the power of 32, one more than 32
// unsigned bits can hold.
TEST(NumberingReference, InvalidLevels) {
  for (std::string_view val : {"-1", "abc", "", "4294967296"}) {
    auto p = ppr_of("<w:numPr><w:ilvl w:val=\"" + std::string(val) + "\"/></w:numPr>");
    ASSERT_TRUE(p) << val;
    EXPECT_EQ(p->num_ilvl, std::nullopt) << val;
    ASSERT_TRUE(p->num_ilvl_raw) << val;
    EXPECT_EQ(p->num_ilvl_raw->value, std::nullopt) << val;
  }
  // A leading plus sign is accepted, unlike the minus sign above.
  auto plus = ppr_of("<w:numPr><w:ilvl w:val=\"+3\"/></w:numPr>");
  ASSERT_TRUE(plus);
  EXPECT_EQ(plus->num_ilvl, 3u);
  // Two val attributes under two prefixes bound to Word: no value.
  auto two = ppr_of("<w:numPr><w:ilvl w:val=\"1\" v:val=\"2\" xmlns:v=\"" + std::string(testing::kW) +
                    "\"/></w:numPr>");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->num_ilvl, std::nullopt);
}

// The index counts the child nodes of w:numPr from 0: x:a 0, first w:ilvl 1, x:b 2, second w:ilvl
// 3, w:numId 4, w:numberingChange 5. The anchor names the modelled neighbour a fragment follows.
TEST(NumberingReference, AnchorsOfExtraChildren) {
  auto p = ppr_of(
      "<w:numPr><x:a xmlns:x=\"urn:x\"/><w:ilvl w:val=\"0\"/><x:b xmlns:x=\"urn:x\"/>"
      "<w:ilvl w:val=\"1\"/><w:numId w:val=\"3\"/><w:numberingChange w:id=\"1\"/></w:numPr>");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->num_ilvl, 1u);
  // Four fragments come from three unmodelled children and the first w:ilvl, which the second one
  // displaces.
  ASSERT_EQ(p->num_pr_extra_xml.size(), 4u);
  EXPECT_EQ(p->num_pr_extra_xml[0], (NumberingExtraFragment{NumberingAnchor::Start, 0, "<x:a xmlns:x=\"urn:x\"/>"}));
  EXPECT_EQ(p->num_pr_extra_xml[1],
            (NumberingExtraFragment{NumberingAnchor::AfterIlvl, 2, "<x:b xmlns:x=\"urn:x\"/>"}));
  // The displaced first w:ilvl goes with anchor 0 and the second one's index.
  EXPECT_EQ(p->num_pr_extra_xml[2], (NumberingExtraFragment{NumberingAnchor::Start, 3, "<w:ilvl w:val=\"0\"/>"}));
  EXPECT_EQ(p->num_pr_extra_xml[3].anchor, NumberingAnchor::AtNumberingChange);
  EXPECT_EQ(p->num_pr_extra_xml[3].index, 5u);
}

// Text and comments are not retained but still count: the space is 0, the comment 1, and so x:a
// gets 2.
TEST(NumberingReference, TextAdvancesTheIndex) {
  auto p = ppr_of("<w:numPr> <!-- c --><x:a xmlns:x=\"urn:x\"/></w:numPr>");
  ASSERT_TRUE(p);
  ASSERT_EQ(p->num_pr_extra_xml.size(), 1u);
  EXPECT_EQ(p->num_pr_extra_xml[0].index, 2u);
}

TEST(NumberingReference, InsertionRevisions) {
  constexpr std::string_view ins1 = "<w:ins w:id=\"1\" w:author=\"A\"/>";
  constexpr std::string_view ins2 = "<w:ins w:id=\"2\" w:author=\"B\"/>";
  // The later w:ins becomes the typed revision and the earlier one is pushed out to the raw list
  // as written. With w:numId at 0 they stand at 1 and 2. The position of the second is AfterIns
  // because another w:ins precedes it.
  auto p = ppr_of("<w:numPr><w:numId w:val=\"1\"/>" + std::string(ins1) + std::string(ins2) + "</w:numPr>");
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->numbering_revision);
  EXPECT_EQ(p->numbering_revision->id, 2);
  EXPECT_EQ(p->numbering_revision_position, (NumberingPosition{NumberingAnchor::AfterIns, 2}));
  EXPECT_EQ(p->numbering_revision_xml, (std::vector<std::string>{std::string(ins1)}));
  EXPECT_EQ(p->numbering_revision_xml_positions,
            (std::vector<NumberingPosition>{{NumberingAnchor::AtNumberingChange, 1}}));
  // An id that is no number leaves the typed revision empty, and the element is kept as raw text
  // instead of failing the read.
  auto unreadable = ppr_of("<w:numPr><w:ins w:id=\"x\" w:author=\"A\"/></w:numPr>");
  ASSERT_TRUE(unreadable);
  EXPECT_FALSE(unreadable->numbering_revision);
  EXPECT_EQ(unreadable->numbering_revision_xml.size(), 1u);
}

TEST(NumberingReference, AttributesAndDeclarations) {
  // The fragment parser is called directly because the test needs a declaration on w:pPr itself.
  auto p = parse_paragraph_properties_fragment(
      "<w:pPr xmlns:q=\"urn:q\"><w:numPr xmlns:w=\"" + std::string(testing::kW) +
          "\" q:a=\"1&amp;\"><w:ilvl w:val=\"1\"/></w:numPr></w:pPr>",
      {"w"});
  ASSERT_TRUE(p) << p.error().to_string();
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The value stays escaped as in the source. The xmlns:q declared on w:pPr is added because q:a
  // depends on it, while the repeated Word declaration is left out.
  EXPECT_EQ(p->num_pr_extra_attributes, (Pairs{{"q:a", "1&amp;"}, {"xmlns:q", "urn:q"}}));
}

// A second w:numPr in empty form does not reset the level read from the first; it only supplies
// its attributes.
TEST(NumberingReference, EmptyElementChangesOnlyAttributes) {
  auto p = ppr_of("<w:numPr><w:ilvl w:val=\"4\"/></w:numPr><w:numPr x=\"1\"/>");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->num_ilvl, 4u);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(p->num_pr_extra_attributes, (Pairs{{"x", "1"}}));
}

}  // namespace numbering_reference_test
}  // namespace tavro::oxml

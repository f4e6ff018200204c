// Tests of src/drawing/text_run_properties.cpp.
#include "drawing/text_run_properties.h"

#include <gtest/gtest.h>

#include <string>

#include "text_test_util.h"

namespace tavro::drawing {
namespace text_run_properties_test {

using testing::paragraph_round_trip;

// The run properties as a:endParaRPr of one paragraph, written back.
std::string end_properties(std::string_view rpr) {
  // The end properties can stand in a paragraph without a run, so the input needs no a:t around
  // it.
  return paragraph_round_trip("<a:p>" + std::string(rpr) + "</a:p>");
}

// Known attributes are written in a fixed order whatever the source order was, and lang and kern
// follow them. Booleans are normalised, so b="true" comes back as b="1", while measures such as
// "1.5pt" and "-25.5%" keep their spelling.
TEST(TextRunProperties, AttributesReadAndWrittenBack) {
  // Both ends of a range are tested: sz accepts 100 and 400000 and refuses 99, spc accepts -400000
  // and refuses 400001. The expected errors for spc and baseline name rPr although the element is
  // endParaRPr; the other attributes name the element itself.
  const std::pair<const char*, const char*> cases[] = {
      {"<a:endParaRPr/>", "<a:p><a:endParaRPr/></a:p>"},
      {"<a:endParaRPr lang=\"en-US\" sz=\"100\" b=\"true\" kern=\"1200\" i=\"0\"/>",
       "<a:p><a:endParaRPr sz=\"100\" b=\"1\" i=\"0\" lang=\"en-US\" kern=\"1200\"/></a:p>"},
      {"<a:endParaRPr sz=\"400000\" spc=\"-400000\" baseline=\"30000\"/>",
       "<a:p><a:endParaRPr sz=\"400000\" spc=\"-400000\" baseline=\"30000\"/></a:p>"},
      {"<a:endParaRPr spc=\"1.5pt\" baseline=\"-25.5%\" u=\"dotDotDashHeavy\" strike=\"sngStrike\"/>",
       "<a:p><a:endParaRPr u=\"dotDotDashHeavy\" strike=\"sngStrike\" spc=\"1.5pt\" baseline=\"-25.5%\"/></a:p>"},
      // Only two values of cap are modelled; another stays where it was.
      {"<a:endParaRPr cap=\"all\"/>", "<a:p><a:endParaRPr cap=\"all\"/></a:p>"},
      {"<a:endParaRPr a:x=\"1\" cap=\"small\"/>", "<a:p><a:endParaRPr a:x=\"1\" cap=\"small\"/></a:p>"},
      {"<a:endParaRPr sz=\"99\"/>", "error: DrawingML endParaRPr has invalid @sz: 99"},
      {"<a:endParaRPr spc=\"400001\"/>", "error: DrawingML rPr has invalid @spc: 400001"},
      {"<a:endParaRPr spc=\"1.5em\"/>", "error: DrawingML rPr has invalid @spc: 1.5em"},
      {"<a:endParaRPr baseline=\"100001\"/>", "error: DrawingML rPr has invalid @baseline: 100001"},
      {"<a:endParaRPr u=\"double\"/>", "error: DrawingML endParaRPr has invalid @u: double"},
      {"<a:endParaRPr strike=\"single\"/>", "error: DrawingML endParaRPr has invalid @strike: single"},
      {"<a:endParaRPr b=\"yes\"/>", "error: DrawingML endParaRPr has invalid @b: yes"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(end_properties(in), out) << in;
}

// Alternatives for the fill share one slot, so a:noFill after a:solidFill is a duplicate and the
// later name is reported. The same check applies inside a hyperlink, where a second a:snd is
// refused.
TEST(TextRunProperties, ChildrenInTheirSlots) {
  // In the first row a:highlight is written after a:latin because it was met after it: the slot
  // counter had already moved past a:latin and does not go back. In the second row a:sym moves
  // ahead of the hyperlinks that came before it in the source.
  const std::pair<const char*, const char*> cases[] = {
      // Modelled children go back in schema order; retained ones keep their slot.
      {"<a:endParaRPr><a:ln/><a:latin typeface=\"C\" panose=\"02\"/><a:solidFill><a:srgbClr val=\"FF0000\"/>"
       "</a:solidFill><a:highlight/><a:zz/></a:endParaRPr>",
       "<a:p><a:endParaRPr><a:ln/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
       "<a:latin typeface=\"C\" panose=\"02\"/><a:highlight/><a:zz/></a:endParaRPr></a:p>"},
      {"<a:endParaRPr><a:hlinkClick r:id=\"rId1\" tooltip=\"t&amp;\" history=\"1\"><a:snd/><a:extLst/>"
       "</a:hlinkClick><a:hlinkMouseOver x:id=\"rId2\"/><a:sym typeface=\"S\"/></a:endParaRPr>",
       "<a:p><a:endParaRPr><a:sym typeface=\"S\"/><a:hlinkClick r:id=\"rId1\" tooltip=\"t&amp;\" history=\"1\">"
       "<a:snd/><a:extLst/></a:hlinkClick><a:hlinkMouseOver x:id=\"rId2\"/></a:endParaRPr></a:p>"},
      {"<a:endParaRPr><a:latin typeface=\"A\"/><a:latin typeface=\"B\"/></a:endParaRPr>",
       "error: DrawingML text contains duplicate latin"},
      {"<a:endParaRPr><a:solidFill/><a:noFill/></a:endParaRPr>", "error: DrawingML text contains duplicate noFill"},
      {"<a:endParaRPr><a:latin typeface=\"\"/></a:endParaRPr>", "error: DrawingML latin requires @typeface"},
      {"<a:endParaRPr><a:hlinkClick history=\"2\"/></a:endParaRPr>",
       "error: DrawingML hlinkClick has invalid @history: 2"},
      {"<a:endParaRPr><a:hlinkClick><a:snd/><a:snd/></a:hlinkClick></a:endParaRPr>",
       "error: DrawingML text contains duplicate snd"},
      {"<a:endParaRPr><a:solidFill><a:srgbClr val=\"XYZ\"/></a:solidFill></a:endParaRPr>",
       "error: DrawingML RGB colour must be exactly six hexadecimal digits: XYZ"},
  };
  // Errors raised deep inside a child, such as a bad colour in a fill, arrive here with their own
  // text and without the name of the enclosing element.
  for (const auto& [in, out] : cases) EXPECT_EQ(end_properties(in), out) << in;
}

TEST(TextRunProperties, PositionsAndHyperlinkFields) {
  // The input puts a:rtl first on purpose, since its high slot raises the counter at once. The
  // a:solidFill and a:hlinkClick are modelled, so only three of the five children are retained.
  auto rpr = read_drawing_run_properties_fragment(
      "<a:rPr><a:rtl/><a:solidFill/><a:highlight/><a:q/><a:hlinkClick r:id=\"r1\" o:id=\"r2\"/></a:rPr>");
  ASSERT_TRUE(rpr.ok()) << rpr.error().to_string();
  // Asserted before the elements are indexed below.
  ASSERT_EQ(rpr->retained.size(), 3u);
  EXPECT_EQ(rpr->retained[0].position, 12u);  // a:rtl first: slot 13 less one
  EXPECT_EQ(rpr->retained[1].position, 13u);  // the counter stays past a:rtl
  EXPECT_EQ(rpr->retained[2].position, 13u);
  // Guards the dereferences that follow, as an absent hyperlink would make them undefined.
  ASSERT_TRUE(rpr->hlink_click);
  // Two attributes share the local name id. The r:id becomes the relationship id, and o:id is kept
  // under its full name with the extra attributes, so nothing is lost on writing.
  EXPECT_EQ(rpr->hlink_click->r_id, "r1");
  ASSERT_EQ(rpr->hlink_click->extra_attributes.size(), 1u);
  EXPECT_EQ(rpr->hlink_click->extra_attributes[0].first, "o:id");
}

// The fragment reader takes a:rPr and a:defRPr as roots but refuses a:pPr. A comment is skipped
// and does not count as a root, so input with nothing else reports missing properties and not an
// unexpected element.
TEST(TextRunProperties, FragmentRoots) {
  const std::pair<const char*, const char*> cases[] = {
      {"<a:pPr/>", "unexpected DrawingML text element: pPr"},
      {"<!-- none -->", "missing required element: DrawingML text properties"},
      {"<a:defRPr sz=\"1\"/>", "DrawingML defRPr has invalid @sz: 1"},
      {"<a:rPr>", "missing required element: closing DrawingML rPr"},
      {"<a:rPr xmlns:a=\"urn:x\"/>", "invalid value: xmlns:a conflicts with the fixed DrawingML writer namespace"},
  };
  for (const auto& [in, out] : cases) {
    auto r = read_drawing_run_properties_fragment(in);
    // Ends the test at a row that reads without error, since error() below needs a failed result.
    ASSERT_FALSE(r.ok()) << in;
    EXPECT_EQ(r.error().to_string(), out) << in;
  }
}

}  // namespace text_run_properties_test
}  // namespace tavro::drawing

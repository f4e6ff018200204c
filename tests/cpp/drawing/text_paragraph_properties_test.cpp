// Tests of src/drawing/text_paragraph_properties.cpp.
#include "drawing/text_paragraph_properties.h"

#include <gtest/gtest.h>

#include <string>

#include "text_test_util.h"

namespace tavro::drawing {
namespace text_paragraph_properties_test {

using testing::paragraph_round_trip;

// Sends paragraph property markup through the reader and the writer and compares the result with
// expected text. The table tests wrap one a:pPr in an a:p, so a row checks both directions at
// once: its right side is either the written a:p or the error message. The last two tests call the
// fragment reader directly instead, because a level root such as a:lvl3pPr cannot stand in a
// paragraph, and because retained positions show only in the model.
std::string paragraph_properties(std::string_view ppr) {
  return paragraph_round_trip("<a:p>" + std::string(ppr) + "</a:p>");
}

// Modelled attributes are written first in a fixed order (marL, lvl, indent, algn) and the others
// follow in source order. In the second row rtl stays between x and y although its value is also
// parsed, so the writer must not emit it a second time.
TEST(TextParagraphProperties, AttributesReadAndWrittenBack) {
  // Rows sit on the limits: lvl 8 and indent -51206400 pass, while lvl 9, marL -1 and marR
  // 51206401 fail. The error repeats the rejected value.
  const std::pair<const char*, const char*> cases[] = {
      {"<a:pPr/>", "<a:p><a:pPr/></a:p>"},
      {"<a:pPr x=\"1\" rtl=\"1\" algn=\"justLow\" lvl=\"8\" y=\"2\" indent=\"-51206400\" marL=\"0\"/>",
       "<a:p><a:pPr marL=\"0\" lvl=\"8\" indent=\"-51206400\" algn=\"justLow\" x=\"1\" rtl=\"1\" y=\"2\"/></a:p>"},
      // A prefixed lvl is another attribute.
      {"<a:pPr a:lvl=\"3\"/>", "<a:p><a:pPr a:lvl=\"3\"/></a:p>"},
      {"<a:pPr lvl=\"9\"/>", "error: DrawingML pPr has invalid @lvl: 9"},
      {"<a:pPr marL=\"-1\"/>", "error: DrawingML pPr has invalid @marL: -1"},
      {"<a:pPr marR=\"51206401\"/>", "error: DrawingML pPr has invalid @marR: 51206401"},
      {"<a:pPr algn=\"left\"/>", "error: DrawingML pPr has invalid @algn: left"},
      {"<a:pPr rtl=\"yes\"/>", "error: DrawingML pPr has invalid @rtl: yes"},
  };
  // Streaming the input names the failing row, and EXPECT lets the remaining rows still run.
  for (const auto& [in, out] : cases) EXPECT_EQ(paragraph_properties(in), out) << in;
}

// Children may come in any order and are written as line spacing, space before, space after,
// bullet colour, size, font and bullet. Alternatives share one place, so a:buClrTx followed by
// a:buClr is a duplicate, and the error names the later element.
TEST(TextParagraphProperties, SpacingAndBullets) {
  // Integers are parsed and written anew, percentages keep their spelling: startAt "+07" comes
  // back as "7" and "+099" is reported as 99, but "100.0%" stays as it was. The character
  // reference &#8226; is U+2022, which the writer emits as the UTF-8 bytes E2 80 A2. Limits are
  // tested on both sides where it matters, so spcPct 201169 passes and 201170 fails.
  const std::pair<const char*, const char*> cases[] = {
      {"<a:pPr><a:spcAft><a:spcPts val=\"158400\"/></a:spcAft><a:lnSpc><a:spcPct val=\"90%\"/></a:lnSpc>"
       "<a:spcBef><a:spcPct val=\"-5%\"> </a:spcPct></a:spcBef></a:pPr>",
       "<a:p><a:pPr><a:lnSpc><a:spcPct val=\"90%\"/></a:lnSpc><a:spcBef><a:spcPct val=\"-5%\"/></a:spcBef>"
       "<a:spcAft><a:spcPts val=\"158400\"/></a:spcAft></a:pPr></a:p>"},
      {"<a:pPr><a:lnSpc><a:spcPct val=\"201169\"/></a:lnSpc></a:pPr>",
       "<a:p><a:pPr><a:lnSpc><a:spcPct val=\"201169\"/></a:lnSpc></a:pPr></a:p>"},
      {"<a:pPr><a:lnSpc><a:spcPct val=\"201170\"/></a:lnSpc></a:pPr>",
       "error: DrawingML spcPct has invalid @val: 201170"},
      {"<a:pPr><a:lnSpc/></a:pPr>", "error: unexpected DrawingML text element: lnSpc"},
      {"<a:pPr><a:lnSpc></a:lnSpc></a:pPr>", "error: unexpected DrawingML text element: lnSpc"},
      {"<a:pPr><a:lnSpc><a:spcPts val=\"1\"/><a:spcPct val=\"1\"/></a:lnSpc></a:pPr>",
       "error: DrawingML text contains duplicate text spacing choice"},
      {"<a:pPr><a:spcBef><a:spcPts val=\"1\"/></a:spcBef><a:spcBef><a:spcPts val=\"1\"/></a:spcBef></a:pPr>",
       "error: DrawingML text contains duplicate spcBef"},
      {"<a:pPr><a:buChar char=\"&#8226;\" x=\"1\"/><a:buFont typeface=\"Arial\"/><a:buSzPct val=\"100.0%\"/>"
       "<a:buClr><a:q/><a:schemeClr val=\"tx1\"/></a:buClr></a:pPr>",
       "<a:p><a:pPr><a:buClr><a:q/><a:schemeClr val=\"tx1\"/></a:buClr><a:buSzPct val=\"100.0%\"/>"
       "<a:buFont typeface=\"Arial\"/><a:buChar char=\"\xE2\x80\xA2\" x=\"1\"/></a:pPr></a:p>"},
      {"<a:pPr><a:buAutoNum type=\"arabicPeriod\" startAt=\"+07\"/><a:buSzPts val=\"400000\"/></a:pPr>",
       "<a:p><a:pPr><a:buSzPts val=\"400000\"/><a:buAutoNum type=\"arabicPeriod\" startAt=\"7\"/></a:pPr></a:p>"},
      {"<a:pPr><a:buNone a=\"1\"/><a:defRPr sz=\"1200\"/><a:extLst/></a:pPr>",
       "<a:p><a:pPr><a:buNone a=\"1\"/><a:defRPr sz=\"1200\"/><a:extLst/></a:pPr></a:p>"},
      {"<a:pPr><a:buClrTx/><a:buClr><a:srgbClr val=\"000000\"/></a:buClr></a:pPr>",
       "error: DrawingML text contains duplicate buClr"},
      {"<a:pPr><a:buChar char=\"x\"/><a:buBlip/></a:pPr>", "error: DrawingML text contains duplicate buBlip"},
      {"<a:pPr><a:buClr/></a:pPr>", "error: unexpected DrawingML text element: buClr"},
      {"<a:pPr><a:buClr><a:q/></a:buClr></a:pPr>", "error: DrawingML buClr requires @colour choice"},
      {"<a:pPr><a:buClr><a:srgbClr val=\"000000\"/><a:prstClr val=\"red\"/></a:buClr></a:pPr>",
       "error: DrawingML text contains duplicate bullet colour"},
      {"<a:pPr><a:buClr><a:schemeClr val=\"tx1\" a:val=\"tx2\"/></a:buClr></a:pPr>",
       "error: DrawingML schemeClr has invalid @a:val: tx2"},
      {"<a:pPr><a:buClr><a:schemeClr val=\"\"/></a:buClr></a:pPr>", "error: DrawingML schemeClr requires @val"},
      {"<a:pPr><a:buSzPct val=\"24999\"/></a:pPr>", "error: DrawingML buSzPct has invalid @val: 24999"},
      {"<a:pPr><a:buSzPct val=\"400.5%\"/></a:pPr>", "error: DrawingML buSzPct has invalid @val: 400.5%"},
      {"<a:pPr><a:buSzPts val=\"+099\"/></a:pPr>", "error: DrawingML buSzPts has invalid @val: 99"},
      {"<a:pPr><a:buAutoNum type=\"arabicPeriod\" startAt=\"0\"/></a:pPr>",
       "error: DrawingML buAutoNum has invalid @startAt: 0"},
      {"<a:pPr><a:buAutoNum type=\"ArabicPeriod\"/></a:pPr>",
       "error: DrawingML buAutoNum has invalid @type: ArabicPeriod"},
      {"<a:pPr><a:buChar char=\"x\">y</a:buChar></a:pPr>", "error: unexpected DrawingML text element: buChar"},
      {"<a:pPr><a:buChar char=\"x\"> <!-- c --> </a:buChar></a:pPr>",
       "<a:p><a:pPr><a:buChar char=\"x\"/></a:pPr></a:p>"},
      {"<a:pPr><a:buChar/></a:pPr>", "error: DrawingML buChar requires @char"},
      {"<a:pPr><a:defRPr u=\"x\"/></a:pPr>", "error: DrawingML defRPr has invalid @u: x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(paragraph_properties(in), out) << in;
}

TEST(TextParagraphProperties, RetainedPositions) {
  // The a:buFont is modelled and so is missing from the retained list. It belongs before a:extLst
  // but comes after it here, and it does not pull the counter back: the a:r behind it still gets
  // position 10.
  auto ppr = read_drawing_paragraph_properties_fragment(
      "<a:lvl3pPr rtl=\"0\"><a:q/><a:extLst/><a:buFont typeface=\"F\"/><a:r/></a:lvl3pPr>");
  // ASSERT rather than EXPECT, since the lines below dereference the result.
  ASSERT_TRUE(ppr.ok()) << ppr.error().to_string();
  ASSERT_EQ(ppr->retained.size(), 3u);
  EXPECT_EQ(ppr->retained[0].position, 0u);   // outside the table, met first
  EXPECT_EQ(ppr->retained[1].position, 9u);   // slot 10 less one
  EXPECT_EQ(ppr->retained[2].position, 10u);  // the counter after a:extLst
  EXPECT_EQ(ppr->rtl, false);
  ASSERT_EQ(ppr->extra_attributes.size(), 1u);  // rtl kept at its place too
}

// Level roots are checked by number, so lvl0pPr and lvl10pPr are refused while lvl3pPr is
// accepted. Errors inside a level root name that root, as the lvl3pPr row shows, and not a plain
// pPr.
TEST(TextParagraphProperties, FragmentRoots) {
  const std::pair<const char*, const char*> cases[] = {
      {"<a:lvl0pPr/>", "unexpected DrawingML text element: lvl0pPr"},
      {"<a:lvl10pPr/>", "unexpected DrawingML text element: lvl10pPr"},
      {"<a:lvl3pPr lvl=\"9\"/>", "DrawingML lvl3pPr has invalid @lvl: 9"},
      {"", "missing required element: DrawingML text properties"},
      {"<a:pPr>", "missing required element: closing DrawingML pPr"},
  };
  for (const auto& [in, out] : cases) {
    // Messages carry no "error: " prefix here, because that prefix comes from the round trip
    // helper, which this test does not use.
    auto r = read_drawing_paragraph_properties_fragment(in);
    ASSERT_FALSE(r.ok()) << in;
    EXPECT_EQ(r.error().to_string(), out) << in;
  }
}

}  // namespace text_paragraph_properties_test
}  // namespace tavro::drawing

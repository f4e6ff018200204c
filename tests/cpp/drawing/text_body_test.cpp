// Tests of src/drawing/text_body.cpp.
#include "drawing/text_body.h"

#include <gtest/gtest.h>

#include <string>

#include "text_test_util.h"

namespace tavro::drawing {
namespace text_body_test {

using testing::text_body_round_trip;

// Checks how a text body is read from XML and what survives when it is written again. Accepted
// inputs go through text_body_round_trip as string pairs; rejected ones, and checks on the model
// itself, call read_text_body directly. Inputs that vary only the children are wrapped in a c:txPr
// root by body, while the others spell out the root to change its name, attributes or end tag. The
// expected strings are exact, so they also fix the order in which elements and attributes are
// written.
std::string body(std::string_view children) { return "<c:txPr>" + std::string(children) + "</c:txPr>"; }

TEST(TextBody, ReadAndWrittenBack) {
  // The pairs hold std::string because body returns a temporary; a const char* into it would
  // dangle once the row was built. The output order is a:bodyPr, a:lstStyle, then the paragraphs.
  // Within a list style it is a:defPPr, the levels by number, then a:extLst, and the attributes of
  // a:lstStyle are kept, unlike those of the root. A name such as a:lvlXpPr, with no level number,
  // is retained as an unknown child.
  const std::pair<std::string, std::string> cases[] = {
      {body("<a:bodyPr/>"), body("<a:bodyPr/>")},
      {body("<a:bodyPr/><a:p/>"), body("<a:bodyPr/><a:p/>")},
      // The root's attributes and unmodelled a:bodyPr attributes are not kept.
      {"<c:txPr xmlns:c=\"urn:c\"><a:bodyPr rot=\"5\" lIns=\"+0\" tIns=\"-5\" rIns=\"0.1in\" bIns=\"91440\" "
       "anchor=\"ctr\" wrap=\"square\" vert=\"wordArtVertRtl\" spcFirstLastPara=\"true\"/></c:txPr>",
       body("<a:bodyPr lIns=\"0\" tIns=\"-5\" rIns=\"0.1in\" bIns=\"91440\" anchor=\"ctr\" wrap=\"square\" "
            "vert=\"wordArtVertRtl\" spcFirstLastPara=\"1\"/>")},
      // Children in any order; retained ones by the counter.
      {body("<a:extLst/><a:p/><a:lstStyle/><a:bodyPr/><a:p/><a:p/><a:q/>"),
       body("<a:extLst/><a:bodyPr/><a:lstStyle/><a:p/><a:p/><a:p/><a:q/>")},
      {body("<a:bodyPr><a:prstTxWarp/><a:normAutofit fontScale=\"92.5%\" lnSpcReduction=\"0\"/><a:scene3d/>"
            "</a:bodyPr>"),
       body("<a:bodyPr><a:prstTxWarp/><a:normAutofit fontScale=\"92.5%\" lnSpcReduction=\"0\"/><a:scene3d/>"
            "</a:bodyPr>")},
      {body("<a:bodyPr><a:scene3d/><a:spAutoFit> <!--c--> </a:spAutoFit><a:u/><a:u/></a:bodyPr>"),
       body("<a:bodyPr><a:scene3d/><a:spAutoFit/><a:u/><a:u/></a:bodyPr>")},
      {body("<a:bodyPr><a:normAutofit fontScale=\"1000\" lnSpcReduction=\"-10%\"/></a:bodyPr>"),
       body("<a:bodyPr><a:normAutofit fontScale=\"1000\" lnSpcReduction=\"-10%\"/></a:bodyPr>")},
      {body("<a:bodyPr/><a:lstStyle xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "x=\"1&amp;2\"><a:extLst/><a:lvl9pPr/><a:lvl1pPr algn=\"ctr\"/><a:defPPr/></a:lstStyle>"),
       body("<a:bodyPr/><a:lstStyle xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "x=\"1&amp;2\"><a:defPPr/><a:lvl1pPr algn=\"ctr\"/><a:lvl9pPr/><a:extLst/></a:lstStyle>")},
      {body("<a:bodyPr/><a:lstStyle><a:lvlXpPr/><a:lvl3pPr/></a:lstStyle>"),
       body("<a:bodyPr/><a:lstStyle><a:lvlXpPr/><a:lvl3pPr/></a:lstStyle>")},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(text_body_round_trip(in), out) << in;
}

TEST(TextBody, Errors) {
  // Some children share one slot, so a different second element still counts as a duplicate and is
  // the one named: a:spAutoFit after a:normAutofit, or a:flatTx after a:sp3d. The limits are
  // tested just outside: fontScale 999 fails here while 1000 passes in the table above. The
  // mismatched end tag is at byte 19 because c:rich takes 8 bytes with its brackets and the empty
  // a:bodyPr 11. A numbered level beyond 9 is an error, not a retained child.
  const std::pair<std::string, std::string> cases[] = {
      {"<c:txPr/>", "DrawingML txBody requires bodyPr"},
      {body("<a:lstStyle/><a:p/>"), "DrawingML txBody requires bodyPr"},
      {body("<a:bodyPr/><a:bodyPr/>"), "DrawingML text contains duplicate bodyPr"},
      {body("<a:bodyPr/><a:lstStyle/><a:lstStyle/>"), "DrawingML text contains duplicate lstStyle"},
      {"<c:tx><a:bodyPr/></c:tx>", "unexpected DrawingML text element: c:tx"},
      {"<c:rich/>", "DrawingML txBody requires bodyPr"},
      {"<c:rich><a:p/></c:rich>", "DrawingML txBody requires bodyPr"},
      {"<c:rich><a:bodyPr/></c:txPr>", "XML error: mismatched end tag: expected </c:rich>, found </c:txPr> at byte 19"},
      {"<c:rich><a:bodyPr/>", "missing required element: closing DrawingML rich"},
      {"<!-- c -->", "missing required element: DrawingML text body"},
      {"<c:txPr><a:bodyPr/>", "missing required element: closing DrawingML txPr"},
      {"<c:txPr><a:bodyPr>", "missing required element: closing DrawingML bodyPr"},
      {body("<a:bodyPr lIns=\"1.5 pt\"/>"), "DrawingML bodyPr has invalid @lIns: 1.5 pt"},
      {body("<a:bodyPr tIns=\"1e3\"/>"), "DrawingML bodyPr has invalid @tIns: 1e3"},
      {body("<a:bodyPr rIns=\"\"/>"), "DrawingML bodyPr has invalid @rIns: "},
      {body("<a:bodyPr bIns=\"2147483648\"/>"), "DrawingML bodyPr has invalid @bIns: 2147483648"},
      {body("<a:bodyPr anchor=\"CTR\"/>"), "DrawingML bodyPr has invalid @anchor: CTR"},
      {body("<a:bodyPr wrap=\"tight\"/>"), "DrawingML bodyPr has invalid @wrap: tight"},
      {body("<a:bodyPr spcFirstLastPara=\"yes\"/>"), "DrawingML bodyPr has invalid @spcFirstLastPara: yes"},
      {body("<a:bodyPr><a:normAutofit fontScale=\"999\"/></a:bodyPr>"),
       "DrawingML normAutofit has invalid @fontScale: 999"},
      {body("<a:bodyPr><a:normAutofit fontScale=\"100001\"/></a:bodyPr>"),
       "DrawingML normAutofit has invalid @fontScale: 100001"},
      {body("<a:bodyPr><a:normAutofit lnSpcReduction=\"13200001\"/></a:bodyPr>"),
       "DrawingML normAutofit has invalid @lnSpcReduction: 13200001"},
      {body("<a:bodyPr><a:normAutofit/><a:spAutoFit/></a:bodyPr>"), "DrawingML text contains duplicate spAutoFit"},
      {body("<a:bodyPr><a:sp3d/><a:flatTx/></a:bodyPr>"), "DrawingML text contains duplicate flatTx"},
      {body("<a:bodyPr><a:normAutofit><a:extLst/></a:normAutofit></a:bodyPr>"),
       "unexpected DrawingML text element: a:extLst"},
      {body("<a:bodyPr/><a:lstStyle><a:lvl10pPr/></a:lstStyle>"), "unexpected DrawingML text element: lvl10pPr"},
      {body("<a:bodyPr/><a:lstStyle><a:lvl2pPr/><a:lvl2pPr/></a:lstStyle>"),
       "DrawingML text contains duplicate lvl2pPr"},
      {body("<a:bodyPr/><a:lstStyle xmlns:a=\"urn:x\"/>"),
       "invalid value: xmlns:a conflicts with the fixed DrawingML writer namespace"},
      {body("<a:bodyPr/><a:p><a:r/></a:p>"), "unexpected DrawingML text element: r"},
  };
  for (const auto& [in, out] : cases) {
    auto b = read_text_body(in);
    // Must stop the test on an unexpected success, because the next line reads the error.
    ASSERT_FALSE(b.ok()) << in;
    EXPECT_EQ(b.error().to_string(), out) << in;
  }
}

// The rich text of a chart title or label is a text body under its own root name: read
// alike, and ended by its own end tag, not by a nested element of the other name.
TEST(TextBody, RichTextRoot) {
  const std::string paragraphs = "<a:bodyPr rot=\"0\"/><a:lstStyle/><a:p><a:r><a:t>Sales</a:t></a:r></a:p>";
  // Only this root carries a namespace declaration. Root attributes are not part of the model, so
  // it must not affect the comparison below.
  auto rich = read_text_body("<c:rich xmlns:c=\"urn:c\">" + paragraphs + "</c:rich>");
  ASSERT_TRUE(rich.ok()) << rich.error().to_string();
  auto tx_pr = read_text_body(body(paragraphs));
  ASSERT_TRUE(tx_pr.ok()) << tx_pr.error().to_string();
  // The model does not record which root it was read from, so the two bodies are equal; the caller
  // has to choose the root again when writing.
  EXPECT_TRUE(*rich == *tx_pr);
  ASSERT_EQ(rich->paragraphs.size(), 1u);

  // The inner b:txPr has the local name of the other root. The paragraph after a:extLst shows that
  // reading went on to the end of x:rich, and the prefix x shows that the root is matched by local
  // name.
  auto nested = read_text_body("<x:rich><a:bodyPr/><a:extLst><b:txPr/></a:extLst><a:p/></x:rich>");
  ASSERT_TRUE(nested.ok()) << nested.error().to_string();
  EXPECT_EQ(nested->paragraphs.size(), 1u);
  ASSERT_EQ(nested->retained.size(), 1u);
  // A retained child is one entry holding its whole source text, nested elements included.
  EXPECT_EQ(nested->retained[0].raw, "<a:extLst><b:txPr/></a:extLst>");
}

TEST(TextBody, RetainedPositions) {
  // Unknown children stand before, between and after the modelled ones at two levels, since the
  // body and its a:bodyPr each keep a retained list with its own positions.
  auto b = read_text_body(body("<a:extLst/><a:bodyPr><a:u/><a:normAutofit/><a:v/></a:bodyPr><a:p/><a:p/><a:z/>"));
  ASSERT_TRUE(b.ok()) << b.error().to_string();
  ASSERT_EQ(b->retained.size(), 2u);
  EXPECT_EQ(b->retained[0].position, 0u);
  EXPECT_EQ(b->retained[1].position, 4u);  // after the second paragraph
  ASSERT_EQ(b->body_properties.retained.size(), 2u);
  EXPECT_EQ(b->body_properties.retained[0].position, 0u);
  // Position 2 puts a:v behind the autofit, where it was read.
  EXPECT_EQ(b->body_properties.retained[1].position, 2u);
  auto style = read_drawing_list_style("<a:lstStyle><a:extLst/><a:lvl1pPr/><a:lvl9pPr/></a:lstStyle>");
  ASSERT_TRUE(style.ok());
  // Here the position does not follow the place in the input: a:extLst was read first but gets 10,
  // the place behind a:defPPr and the nine levels (1 + 9), and is therefore written last.
  EXPECT_EQ(style->retained[0].position, 10u);
  // Levels are indexed from zero, so a:lvl1pPr is levels[0] and a:lvl9pPr is levels[8].
  EXPECT_TRUE(style->levels[0] && style->levels[8]);
}

TEST(TextBody, InsetText) {
  // An inset holds either an integer, printed as it is, or a measure kept as text.
  EXPECT_EQ(*inset_text(TextInset(-12)), "-12");
  EXPECT_EQ(*inset_text(TextInset(std::string("0.1in"))), "0.1in");
  // Text is checked on the way out too, since code can set it without the reader. The function is
  // not told which side the inset belongs to, so the error says @inset where the reader would name
  // lIns or another attribute.
  EXPECT_EQ(inset_text(TextInset(std::string("1px"))).error().to_string(), "DrawingML bodyPr has invalid @inset: 1px");
}

}  // namespace text_body_test
}  // namespace tavro::drawing

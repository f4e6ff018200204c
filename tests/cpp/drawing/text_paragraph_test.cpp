// Tests of src/drawing/text_paragraph.cpp.
#include "drawing/text_paragraph.h"

#include <gtest/gtest.h>

#include <string>

#include "text_test_util.h"

namespace tavro::drawing {
namespace text_paragraph_test {

using testing::paragraph_round_trip;

// Checks paragraphs and their runs, line breaks and fields, first through a full write and read,
// then by error text, then by the positions given to unknown children. The round trip table
// compares written markup, while the other two tests call the readers directly and so see bare
// messages and the model itself. The field id shared by the rows mixes upper and lower case
// hexadecimal digits, so both must be accepted and written back unchanged.
constexpr std::string_view kGuid = "{A1B2C3D4-0000-4aBc-8def-0123456789AB}";

TEST(TextParagraph, ReadAndWrittenBack) {
  // The id is copied into a string so that it can be joined with the text around it, which is also
  // why the table holds strings and not character pointers.
  const std::string fld = "<a:fld id=\"" + std::string(kGuid) + "\" type=\"slidenum\">";
  // An a:pPr found last is still written ahead of the items, but behind an unknown child that came
  // before them. XML does not predefine &nbsp;, so it stays as literal text and its ampersand is
  // escaped on writing. The writer adds xml:space="preserve" for a leading space or a trailing
  // U+00A0, and not for a space between words.
  const std::pair<std::string, std::string> cases[] = {
      {"<a:p/>", "<a:p/>"},
      {"<a:p></a:p>", "<a:p/>"},
      {"<a:p><a:endParaRPr/></a:p>", "<a:p><a:endParaRPr/></a:p>"},
      {"<a:p><a:q/><a:r><a:t>a</a:t></a:r><a:br/><a:z/>" + fld + "<a:t>1</a:t></a:fld><a:pPr algn=\"r\"/></a:p>",
       "<a:p><a:q/><a:pPr algn=\"r\"/><a:r><a:t>a</a:t></a:r><a:br/><a:z/>" + fld + "<a:t>1</a:t></a:fld></a:p>"},
      // Text: references resolved, CDATA verbatim, comments dropped, escaped on write.
      {"<a:p><a:r><a:t>a&amp;b&#x41;&nbsp;<![CDATA[<x>]]><!--c--></a:t></a:r></a:p>",
       "<a:p><a:r><a:t>a&amp;bA&amp;nbsp;&lt;x&gt;</a:t></a:r></a:p>"},
      {"<a:p><a:r><a:t> lead</a:t></a:r><a:r><a:t>trail\xC2\xA0</a:t></a:r><a:r><a:t>mid dle</a:t></a:r></a:p>",
       "<a:p><a:r><a:t xml:space=\"preserve\"> lead</a:t></a:r><a:r><a:t xml:space=\"preserve\">trail\xC2\xA0"
       "</a:t></a:r><a:r><a:t>mid dle</a:t></a:r></a:p>"},
      {"<a:p><a:r><a:t xml:space=\"preserve\" space=\"x\"/></a:r></a:p>",
       "<a:p><a:r><a:t xml:space=\"preserve\" space=\"x\"/></a:r></a:p>"},
      // Run items: any child order, retained children in place.
      {"<a:p><a:r><a:t>x</a:t><a:rPr b=\"1\"/><a:q/></a:r></a:p>",
       "<a:p><a:r><a:rPr b=\"1\"/><a:t>x</a:t><a:q/></a:r></a:p>"},
      {"<a:p><a:br><a:t>x</a:t></a:br><a:br><a:rPr/><a:t/></a:br></a:p>",
       "<a:p><a:br><a:t>x</a:t></a:br><a:br><a:rPr/><a:t/></a:br></a:p>"},
      {"<a:p><a:fld id=\"" + std::string(kGuid) + "\"><a:t>1</a:t><a:pPr/><a:rPr/></a:fld></a:p>",
       "<a:p><a:fld id=\"" + std::string(kGuid) + "\"><a:rPr/><a:pPr/><a:t>1</a:t></a:fld></a:p>"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(paragraph_round_trip(in), out) << in;
}

// An empty a:r is an unexpected element, whereas an a:r that has children but no a:t lacks its run
// text; the two give different messages.
TEST(TextParagraph, Errors) {
  // The three bad ids each break one rule: no braces, a G that is not a hexadecimal digit, and a
  // last group of 11 digits where 12 are needed.
  const std::pair<std::string, std::string> cases[] = {
      {"<a:p><a:pPr/><a:pPr/></a:p>", "DrawingML text contains duplicate pPr"},
      {"<a:p><a:endParaRPr/><a:endParaRPr/></a:p>", "DrawingML text contains duplicate endParaRPr"},
      {"<a:p><a:r/></a:p>", "unexpected DrawingML text element: r"},
      {"<a:p><a:r><a:rPr/></a:r></a:p>", "missing required element: DrawingML run text"},
      {"<a:p><a:r><a:t/><a:t/></a:r></a:p>", "DrawingML text contains duplicate t"},
      {"<a:p><a:r><a:rPr/><a:rPr/><a:t/></a:r></a:p>", "DrawingML text contains duplicate rPr"},
      {"<a:p><a:r><a:t><a:br/></a:t></a:r></a:p>", "unexpected DrawingML text element: a:br"},
      {"<a:p><a:r><a:t xml:space=\"keep\"/></a:r></a:p>", "DrawingML t has invalid @xml:space: keep"},
      {"<a:p><a:r><a:rPr lang=\"en\" x<y=\"1\"/><a:t/></a:r></a:p>",
       "invalid value: attribute name x<y is not a qualified XML name"},
      {"<a:p><a:fld/></a:p>", "DrawingML fld requires @id"},
      {"<a:p><a:fld id=\"A1B2C3D4-0000-4aBc-8def-0123456789AB\"/></a:p>",
       "DrawingML fld has invalid @id: A1B2C3D4-0000-4aBc-8def-0123456789AB"},
      {"<a:p><a:fld id=\"{G1B2C3D4-0000-4aBc-8def-0123456789AB}\"/></a:p>",
       "DrawingML fld has invalid @id: {G1B2C3D4-0000-4aBc-8def-0123456789AB}"},
      {"<a:p><a:fld id=\"{A1B2C3D4-0000-4aBc-8def-0123456789A}\"/></a:p>",
       "DrawingML fld has invalid @id: {A1B2C3D4-0000-4aBc-8def-0123456789A}"},
      {"<a:p><a:fld id=\"" + std::string(kGuid) + "\"><a:pPr/><a:pPr/></a:fld></a:p>",
       "DrawingML text contains duplicate pPr"},
      {"<a:p><a:r xmlns:a=\"urn:x\"><a:t/></a:r></a:p>",
       "invalid value: xmlns:a conflicts with the fixed DrawingML writer namespace"},
  };
  for (const auto& [in, out] : cases) {
    auto p = read_drawing_paragraph(in);
    // Stops before error() is called on a result that holds a paragraph.
    ASSERT_FALSE(p.ok()) << in;
    EXPECT_EQ(p.error().to_string(), out) << in;
  }
  const std::pair<const char*, const char*> roots[] = {
      {"", "missing required element: p"},
      {"<a:r/>", "unexpected DrawingML text element: a:r"},
      {"<a:p>", "missing required element: closing DrawingML p"},
  };
  // Calls error() without a check first, so a row added here must be input that fails.
  for (const auto& [in, out] : roots) EXPECT_EQ(read_drawing_paragraph(in).error().to_string(), out) << in;
  // The content reader is told the element name by its caller, and a:t is no paragraph item in its
  // own right, so the name is refused without its prefix.
  EXPECT_EQ(read_drawing_paragraph_content("<a:t/>", "t").error().to_string(),
            "unexpected DrawingML text element: t");
  // Both a:t and a:r are left open, and the innermost one is reported.
  EXPECT_EQ(read_drawing_paragraph_content("<a:r><a:t>", "r").error().to_string(),
            "missing required element: closing DrawingML t");
}

TEST(TextParagraph, RetainedPositions) {
  // The expected positions fit a count in which a:pPr ends at 1, item i ends at i + 2, and the end
  // properties come after the last item. With two items, a:br is item 1 and gives 3, and
  // a:endParaRPr gives 4.
  auto p = read_drawing_paragraph("<a:p><a:q/><a:pPr/><a:r><a:t/></a:r><a:br/><a:z/><a:endParaRPr/><a:e/></a:p>");
  ASSERT_TRUE(p.ok()) << p.error().to_string();
  // The size is asserted before indexing, because an out of range index would be undefined
  // behaviour and not a test failure.
  ASSERT_EQ(p->retained.size(), 3u);
  EXPECT_EQ(p->retained[0].position, 0u);
  EXPECT_EQ(p->retained[1].position, 3u);  // after the a:br, item 1
  EXPECT_EQ(p->retained[2].position, 4u);  // after the end properties
  ASSERT_EQ(p->items.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<LineBreak>(p->items[1]));
}

}  // namespace text_paragraph_test
}  // namespace tavro::drawing

// Tests of src/drawing/text_body_writer.cpp: what the readers cannot produce, an
// edited model. The read-and-write paths are in the reader tests.
#include "drawing/text_body_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "xml/writer.h"

namespace tavro::drawing {
namespace text_body_writer_test {

// Writes text bodies built in code and compares the whole output, or the error text in its place,
// in which case partial output is dropped. Each test changes one model in steps, and a refused
// value is reset or replaced before the next step, because it would otherwise be reported again.
// The order of the statements therefore matters.
std::string written(const TextBody& body) {
  std::string out;
  xml::Writer writer(out);
  auto r = write_chart_text_properties(body, writer);
  if (!r) return "error: " + r.error().to_string();
  return out;
}

TextBody body_with(DrawingParagraph p) {
  TextBody b;
  b.paragraphs.push_back(std::move(p));
  return b;
}

TEST(TextBodyWriter, EditedValues) {
  DrawingParagraphProperties ppr;
  // The kept rtl entry marks where the attribute stood. The modelled value is written in that
  // place, giving x, rtl="0", y, and once rtl is reset the kept "1" is not written either.
  ppr.extra_attributes = {{"x", "1"}, {"rtl", "1"}, {"y", "2"}};
  ppr.rtl = false;
  DrawingParagraph p;
  p.ppr = ppr;
  EXPECT_EQ(written(body_with(p)), "<c:txPr><a:bodyPr/><a:p><a:pPr x=\"1\" rtl=\"0\" y=\"2\"/></a:p></c:txPr>");
  p.ppr->rtl.reset();
  EXPECT_EQ(written(body_with(p)), "<c:txPr><a:bodyPr/><a:p><a:pPr x=\"1\" y=\"2\"/></a:p></c:txPr>");
  p.ppr->lvl = 9;
  EXPECT_EQ(written(body_with(p)), "error: DrawingML a:pPr has invalid @lvl: 9");
  p.ppr->lvl.reset();
  p.ppr->mar_l = -1;
  EXPECT_EQ(written(body_with(p)), "error: DrawingML a:pPr has invalid @marL: -1");
  p.ppr->mar_l.reset();
  p.ppr->spc_bef = TextSpacing(158401);
  EXPECT_EQ(written(body_with(p)), "error: DrawingML spcPts has invalid @val: 158401");
  // The type held selects the element: a number is written as a:spcPts, text as a:spcPct.
  p.ppr->spc_bef = TextSpacing(std::string("150%"));
  EXPECT_EQ(written(body_with(p)),
            "<c:txPr><a:bodyPr/><a:p><a:pPr x=\"1\" y=\"2\"><a:spcBef><a:spcPct val=\"150%\"/></a:spcBef></a:pPr>"
            "</a:p></c:txPr>");
  p.ppr->bullet.emplace().kind = CharacterBullet{};
  EXPECT_EQ(written(body_with(p)), "error: DrawingML buChar has invalid @char: ");
}

TEST(TextBodyWriter, TextAndFields) {
  DrawingParagraph p;
  // Text that begins with a space is written with xml:space="preserve".
  p.items.push_back(TextRun{std::nullopt, DrawingText{" a<b", false, {}}, {}});
  EXPECT_EQ(written(body_with(p)),
            "<c:txPr><a:bodyPr/><a:p><a:r><a:t xml:space=\"preserve\"> a&lt;b</a:t></a:r></a:p></c:txPr>");
  TextField field;
  field.id = "A1B2C3D4-0000-4aBc-8def-0123456789AB";
  p.items = {field};
  EXPECT_EQ(written(body_with(p)), "error: DrawingML fld has invalid @id: A1B2C3D4-0000-4aBc-8def-0123456789AB");
  DrawingRunProperties rpr;
  rpr.latin = TextTypeface{"", {}};
  p.items = {LineBreak{rpr, {}}};
  EXPECT_EQ(written(body_with(p)), "error: DrawingML a:latin has invalid @typeface: ");
}

TEST(TextBodyWriter, RetainedOutsideAnySlotIsNotWritten) {
  TextBody b = body_with(DrawingParagraph{});
  b.paragraphs.push_back(DrawingParagraph{});
  // With two paragraphs, no slot has position 7, so the child is left out without an error. Code
  // that removes paragraphs must adjust the positions behind them.
  b.retained.push_back({"<a:x/>", 7});
  b.body_properties.l_ins = TextInset(std::string("1px"));
  EXPECT_EQ(written(b), "error: DrawingML bodyPr has invalid @inset: 1px");
  b.body_properties.l_ins.reset();
  EXPECT_EQ(written(b), "<c:txPr><a:bodyPr/><a:p/><a:p/></c:txPr>");
  ListStyle style;
  style.levels[2] = DrawingParagraphProperties{};
  // Position 10 lies behind all nine levels, so this child follows a:lvl3pPr, which comes from
  // levels[2].
  style.retained.push_back({"<a:extLst/>", 10});
  b.list_style = style;
  EXPECT_EQ(written(b), "<c:txPr><a:bodyPr/><a:lstStyle><a:lvl3pPr/><a:extLst/></a:lstStyle><a:p/><a:p/></c:txPr>");
}

}  // namespace text_body_writer_test
}  // namespace tavro::drawing

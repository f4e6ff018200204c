// Tests of src/drawing/default_theme.cpp.
#include "drawing/default_theme.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing/theme_test_util.h"
#include "drawing/theme_writer.h"

namespace tavro::drawing {
namespace default_theme_test {

using testing::written;

// Pins the content of the built-in theme, first as raw text, then as the parsed model, and finally
// by writing the model back and comparing bytes. built_in parses the text afresh for each test
// that calls it, so the tests share no state. If parsing fails it records the failure and returns
// an empty Theme, and the checks that follow then run against that. The spot checks on colours,
// fonts and formats show which part changed when the byte comparison alone would only show that
// something did.
Theme built_in() {
  auto theme = read_built_in_theme();
  EXPECT_TRUE(theme.ok()) << theme.error().to_string();
  return theme.ok() ? *theme : Theme{};
}

TEST(BuiltInTheme, IsOneLineWithTheFixedDeclarationAndRoot) {
  EXPECT_EQ(kBuiltInThemeXml.size(), 8721u);
  EXPECT_EQ(kBuiltInThemeXml.find('\n'), std::string_view::npos);
  // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
  // test.
  EXPECT_EQ(kBuiltInThemeXml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                   "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                                   "name=\"Office Theme\"><a:themeElements>",
                                   0),
            0u);
}

TEST(BuiltInTheme, ColourScheme) {
  const Theme theme = built_in();
  EXPECT_EQ(theme.name, "Office Theme");
  EXPECT_TRUE(theme.extra_attributes.empty());
  const ColourScheme& c = theme.elements.colour_scheme;
  EXPECT_EQ(c.name, "Office");
  // Naming the variant type makes the comparison cover which alternative is held as well as its
  // value. The outer parentheses keep the commas inside the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(c.slots[0].colour.value, (decltype(c.slots[0].colour.value){SystemColour{"windowText", Rgb{0, 0, 0}}}));
  EXPECT_EQ(c.slots[1].colour.value, (decltype(c.slots[1].colour.value){SystemColour{"window", Rgb{255, 255, 255}}}));
  // Slots 2 to 11 in order, read as expected[i - 2]: slot 2 is 0E2841 and slot 11 is 96607D. The
  // table must grow along with kColourSlotCount.
  const Rgb expected[10] = {{0x0E, 0x28, 0x41}, {0xE8, 0xE8, 0xE8}, {0x15, 0x60, 0x82}, {0xE9, 0x71, 0x32},
                            {0x19, 0x6B, 0x24}, {0x0F, 0x9E, 0xD5}, {0xA0, 0x2B, 0x93}, {0x4E, 0xA7, 0x2E},
                            {0x46, 0x78, 0x86}, {0x96, 0x60, 0x7D}};
  for (size_t i = 2; i < kColourSlotCount; ++i) {
    SCOPED_TRACE(kColourSlotNames[i]);
    const auto* rgb = std::get_if<SrgbColour>(&c.slots[i].colour.value);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->rgb, expected[i - 2]);
    EXPECT_TRUE(c.slots[i].colour.modifiers.empty());
  }
}

TEST(BuiltInTheme, FontScheme) {
  // Binding to a member of the returned temporary keeps the whole Theme alive until the test ends.
  // That holds only while the chain is plain member access; going through a function that returns
  // a reference would leave f dangling.
  const FontScheme& f = built_in().elements.font_scheme;
  EXPECT_EQ(f.name, "Office");
  EXPECT_EQ(f.major_font.latin.typeface, "Aptos Display");
  EXPECT_EQ(f.minor_font.latin.typeface, "Aptos");
  for (const FontCollection* c : {&f.major_font, &f.minor_font}) {
    EXPECT_EQ(c->latin.extra_attributes, (ExtraAttributes{{"panose", "02110004020202020204"}}));
    EXPECT_EQ(c->ea.typeface, "");
    EXPECT_EQ(c->cs.typeface, "");
    EXPECT_TRUE(c->ea.extra_attributes.empty());
    // Must stop the test on a mismatch, because the rows below index the list up to entry 46.
    ASSERT_EQ(c->script_fonts.size(), 47u);
    EXPECT_TRUE(c->retained.empty());
  }
  struct Row {
    size_t index;
    const char* script;
    const char* major;
    const char* minor;
  };
  const Row rows[] = {
      {0, "Jpan", "游ゴシック Light", "游ゴシック"}, {1, "Hang", "맑은 고딕", "맑은 고딕"},
      {2, "Hans", "等线 Light", "等线"},          {4, "Arab", "Times New Roman", "Arial"},
      {6, "Thai", "Angsana New", "Cordia New"},   {10, "Khmr", "MoolBoran", "DaunPenh"},
      {27, "Viet", "Times New Roman", "Arial"},   {46, "Tfng", "Ebrima", "Ebrima"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.script);
    EXPECT_EQ(f.major_font.script_fonts[r.index].script, r.script);
    EXPECT_EQ(f.minor_font.script_fonts[r.index].script, r.script);
    EXPECT_EQ(f.major_font.script_fonts[r.index].typeface, r.major);
    EXPECT_EQ(f.minor_font.script_fonts[r.index].typeface, r.minor);
  }
}

TEST(BuiltInTheme, FormatSchemeAndRetainedChildren) {
  const Theme theme = built_in();
  const FormatScheme& m = theme.elements.format_scheme;
  EXPECT_EQ(m.name, "Office");
  EXPECT_EQ(m.fill_styles.fills.size(), 3u);
  EXPECT_EQ(m.line_styles.lines.size(), 3u);
  ASSERT_EQ(m.effect_styles.styles.size(), 3u);
  EXPECT_EQ(m.background_fill_styles.fills.size(), 3u);
  // The first style has an effect list that is present but empty, and it must still be written as
  // an element.
  EXPECT_EQ(written(*m.effect_styles.styles[0].effect_list), "<a:effectLst/>");
  EXPECT_NE(written(*m.effect_styles.styles[2].effect_list).find("<a:alpha val=\"63000\"/>"), std::string::npos);
  EXPECT_EQ(written(m.line_styles.lines[2]).rfind("<a:ln w=\"25400\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">", 0), 0u);
  ASSERT_EQ(theme.retained.size(), 3u);
  EXPECT_EQ(theme.retained[0].raw.rfind("<a:objectDefaults><a:lnDef>", 0), 0u);
  EXPECT_EQ(theme.retained[1].raw, "<a:extraClrSchemeLst/>");
  EXPECT_EQ(theme.retained[2].raw.rfind("<a:extLst>", 0), 0u);
  // Position 1 puts each kept child after one modelled child, themeElements. The three share that
  // position, so their order in the list is what keeps them in sequence on writing.
  for (const RetainedChild& r : theme.retained) EXPECT_EQ(r.position, 1u);
  EXPECT_TRUE(theme.elements.retained.empty());
}

TEST(BuiltInTheme, WritesBackByteForByte) {
  auto out = write_theme_part(built_in());
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(*out, kBuiltInThemeXml);
}

TEST(BuiltInTheme, FailureText) {
  EXPECT_EQ(built_in_theme_invalid_text(ThemeError::missing_child("theme")),
            "built-in Office theme is invalid: DrawingML theme requires theme");
}

}  // namespace default_theme_test
}  // namespace tavro::drawing

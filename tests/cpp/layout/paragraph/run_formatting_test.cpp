/*
 * Resolved run properties are turned into a format of size, baseline shift, toggles, kerning and
 * colour, and that format is then used to shape text. The LayoutInput supplies what a run can only
 * refer to, such as theme colours and typefaces. The property tests need no fonts; the shaping
 * tests load the built-in ones and compare widths with those measured by the fixtures.
 */
#include "layout/paragraph/run_formatting.h"

#include <gtest/gtest.h>

#include "paragraph_fixtures.h"
#include "text/output/color.h"

namespace tavro::layout {
namespace run_formatting_test {

using namespace paragraph_fixtures;

TEST(RunFormat, SizesShiftsAndToggles) {
  const LayoutInput input;
  oxml::CT_RPr r;
  // A run without w:sz is set at 11 points.
  EXPECT_DOUBLE_EQ(run_format(r, input).size, 11.0);
  // Sizes are in half-points, so 21 is 10.5 points.
  r.sz = oxml::HalfPoint{21};
  EXPECT_DOUBLE_EQ(run_format(r, input).size, 10.5);
  r.sz = oxml::HalfPoint{22};
  r.vert_align = "superscript";
  RunFormat f = run_format(r, input);
  // A superscript of 11 points is set at 0.58 of its size, 6.38, and raised by 0.33 of the full
  // size, 3.63.
  EXPECT_NEAR(f.size, 6.38, 1e-12);
  EXPECT_NEAR(f.baseline_shift, 3.63, 1e-12);
  // Also half-points: 6 raises the run by 3 more points, 3.63 + 3 = 6.63.
  r.position = 6;
  EXPECT_NEAR(run_format(r, input).baseline_shift, 6.63, 1e-12);
  r.position.reset();
  r.vert_align = "subscript";
  f = run_format(r, input);
  // Lowered by 0.14 of the full size: 11 x 0.14 = 1.54.
  EXPECT_NEAR(f.baseline_shift, -1.54, 1e-12);
  r.vert_align = "Superscript";  // exact tokens only
  EXPECT_DOUBLE_EQ(run_format(r, input).size, 11.0);
  r.bold = false;
  r.italic = true;
  // Twips: -10 / 20 = -0.5 points between characters.
  r.spacing = twips(-10);
  r.vanish = true;
  f = run_format(r, input);
  EXPECT_FALSE(f.bold);
  EXPECT_TRUE(f.italic);
  EXPECT_DOUBLE_EQ(f.character_spacing, -0.5);
  EXPECT_TRUE(f.hidden);
}

// Kerning applies at and above w:kern's size, measured against w:sz before a
// superscript shrinks it; 0 and no w:kern set the run unkerned.
TEST(RunFormat, KerningThreshold) {
  const LayoutInput input;
  struct Case {
    std::optional<unsigned> kern;
    std::optional<unsigned> sz;
    const char* vert_align;
    bool kerned;
  };
  // Both values are half-points. A run without w:sz counts as 22, so a threshold of 22 kerns it
  // and 23 does not. In the last row 32 reaches 28, although the superscript is set at 16 x 0.58 =
  // 9.28 points, below the threshold's 14.
  const Case cases[] = {
      {std::nullopt, 24, nullptr, false},
      {0, 24, nullptr, false},
      {2, std::nullopt, nullptr, true},   // 11 pt without w:sz
      {22, std::nullopt, nullptr, true},
      {23, std::nullopt, nullptr, false},
      {24, 24, nullptr, true},            // at the threshold
      {24, 23, nullptr, false},           // just below it
      {28, 32, "superscript", true},      // w:sz reaches it; the smaller set size does not matter
  };
  for (const Case& c : cases) {
    oxml::CT_RPr r;
    if (c.kern) r.kern = oxml::HalfPoint{*c.kern};
    if (c.sz) r.sz = oxml::HalfPoint{*c.sz};
    if (c.vert_align) r.vert_align = c.vert_align;
    // 99 stands for an unset value in the failure message.
    EXPECT_EQ(run_format(r, input).kerning, c.kerned) << c.kern.value_or(99) << " " << c.sz.value_or(99);
  }
}

TEST(RunFormat, UnderlineAndStrikeFromTheRevisionMarks) {
  const LayoutInput input;
  oxml::CT_RPr r;
  r.underline = oxml::ST_Underline::Double;
  EXPECT_EQ(run_format(r, input).underline, text::UnderlineKind::Double);
  // An insertion mark replaces the run's own double underline with a single one.
  EXPECT_EQ(run_format(r, input, /*inserted=*/true).underline, text::UnderlineKind::Single);
  // A deletion mark strikes the run, though no strike property is set.
  EXPECT_TRUE(run_format(r, input, false, /*deleted=*/true).strike);
  r.underline = oxml::ST_Underline::None;
  EXPECT_EQ(run_format(r, input).underline, text::UnderlineKind::None);
}

TEST(RunColour, ThemeSlotThenValueThenBlack) {
  LayoutInput input;
  // The only slot filled in, so that "accent2" below finds nothing and the lookup falls through to
  // the run's value.
  input.theme_colours.accent1 = "4472C4";
  oxml::CT_RPr r;
  EXPECT_EQ(resolve_run_color(r, input), (text::Color{0, 0, 0, 1}));
  r.color = "auto";
  EXPECT_EQ(resolve_run_color(r, input), (text::Color{0, 0, 0, 1}));
  r.color = "AUTO";  // not the auto value: read as hexadecimal, which it is not
  EXPECT_EQ(resolve_run_color(r, input), text::color_from_hex("AUTO"));
  r.color = "00FF00";
  EXPECT_EQ(resolve_run_color(r, input), (text::Color{0, 1, 0, 1}));
  r.color_theme = "accent2";  // a slot the theme lacks
  EXPECT_EQ(resolve_run_color(r, input), (text::Color{0, 1, 0, 1}));
  r.color_theme = "accent1";
  // The value 00FF00 is still set, so this shows the theme slot winning over it.
  EXPECT_EQ(resolve_run_color(r, input), text::color_from_hex("4472C4"));
}

TEST(Highlight, Table) {
  // No highlight gives an empty result, not a colour.
  EXPECT_EQ(highlight_color(oxml::ST_HighlightColor::None), std::nullopt);
  EXPECT_EQ(highlight_color(oxml::ST_HighlightColor::Yellow), (text::Color{1, 1, 0, 1}));
  EXPECT_EQ(highlight_color(oxml::ST_HighlightColor::DarkGreen), (text::Color{0, 0.392, 0, 1}));
  EXPECT_EQ(highlight_color(oxml::ST_HighlightColor::LightGray), (text::Color{0.827, 0.827, 0.827, 1}));
}

TEST(ThemeFonts, AsciiThenThemeSlot) {
  LayoutInput input;
  input.major_latin_typeface = "Caladea";
  input.minor_latin_typeface = "Carlito";
  oxml::CT_RPr r;
  EXPECT_EQ(resolve_theme_font_family(r, input), std::nullopt);
  r.font_ascii_theme = "majorHAnsi";
  EXPECT_EQ(resolve_theme_font_family(r, input), "Caladea");
  // The slot name only chooses between major and minor: even the Bidi name gives the Latin
  // typeface.
  r.font_ascii_theme = "minorBidi";
  EXPECT_EQ(resolve_theme_font_family(r, input), "Carlito");
  // Slot names are matched by case, so this one gives no family.
  r.font_ascii_theme = "MinorAscii";
  EXPECT_EQ(resolve_theme_font_family(r, input), std::nullopt);
  r.font_ascii = "Liberation Serif";
  EXPECT_EQ(resolve_theme_font_family(r, input), "Liberation Serif");
}

TEST(Capitals, FullCaseMapping) {
  // One letter may become two, so the result can be longer than the input.
  EXPECT_EQ(to_upper_case("straße"), "STRASSE");
  EXPECT_EQ(to_upper_case(""), "");
}

TEST(ShapeStyledText, MetricsSpacingAndStyle) {
  text::FontContext fonts{text::load_builtin_fonts()};
  RunFormat f;
  f.family = "Carlito";
  f.size = 12;
  f.character_spacing = 1.5;
  f.color = text::Color{1, 0, 0, 1};
  f.underline = text::UnderlineKind::Wave;
  const text::ShapedRun run = *shape_styled_text(fonts, f, "abc");
  const double plain = text_width(fonts, "Carlito", "abc", 12);
  ASSERT_EQ(run.advances.size(), 3u);
  // The spacing is added after each of the three characters, the last included: 3 x 1.5 = 4.5.
  EXPECT_NEAR(run.width, plain + 4.5, 1e-9);
  // The line gap is part of the sum: 12 x 2500 / 2048 is about 14.65 points.
  EXPECT_NEAR(run.ascent + run.descent + run.line_gap, 12 * kCarlitoLineEm, 1e-9);
  EXPECT_EQ(run.color, f.color);
  EXPECT_EQ(run.underline, text::UnderlineKind::Wave);
  EXPECT_DOUBLE_EQ(run.font_size, 12);
  EXPECT_FALSE(run.kerning);
}

// A kerned format shapes its pairs closer and marks the run, so that the line breaker
// shapes the pieces it cuts kerned too.
TEST(ShapeStyledText, KerningNarrowsKernedPairs) {
  text::FontContext fonts{text::load_builtin_fonts()};
  RunFormat f;
  f.family = "Carlito";
  f.size = 12;
  const text::ShapedRun plain = *shape_styled_text(fonts, f, "AVATAR");
  f.kerning = true;
  const text::ShapedRun kerned = *shape_styled_text(fonts, f, "AVATAR");
  EXPECT_TRUE(kerned.kerning);
  EXPECT_NEAR(plain.width, text_width(fonts, "Carlito", "AVATAR", 12), 1e-9);
  // The margin of half a point keeps a mere rounding difference from passing as kerning.
  EXPECT_LT(kerned.width, plain.width - 0.5);
  // Kerning moves the glyphs but must not replace them.
  EXPECT_EQ(kerned.glyph_ids, plain.glyph_ids);
}

}  // namespace run_formatting_test
}  // namespace tavro::layout

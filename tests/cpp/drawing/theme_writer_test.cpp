// Tests of src/drawing/theme_writer.cpp.
#include "drawing/theme_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "drawing/theme.h"
#include "drawing/theme_test_util.h"

namespace tavro::drawing {
namespace theme_writer_test {

using testing::kMinimalTheme;
using testing::replaced;

// EXPECT is used because ASSERT needs a function returning void. A failed read is therefore
// recorded, and the test goes on with an empty Theme. The error text is streamed only when the
// check fails, so error() is not called on a good result.
Theme read(std::string_view xml) {
  auto theme = read_theme_part(xml);
  EXPECT_TRUE(theme.ok()) << theme.error().to_string();
  return theme.ok() ? *theme : Theme{};
}

// As in read(), a failure is recorded and an empty string is returned, so the caller's own
// comparisons then fail as well.
std::string write(const Theme& theme) {
  auto out = write_theme_part(theme);
  EXPECT_TRUE(out.ok());
  return out.ok() ? *out : std::string();
}

// Ends before the closing bracket of the root tag, so that a test can append the attributes it
// expects.
constexpr std::string_view kRootStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

TEST(ThemeWriter, WritesTheModelInSchemaOrderAndReadsBackEqual) {
  const Theme theme = read(kMinimalTheme);
  // Comparing the text pins element order and spelling, which a comparison of models alone would
  // not notice.
  const std::string out = write(theme);
  // The minimal theme is in the writer's own spelling but for one RGB value in lower case.
  EXPECT_EQ(out, replaced(kMinimalTheme, "aabbcc", "AABBCC"));
  // The second read shows that no value was lost on the way, whatever the spelling.
  EXPECT_TRUE(read(out) == theme);
}

TEST(ThemeWriter, NamesAndRootAttributes) {
  Theme theme = read(kMinimalTheme);
  // An optional name that is reset leaves the attribute out, while the colour scheme's name, only
  // emptied, is still written as name="". The checks below tell the two apart.
  theme.name.reset();
  theme.elements.format_scheme.name.reset();
  theme.elements.colour_scheme.name.clear();
  theme.extra_attributes = {{"xmlns:r", "urn:r"}, {"x", "a&b\t\"c\""}};
  const std::string out = write(theme);
  // rfind with position 0 can match only at the very start, so this is a prefix test. It also
  // shows that the extra attributes follow the namespace declaration in list order and that no
  // name attribute is written.
  EXPECT_EQ(out.rfind(std::string(kRootStart) + " xmlns:r=\"urn:r\" x=\"a&amp;b&#x9;&quot;c&quot;\"><a:themeElements>", 0),
            0u)
      << out.substr(0, 200);
  EXPECT_NE(out.find("<a:clrScheme name=\"\">"), std::string::npos);
  EXPECT_NE(out.find("<a:fmtScheme><a:fillStyleLst>"), std::string::npos);
  // The second search begins one character after the first hit, so npos means there is no further
  // declaration.
  EXPECT_EQ(out.find("xmlns:a", out.find("xmlns:a") + 1), std::string::npos) << "xmlns:a is written once";
  // The tab and the quotes survive a second read (a literal tab would become a space).
  EXPECT_EQ(read(out).extra_attributes, theme.extra_attributes);
}

TEST(ThemeWriter, RetainedChildrenGoBackToTheirSlots) {
  Theme theme = read(kMinimalTheme);
  // The number is the count of modelled children that come before the fragment. With themeElements
  // as the only one here, 0 puts it before that element and 1 after it. Fragments with the same
  // number keep their list order, so objectDefaults stays ahead of extLst.
  theme.retained = {{"<a:objectDefaults/>", 1}, {"<a:extLst/>", 1}, {"<a:first/>", 0}};
  FontCollection& minor = theme.elements.font_scheme.minor_font;
  minor.script_fonts.push_back({"Hang", "H", {}, {}});
  // Four children come first: latin, ea, cs and the Jpan font. Position 4 therefore falls between
  // the Jpan font and the Hang font added above.
  minor.retained = {{"<x:between/>", 4}};
  minor.ea.retained = {{"<a:inner/>", 0}};
  theme.elements.format_scheme.line_styles.lines.clear();
  // A colour scheme has twelve colours, so its slots run from 0, before dk1, to 12, after
  // folHlink. Position 13 is the first one past the end.
  theme.elements.colour_scheme.retained = {{"<a:c0/>", 0}, {"<a:c12/>", 12}, {"<a:never/>", 13}};
  const std::string out = write(theme);
  EXPECT_NE(out.find("name=\"T\"><a:first/><a:themeElements>"), std::string::npos);
  EXPECT_NE(out.find("</a:themeElements><a:objectDefaults/><a:extLst/></a:theme>"), std::string::npos);
  EXPECT_NE(out.find("<a:font script=\"Jpan\" typeface=\"J\"/><x:between/><a:font script=\"Hang\" typeface=\"H\"/>"),
            std::string::npos);
  EXPECT_NE(out.find("<a:ea typeface=\"\"><a:inner/></a:ea>"), std::string::npos);
  EXPECT_NE(out.find("<a:lnStyleLst></a:lnStyleLst>"), std::string::npos);
  EXPECT_NE(out.find("<a:clrScheme name=\"C\"><a:c0/><a:dk1>"), std::string::npos);
  EXPECT_NE(out.find("<a:c12/></a:clrScheme>"), std::string::npos);
  EXPECT_EQ(out.find("never"), std::string::npos) << "a position that names no slot is not written";
  // The empty line style list written as start and end tag is read back as empty.
  auto again = read_theme_part(out);
  ASSERT_TRUE(again.ok()) << again.error().to_string();
  EXPECT_TRUE(again->elements.format_scheme.line_styles.lines.empty());
}

TEST(ThemeWriter, StyleEntriesAreCheckedAgain) {
  Theme theme = read(kMinimalTheme);
  FormatScheme& formats = theme.elements.format_scheme;
  // Each step puts right the previous entry before spoiling the next, so every write has a single
  // cause to report. One above the limit is the smallest width that must be refused.
  formats.line_styles.lines[0].width = kMaxLineWidth + 1;
  auto line = write_theme_part(theme);
  ASSERT_FALSE(line.ok());
  EXPECT_EQ(line.error().kind(), ThemeError::Kind::Line);
  formats.line_styles.lines[0].width.reset();
  // The fixture's effect style holds an empty effectLst, so there is an effect list to reach into.
  // A default shadow has no colour.
  formats.effect_styles.styles[0].effect_list->outer_shadow = OuterShadowEffect{};
  auto effect = write_theme_part(theme);
  ASSERT_FALSE(effect.ok());
  EXPECT_EQ(effect.error().to_string(), "DrawingML outerShdw requires a colour child");
  // A colour element kept as raw text counts as the colour child, so the shadow no longer stops
  // the write when the gradient below is tried.
  formats.effect_styles.styles[0].effect_list->outer_shadow->retained.push_back({"<a:hslClr/>", 0});
  GradientFill bad;
  bad.stops.push_back({-1, std::nullopt, {}});
  formats.background_fill_styles.fills.push_back(bad);
  auto fill = write_theme_part(theme);
  ASSERT_FALSE(fill.ok());
  // The fill's error arrives wrapped in a ThemeError with its value intact, so the whole error is
  // compared and not just its kind.
  EXPECT_EQ(fill.error(), ThemeError(FillError::gradient_stop_out_of_range(-1)));
}

// A value XML cannot carry (a C0 control, U+FFFE, U+FFFF) fails the write wherever it
// stands; before, it went into the part as a raw byte no reader accepts.
TEST(ThemeWriter, RefusesCharactersXmlCannotCarry) {
  // The message names the character but not where it stood, so one text serves all the cases.
  const std::string message = "invalid value: text holds U+0001, a character XML 1.0 does not allow";
  // Lambdas without captures convert to plain function pointers, which keeps the table simple; an
  // edit that captured something would not compile here. In the typeface, the hex escape ends at
  // the letter i because that is no hex digit. A following letter from a to f would be taken into
  // the escape.
  const std::vector<std::pair<const char*, void (*)(Theme&)>> cases = {
      {"theme name", [](Theme& t) { t.name = std::string("a\x01"); }},
      {"extra attribute", [](Theme& t) { t.extra_attributes = {{"x", "\x01"}}; }},
      {"colour scheme name", [](Theme& t) { t.elements.colour_scheme.name = "\x01"; }},
      {"typeface", [](Theme& t) { t.elements.font_scheme.minor_font.latin.typeface = "Ar\x01ial"; }},
  };
  for (const auto& [what, edit] : cases) {
    // A fresh theme for each case keeps one edit from causing the next case's error.
    Theme theme = read(kMinimalTheme);
    edit(theme);
    auto out = write_theme_part(theme);
    ASSERT_FALSE(out.ok()) << what;
    EXPECT_EQ(out.error().kind(), ThemeError::Kind::Xml) << what;
    EXPECT_EQ(out.error().to_string(), message) << what;
  }
  Theme theme = read(kMinimalTheme);
  // These three bytes are U+FFFF in UTF-8: well formed as an encoding, yet not an XML character,
  // so a check for valid UTF-8 alone would let them through.
  theme.name = std::string("\xEF\xBF\xBF");
  auto out = write_theme_part(theme);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().to_string(), "invalid value: text holds U+FFFF, a character XML 1.0 does not allow");
}

TEST(ThemeWriter, AStrictThemeStaysInItsNamespace) {
  // The fixture declares its namespace once, on the root, so replacing the first occurrence
  // converts the whole part.
  const std::string strict = replaced(kMinimalTheme, "http://schemas.openxmlformats.org/drawingml/2006/main",
                                      "http://purl.oclc.org/ooxml/drawingml/main");
  const std::string out = write(read(strict));
  EXPECT_NE(out.find("<a:theme xmlns:a=\"http://purl.oclc.org/ooxml/drawingml/main\" name=\"T\">"),
            std::string::npos);
}

}  // namespace theme_writer_test
}  // namespace tavro::drawing

/*
 * Turns VML watermarks into transformed groups for a header and compares the geometry with values
 * worked out by hand. Text or a picture is laid out in the box's own coordinates, and the group's
 * transform then places and turns that box on the page. A watermark that cannot be drawn is no
 * error: the call succeeds with an empty result and adds a message to the caller's diagnostics
 * vector, so each test also checks that vector.
 */
#include "layout/header/vml_watermark.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "text/font/builtin_fonts.h"

namespace vml_watermark_test {

using namespace tavro;
using namespace tavro::layout;

// Surrounding spaces, letter case and repeated leading hashes make no difference, and a name such
// as grey maps to its hex value. Otherwise six hex digits are needed: #1234 has too few and 12345g
// ends in a letter that is not one.
TEST(VmlWatermark, Colours) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"  Silver ", "c0c0c0"}, {"##FF0000", "ff0000"}, {"d9d9d9", "d9d9d9"}, {"grey", "808080"},
      {"#1234", std::nullopt}, {"transparent", std::nullopt}, {"", std::nullopt}, {"12345g", std::nullopt},
  };
  for (const auto& [colour, expected] : cases) EXPECT_EQ(watermark_colour_hex(colour), expected) << colour;
}

// The box centred in the text area of a Letter page with one-inch margins (text area
// 468 x 648 at (72, 72)).
TEST(VmlWatermark, TextIsCentredAndRotatedAboutTheBoxCentre) {
  text::FontContext fonts(text::load_builtin_fonts());
  std::vector<std::string> diagnostics;
  const PageGeometry geometry;
  struct Case {
    double rotation;
    double a, b, e, f;
  };
  // Unrotated, the box's corner is at (106, 346); turned a quarter, the corner moves so
  // that the centre stays.
  for (const Case& c : {Case{0, 1, 0, 106, 346}, Case{90, 0, 1, 356, 196}}) {
    oxml::VmlTextWatermark mark{"DRAFT", 400, 100, c.rotation, "silver", std::nullopt, 0.5};
    auto group = draw_vml_watermark(mark, "rId1", geometry, fonts, ImageTable{}, diagnostics);
    ASSERT_TRUE(group);
    // The outer check says the call succeeded, the inner one that there is something to draw.
    ASSERT_TRUE(*group);
    const text::TransformedGroup& g = **group;
    // For the quarter turn a is 0, b is 1 and c is -1, so keeping the centre at (306, 396) needs e
    // = 306 + 50 = 356 and f = 396 - 200 = 196.
    EXPECT_NEAR(g.transform.a, c.a, 1e-9);
    EXPECT_NEAR(g.transform.b, c.b, 1e-9);
    EXPECT_NEAR(g.transform.e, c.e, 1e-9) << c.rotation;
    EXPECT_NEAR(g.transform.f, c.f, 1e-9) << c.rotation;
    // The centre of the box lands on the centre of the text area.
    const double cx = g.transform.a * 200 + g.transform.c * 50 + g.transform.e;
    const double cy = g.transform.b * 200 + g.transform.d * 50 + g.transform.f;
    EXPECT_NEAR(cx, 72 + 234, 1e-9);
    EXPECT_NEAR(cy, 72 + 324, 1e-9);
    EXPECT_EQ(g.opacity, 0.5);
    ASSERT_EQ(g.children.size(), 1u);
    const auto* t = std::get_if<text::PlainText>(&g.children[0]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "DRAFT");
    // The width limit is 400 / 3.1, about 129, so the height limit of 62 wins.
    EXPECT_NEAR(t->size, 62, 1e-9);  // min(0.62 x 100, 400 / (0.62 x 5))
    EXPECT_NEAR(t->color.r, 0xc0 / 255.0, 1e-9);
    // The opacity of 0.5 sits on the group alone; putting it in the colour as well would fade the
    // text twice.
    EXPECT_EQ(t->color.a, 1);
    double advance = 0;
    for (double x : t->advances) advance += x;
    EXPECT_NEAR(t->x, (400 - advance) / 2, 1e-9);
  }
  EXPECT_TRUE(diagnostics.empty());
}

TEST(VmlWatermark, SizesAndFailures) {
  text::FontContext fonts(text::load_builtin_fonts());
  const PageGeometry geometry;
  std::vector<std::string> diagnostics;
  auto size_of = [&](const std::string& text, double w, double h) {
    oxml::VmlTextWatermark mark{text, w, h, 0, "red", "Liberation Sans", 1};
    auto group = draw_vml_watermark(mark, "rId1", geometry, fonts, ImageTable{}, diagnostics);
    EXPECT_TRUE(group && *group);
    // Returning 0 when nothing was drawn makes the caller's size check fail instead of
    // dereferencing an empty result.
    return group && *group ? std::get<text::PlainText>((**group).children[0]).size : 0.0;
  };
  // Height gives 0.62 x 10 = 6.2 and width 100 / 0.62, about 161; counting zero characters would
  // divide by zero.
  EXPECT_NEAR(size_of("", 100, 10), 6.2, 1e-9);                      // an empty text counts as one character
  EXPECT_EQ(size_of(std::string(10000, 'x'), 10, 100), 1.0);         // never below one point
  // This has to come before the failing cases below, which write to the same vector.
  EXPECT_TRUE(diagnostics.empty());

  oxml::VmlTextWatermark bad{"X", 10, 10, 0, "#1234", std::nullopt, 1};
  auto none = draw_vml_watermark(bad, "rId1", geometry, fonts, ImageTable{}, diagnostics);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  oxml::VmlImageWatermark picture{"rId9", 10, 10, 0, 1};
  auto missing = draw_vml_watermark(picture, "rId1", geometry, fonts, ImageTable{}, diagnostics);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  EXPECT_EQ(diagnostics, (std::vector<std::string>{"VML watermark colour #1234 is unsupported",
                                                   "VML watermark image relationship rId9 in header rId1 was not resolved"}));
}

TEST(VmlWatermark, PictureFillsTheBox) {
  text::FontContext fonts(text::load_builtin_fonts());
  std::unordered_map<std::string, LayoutImage> images;
  // The key joins the header's relationship id with the picture's own, so it must use the same
  // rId1 that is passed to the draw call.
  images[story_image_key("rId1", "rId9")] = LayoutImage{SharedBytes(std::string("\x89PNG")), "image/png"};
  const ImageTable table = build_image_table(images);
  std::vector<std::string> diagnostics;
  oxml::VmlImageWatermark picture{"rId9", 40, 30, 0, 0.25};
  auto group = draw_vml_watermark(picture, "rId1", PageGeometry{}, fonts, table, diagnostics);
  ASSERT_TRUE(group && *group);
  const auto* image = std::get_if<text::Image>(&(**group).children[0]);
  ASSERT_NE(image, nullptr);
  // The rectangle starts at the origin because the position on the page is carried by the group's
  // transform.
  EXPECT_EQ(image->rect, (text::Rect{0, 0, 40, 30}));
  EXPECT_EQ(image->data.size(), 4u);
  EXPECT_EQ(image->format_hint, "image/png");
  EXPECT_EQ((**group).opacity, 0.25);
  EXPECT_TRUE(diagnostics.empty());
}

}  // namespace vml_watermark_test

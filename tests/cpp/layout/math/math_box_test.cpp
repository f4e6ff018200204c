/*
 * Checks the boxes that formulas are built from: joining them in a row, placing one inside
 * another, stretching glyphs and laying out text. A box carries a width, an ascent, a descent and
 * a content group whose transform positions what is inside, so the tests compare both the sizes
 * and the transforms. Vertical positions grow downwards.
 */
#include "layout/math/math_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "math_fixtures.h"

namespace tavro::layout {
namespace math_box_test {

using namespace math_fixtures;

// A box with sizes but no content is enough where only the placing matters.
MathBox sized(double width, double ascent, double descent) {
  MathBox b;
  b.width = width;
  b.ascent = ascent;
  b.descent = descent;
  return b;
}

TEST(JoinMathBoxes, BaselinesLineUpAndGapsNeverShrink) {
  struct Case {
    const char* name;
    double gap;
    double second_x;
    double width;
  };
  // The second box starts at 5 + 2 = 7 and the row ends at 7 + 5 = 12. A negative or NaN gap is
  // taken as 0, so boxes cannot overlap and NaN does not spread into the width.
  const Case cases[] = {
      {"positive gap", 2.0, 7.0, 12.0},
      {"negative gap counts as 0", -1.0, 5.0, 10.0},
      {"NaN gap counts as 0", std::numeric_limits<double>::quiet_NaN(), 5.0, 10.0},
  };
  for (const Case& c : cases) {
    std::vector<MathBox> boxes;
    boxes.push_back(sized(5, 8, 1));
    boxes.push_back(sized(5, 12, 3));
    const MathBox j = join_math_boxes(std::move(boxes), c.gap);
    EXPECT_DOUBLE_EQ(j.width, c.width) << c.name;
    EXPECT_DOUBLE_EQ(j.ascent, 12) << c.name;
    EXPECT_DOUBLE_EQ(j.descent, 3) << c.name;
    ASSERT_EQ(j.content.children.size(), 2u) << c.name;
    // The taller ascent is 12 and this box has 8, so it moves down by 12 - 8 = 4 to share the
    // baseline.
    EXPECT_DOUBLE_EQ(group_at(j.content, 0).transform.f, 4) << c.name;  // 4 points lower
    EXPECT_DOUBLE_EQ(group_at(j.content, 1).transform.f, 0) << c.name;
    EXPECT_DOUBLE_EQ(group_at(j.content, 1).transform.e, c.second_x) << c.name;
  }
  const MathBox none = join_math_boxes({}, 3.0);
  EXPECT_TRUE(none.content.children.empty());
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.ascent, 0);
  EXPECT_EQ(none.descent, 0);
}

TEST(PlaceMathBox, KeepsTheChildsTransformAndTranslatesAfterIt) {
  MathBox parent;
  MathBox child = sized(1, 1, 1);
  // The move is added to the offsets unscaled: 3 + 10 = 13 and 4 + 20 = 24.
  child.content.transform = text::Transform{1.1, 0, 0, 2, 3, 4};
  place_math_box(parent, std::move(child), 10, 20);
  const text::Transform& t = group_at(parent.content, 0).transform;
  EXPECT_EQ(t, (text::Transform{1.1, 0, 0, 2, 13, 24}));
}

TEST(StretchMathBox, GrowsShortGlyphsAtMostFourTimes) {
  struct Case {
    double target;
    double factor;  // 1: untouched
  };
  // The glyph is 8 + 2 = 10 high, so 15 asks for a factor of 1.5, while 100 asks for 10 and is
  // held at 4. Targets up to its own height change nothing.
  const Case cases[] = {{5, 1}, {10, 1}, {15, 1.5}, {100, 4}};
  for (const Case& c : cases) {
    MathBox g = sized(3, 8, 2);
    g.content.transform = text::Transform{1.1, 0, 0, 1, 0, 0};
    stretch_math_box(g, c.target);
    EXPECT_DOUBLE_EQ(g.ascent, 8 * c.factor) << c.target;
    EXPECT_DOUBLE_EQ(g.descent, 2 * c.factor) << c.target;
    EXPECT_DOUBLE_EQ(g.width, 3) << c.target;
    // A real stretch replaces the whole transform, whereas an untouched glyph keeps its widening
    // of 1.1.
    const text::Transform expected =
        c.factor == 1 ? text::Transform{1.1, 0, 0, 1, 0, 0} : text::Transform{1, 0, 0, c.factor, 0, 0};
    EXPECT_EQ(g.content.transform, expected) << c.target;
  }
  // With no height there is no ratio to compute, so the box must stay as it is.
  MathBox flat = sized(3, 0, 0);
  stretch_math_box(flat, 10);
  EXPECT_EQ(flat.content.transform, text::Transform{});
}

class MathTextTest : public ::testing::Test, protected MathFixture {};

TEST_F(MathTextTest, IsOnePlainTextWidenedFromTheLeftEdge) {
  auto box = lay_out_math_text("x", context, false, true, 10, "p");
  ASSERT_TRUE(box);
  ASSERT_EQ(box->content.children.size(), 1u);
  const auto& t = std::get<text::PlainText>(box->content.children[0]);
  EXPECT_EQ(box->content.transform, (text::Transform{1.1, 0, 0, 1, 0, 0}));
  ASSERT_EQ(t.advances.size(), 1u);
  // The widening is in the group's transform, so the text keeps its natural advances and the box
  // width has to include the factor.
  EXPECT_NEAR(box->width, t.advances[0] * 1.1, 1e-9);
  EXPECT_EQ(t.x, 0);
  EXPECT_DOUBLE_EQ(t.baseline, box->ascent);
  EXPECT_EQ(t.size, 10);
  EXPECT_EQ(t.italic, 1);
  EXPECT_EQ(t.bold, 0);
  EXPECT_EQ(t.text, "x");
  const text::LoadedFont* face = fonts.find_loaded(t.font);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->family, "Caladea");
  EXPECT_NEAR(box->ascent, face->ascender * 10.0 / face->units_per_em, 1e-9);
  // The font's descender is negative below the baseline, while a box's descent is positive.
  EXPECT_NEAR(box->descent, -face->descender * 10.0 / face->units_per_em, 1e-9);
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(MathTextTest, AnUnavailableGlyphIsReportedOnceWithThePath) {
  auto box = lay_out_math_text("\uE000\uE001x", context, false, false, 10, "eq/expression/2");
  ASSERT_TRUE(box);
  // Two characters lack a glyph, yet the whole text gives a single message.
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0], "OfficeMath text at eq/expression/2 contains an unavailable glyph");
}

}  // namespace math_box_test
}  // namespace tavro::layout

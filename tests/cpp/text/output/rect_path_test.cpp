/*
 * Checks the outline rect_to_path builds from an origin and a size, with commands compared as
 * free-standing types and the closing edge left to Close.
 */
#include "text/output/rect_path.h"

#include <gtest/gtest.h>

namespace tavro::text {
namespace rect_path_test {

TEST(RectToPath, CornersInOrderThenClose) {
  const Path p = rect_to_path({1, 2, 10, 5});
  const std::vector<PathCommand> want = {MoveTo{{1, 2}}, LineTo{{11, 2}}, LineTo{{11, 7}},
                                           LineTo{{1, 7}}, Close{}};
  EXPECT_EQ(p.commands, want);
  EXPECT_EQ(p.fill_rule, FillRule::NonZero);
}

TEST(RectToPath, NegativeWidthIsNotNormalised) {
  const Path p = rect_to_path({10, 0, -4, 3});
  // The start stays at x = 10 rather than moving to the smaller 10 - 4 = 6.
  const std::vector<PathCommand> want = {MoveTo{{10, 0}}, LineTo{{6, 0}}, LineTo{{6, 3}},
                                           LineTo{{10, 3}}, Close{}};
  EXPECT_EQ(p.commands, want);
}

}  // namespace rect_path_test
}  // namespace tavro::text

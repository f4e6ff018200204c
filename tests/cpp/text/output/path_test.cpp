/*
 * Checks that rect_to_path starts at the given origin, goes along the width and then the height,
 * and closes without repeating the first point.
 */
#include "text/output/path.h"

#include <gtest/gtest.h>

namespace tavro::text {
namespace path_test {

TEST(RectToPath, CornersInOrderThenClose) {
  const Path p = rect_to_path({1, 2, 10, 5});
  const std::vector<Path::Command> want = {Path::MoveTo{{1, 2}}, Path::LineTo{{11, 2}}, Path::LineTo{{11, 7}},
                                           Path::LineTo{{1, 7}}, Path::Close{}};
  EXPECT_EQ(p.commands, want);
  EXPECT_EQ(p.fill_rule, FillRule::NonZero);
}

TEST(RectToPath, NegativeWidthIsNotNormalised) {
  const Path p = rect_to_path({10, 0, -4, 3});
  // The far side is at 10 - 4 = 6, so the corners run the opposite way round.
  const std::vector<Path::Command> want = {Path::MoveTo{{10, 0}}, Path::LineTo{{6, 0}}, Path::LineTo{{6, 3}},
                                           Path::LineTo{{10, 3}}, Path::Close{}};
  EXPECT_EQ(p.commands, want);
}

}  // namespace path_test
}  // namespace tavro::text

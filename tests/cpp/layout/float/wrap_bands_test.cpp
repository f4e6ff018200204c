// How floats narrow the lines beside them and push text below them. The paragraph's
// text runs from x 90 to 540 (centre 315); its lines are 12 high from y 100.
#include "layout/float/wrap_bands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wrap_bands_test {

using namespace tavro;
using namespace tavro::layout;
using oxml::WrapType;

std::vector<text::LayoutLine> wrap_test_lines(std::size_t count) {
  std::vector<text::LayoutLine> lines(count);
  for (text::LayoutLine& line : lines) line.height = 12;
  return lines;
}

// The wrap distances start at zero; a case that needs one sets the field afterwards.
FloatRect wrap_test_float(double x, double y, double w, double h, WrapType wrap = WrapType::Square) {
  return {x, y, w, h, 0, 0, 0, 0, wrap};
}

TEST(WrapBands, Table) {
  struct Case {
    std::string name;
    std::vector<FloatRect> floats;
    double push_down;
    // Both lists hold one amount per line and must be equally long, since the size of the left one
    // also sets how many lines are laid out.
    std::vector<double> left;
    // Amounts run from the column's edge to the float's far side, not over the float's own width:
    // floats ending at 140 and 160 take 50 + 70 = 120 from the left, and one starting at 440 takes
    // 540 - 440 = 100 from the right.
    std::vector<double> right;
  };
  FloatRect with_distances = wrap_test_float(440, 124, 100, 10);
  // The left edge moves from 440 to 431, so the lines lose 540 - 431 = 109.
  with_distances.dist_left = 9;
  with_distances.dist_top = 12;  // reaches up to line 1 (112..124), not into line 0
  // It covers y 90 to 110 and keeps 6 more clear, so text starting at 100 moves to 116, a push of
  // 16.
  FloatRect pushed_with_gap = wrap_test_float(90, 90, 450, 20, WrapType::TopAndBottom);
  pushed_with_gap.dist_bottom = 6;
  // The pushed case moves its lines by 10 to 110 and 122, so the float at 110 to 120 meets only
  // the first; unpushed, both would meet it.
  const Case cases[] = {
      {"square at the right narrows only the lines beside it", {wrap_test_float(440, 112, 100, 24)}, 0,
       {0, 0, 0, 0}, {0, 100, 100, 0}},
      {"two on the left of one line add up",
       {wrap_test_float(90, 100, 50, 12), wrap_test_float(140, 100, 20, 12)}, 0, {120, 0}, {0, 0}},
      {"a float centred on the column's centre narrows the right", {wrap_test_float(265, 100, 100, 12)}, 0,
       {0}, {275}},
      {"wrap distances widen both the band and the amount", {with_distances}, 0, {0, 0, 0, 0}, {0, 109, 109, 0}},
      {"none narrows nothing", {wrap_test_float(90, 100, 100, 50, WrapType::None)}, 0, {0, 0}, {0, 0}},
      {"a band touching a line's edge does not meet it", {wrap_test_float(90, 112, 10, 12)}, 0, {0, 10, 0},
       {0, 0, 0}},
      {"top and bottom over the top pushes below it plus its distance", {pushed_with_gap}, 16, {0, 0}, {0, 0}},
      {"top and bottom starting lower narrows like square", {wrap_test_float(90, 130, 100, 12,
                                                                            WrapType::TopAndBottom)},
       0, {0, 0, 100}, {0, 0, 0}},
      {"pushed lines meet the floats where they now stand",
       {wrap_test_float(90, 80, 450, 30, WrapType::TopAndBottom), wrap_test_float(90, 110, 40, 10)}, 10, {40, 0},
       {0, 0}},
      {"a float outside the column reduces nothing", {wrap_test_float(0, 100, 60, 12)}, 0, {0}, {0}},
      {"through and tight wrap like square", {wrap_test_float(500, 100, 40, 12, WrapType::Through),
                                              wrap_test_float(500, 112, 40, 12, WrapType::Tight)},
       0, {0, 0}, {40, 40}},
  };
  for (const Case& c : cases) {
    const WrapBands bands = wrap_bands(c.floats, 100, 90, 540, wrap_test_lines(c.left.size()));
    EXPECT_DOUBLE_EQ(bands.push_down, c.push_down) << c.name;
    EXPECT_EQ(bands.left, c.left) << c.name;
    EXPECT_EQ(bands.right, c.right) << c.name;
  }
}

}  // namespace wrap_bands_test

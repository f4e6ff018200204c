// Tested by tests/cpp/layout/float/wrap_bands_test.cpp.
#include "layout/float/wrap_bands.h"

#include <algorithm>

namespace tavro::layout {
namespace {

// A top-and-bottom float counts as pushing when it starts no lower than a point below
// the paragraph's top, so that one placed at the paragraph's own top moves its text.
constexpr double kWrapPushSlack = 1;

// With y0 at 100, a float whose band starts at 100.5 pushes and one starting at 102 does not. A
// band that ends exactly at y0 is already past and does not push either.
bool wrap_pushes_down(const FloatRect& f, double y0) {
  return f.wrap == oxml::WrapType::TopAndBottom && f.y - f.dist_top <= y0 + kWrapPushSlack &&
         f.y + f.height + f.dist_bottom > y0;
}

}  // namespace

bool WrapBands::narrowed() const {
  const auto positive = [](double v) { return v > 0; };
  return std::any_of(left.begin(), left.end(), positive) || std::any_of(right.begin(), right.end(), positive);
}

WrapBands wrap_bands(std::span<const FloatRect> exclusions, double y0, double x_left, double x_right,
                     std::span<const text::LayoutLine> lines) {
  WrapBands bands;
  bands.left.assign(lines.size(), 0);
  bands.right.assign(lines.size(), 0);
  for (const FloatRect& f : exclusions) {
    if (f.wrap == oxml::WrapType::None || !wrap_pushes_down(f, y0)) continue;
    // The lowest band end wins rather than the sum: with y0 at 100, bands ending at 130 and 150
    // push by 50. This loop must finish before the next, which places the lines below the final
    // push.
    bands.push_down = std::max(bands.push_down, f.y + f.height + f.dist_bottom - y0);
  }
  const double centre = (x_left + x_right) * 0.5;
  for (const FloatRect& f : exclusions) {
    // A top-and-bottom float starting further down the paragraph is not skipped here; it narrows
    // one side like the others.
    if (f.wrap == oxml::WrapType::None || wrap_pushes_down(f, y0)) continue;
    const bool left_side = f.x + f.width * 0.5 < centre;
    const double amount = left_side ? f.x + f.width + f.dist_right - x_left : x_right - (f.x - f.dist_left);
    // A float that stays outside the column takes nothing; written this way, the test also skips a
    // NaN.
    if (!(amount > 0)) continue;
    const double band_top = f.y - f.dist_top;
    const double band_bottom = f.y + f.height + f.dist_bottom;
    double top = y0 + bands.push_down;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const double bottom = top + lines[k].height;
      // The comparisons are strict, so a line that merely touches the band's edge keeps its width.
      if (top < band_bottom && bottom > band_top) (left_side ? bands.left : bands.right)[k] += amount;
      top = bottom;
    }
  }
  return bands;
}

}  // namespace tavro::layout

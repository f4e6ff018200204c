// wrap_bands: how the floats that overlap a paragraph narrow its lines. A
// top-and-bottom float reaching over the paragraph's top pushes its first line below
// it; every other float narrows the side of the text column its centre lies on, for
// each line whose band it meets, by how far it reaches into the column (its distance
// from the text included). Several floats on one side of a line add up.
// Tested by tests/cpp/layout/float/wrap_bands_test.cpp.
//
//   WrapBands bands = wrap_bands(exclusions, y0, x_left, x_right, paragraph.lines);
//
// Linear in the floats times the lines; never fails.
#ifndef TAVRO_LAYOUT_FLOAT_WRAP_BANDS_H_
#define TAVRO_LAYOUT_FLOAT_WRAP_BANDS_H_

#include <span>
#include <vector>

#include "layout/float/float_rect.h"
#include "text/layout_line.h"

namespace tavro::layout {

struct WrapBands {
  double push_down = 0;        // of the first line, in points
  std::vector<double> left;    // reduction of each line's left side
  std::vector<double> right;   // of its right side
  bool narrowed() const;       // some line has a reduction
};

// `y0`: the top of the paragraph's first line on the page; `x_left`, `x_right`: the
// edges of its text (indents included). The lines stand one below the other from
// y0 + push_down with their present heights.
WrapBands wrap_bands(std::span<const FloatRect> exclusions, double y0, double x_left, double x_right,
                     std::span<const text::LayoutLine> lines);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOAT_WRAP_BANDS_H_

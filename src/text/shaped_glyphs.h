// ShapedGlyphs: one text shaped in one face at one size, as measured by
// shape_text_run (text/font/shaping_cache.h): glyphs and their horizontal advances,
// without offsets or a cluster map.
#ifndef TAVRO_TEXT_SHAPED_GLYPHS_H_
#define TAVRO_TEXT_SHAPED_GLYPHS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavro::text {

struct ShapedGlyphs {
  std::vector<uint16_t> glyph_ids;  // in output order, each the engine's id modulo 65536
  std::vector<double> advances;     // one per glyph, points
  double width = 0;                 // the sum of `advances`
  friend bool operator==(const ShapedGlyphs&, const ShapedGlyphs&) = default;
};

// How many glyphs a text shapes to and the sum of their advances: what a measurement
// needs of ShapedGlyphs, without the arrays.
struct ShapedExtent {
  std::size_t glyphs = 0;
  double width = 0;
};

}  // namespace tavro::text

#endif  // TAVRO_TEXT_SHAPED_GLYPHS_H_

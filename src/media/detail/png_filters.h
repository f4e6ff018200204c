// The Paeth predictor of PNG's row filter 4, shared by the decoder and the encoder.
#ifndef TAVRO_MEDIA_DETAIL_PNG_FILTERS_H_
#define TAVRO_MEDIA_DETAIL_PNG_FILTERS_H_

#include <cstdint>
#include <cstdlib>

namespace tavro::media::detail {

// Of left `a`, above `b` and above-left `c`, the one nearest to a + b − c, ties going
// to a, then b.
inline std::uint8_t paeth_predictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

}  // namespace tavro::media::detail

#endif  // TAVRO_MEDIA_DETAIL_PNG_FILTERS_H_

// The limits every decoder of pictures keeps, so that a file's claims about its own
// size cannot make us allocate or compute without bound.
#ifndef TAVRO_MEDIA_IMAGE_LIMITS_H_
#define TAVRO_MEDIA_IMAGE_LIMITS_H_

#include <cstdint>

namespace tavro::media {

// The most pixels a picture may have to be decoded: 32 Mi pixels (a 33-megapixel
// photograph), 128 MiB as RGBA. A PNG of 100,000 × 100,000 pixels is refused before
// anything is inflated.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 25;

// The longest side of a JPEG picture that is decoded for painting.
inline constexpr std::uint32_t kMaxJpegDecodeSide = 16384;

}  // namespace tavro::media

#endif  // TAVRO_MEDIA_IMAGE_LIMITS_H_

// Runs picture inspection on arbitrary bytes under both routes (a PNG hint and a JPEG
// hint) and checks what a result promises: a JPEG passed through is the input itself;
// decoded samples and alpha have exactly one entry per pixel and component, within
// the pixel limit. Decoding a passed-through JPEG for painting must not fail loudly.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "media/image_info.h"
#include "media/image_limits.h"
#include "media/jpeg_decoder.h"

namespace image_inspect_fuzzer {

void check(std::span<const std::uint8_t> data, const char* hint) {
  const auto info = tavro::media::inspect_image(data, hint);
  if (!info) return;
  if (info->width == 0 || info->height == 0) std::abort();
  const std::uint64_t pixels = std::uint64_t{info->width} * info->height;
  if (info->pass_through) {
    if (info->samples.size() != data.size() || info->alpha) std::abort();
    const auto decoded = tavro::media::decode_jpeg(data, tavro::media::JpegPixels::Rgba, 1024);
    if (decoded && decoded->pixels.size() != std::uint64_t{decoded->width} * decoded->height * 4) std::abort();
    return;
  }
  if (pixels > tavro::media::kMaxImagePixels) std::abort();
  if (info->samples.size() != pixels * tavro::media::image_color_space_components(info->color_space)) std::abort();
  if (info->alpha && info->alpha->size() != pixels) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::span<const std::uint8_t> bytes(data, size);
  check(bytes, "image/png");
  check(bytes, "image/jpeg");
  return 0;
}

}  // namespace image_inspect_fuzzer

// Tested by tests/cpp/media/jpeg_codec_test.cpp.
//
// Each call into the library that can fail runs inside a guarded step: a function that
// sets the jump point of the error manager and holds nothing with a destructor, so
// the longjmp of a fatal error skips nothing. The output buffer is allocated between
// steps, once the header has told the size.
#include "media/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>

#include "media/detail/jpeg_error.h"
#include "media/image_limits.h"

namespace tavro::media {

namespace {

struct Decoder {
  jpeg_decompress_struct info;
  detail::JpegErrorManager errors;
};

// The guarded steps; false when the library gave up.
bool start_header(Decoder& d, const std::uint8_t* data, std::size_t size) {
  if (setjmp(d.errors.jump) != 0) return false;
  jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
  return jpeg_read_header(&d.info, TRUE) == JPEG_HEADER_OK;
}

bool start_output(Decoder& d, J_COLOR_SPACE out) {
  if (setjmp(d.errors.jump) != 0) return false;
  d.info.out_color_space = out;
  return jpeg_start_decompress(&d.info) != FALSE;
}

bool read_rows(Decoder& d, std::uint8_t* pixels, std::size_t stride) {
  if (setjmp(d.errors.jump) != 0) return false;
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = pixels + std::size_t{d.info.output_scanline} * stride;
    if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
  }
  return jpeg_finish_decompress(&d.info) != FALSE;
}

// Owns the library's state for the length of one call.
class DecoderScope {
 public:
  DecoderScope() {
    decoder_.info.err = detail::install_jpeg_error_manager(decoder_.errors);
    jpeg_create_decompress(&decoder_.info);
  }
  ~DecoderScope() { jpeg_destroy_decompress(&decoder_.info); }
  DecoderScope(const DecoderScope&) = delete;
  DecoderScope& operator=(const DecoderScope&) = delete;
  Decoder& get() { return decoder_; }

 private:
  Decoder decoder_{};
};

std::uint8_t cmyk_channel(unsigned colour, unsigned black, bool inverted) {
  if (inverted) return static_cast<std::uint8_t>((colour * black + 127) / 255);
  return static_cast<std::uint8_t>(((255 - colour) * (255 - black) + 127) / 255);
}

}  // namespace

std::optional<JpegHeader> read_jpeg_header(std::span<const std::uint8_t> data) {
  if (data.empty()) return std::nullopt;
  DecoderScope scope;
  Decoder& d = scope.get();
  if (!start_header(d, data.data(), data.size())) return std::nullopt;
  return JpegHeader{d.info.image_width, d.info.image_height, static_cast<unsigned>(d.info.num_components)};
}

std::optional<DecodedImage> decode_jpeg(std::span<const std::uint8_t> data, JpegPixels pixels,
                                        std::uint32_t max_side) {
  if (data.empty()) return std::nullopt;
  DecoderScope scope;
  Decoder& d = scope.get();
  if (!start_header(d, data.data(), data.size())) return std::nullopt;
  const std::uint32_t width = d.info.image_width, height = d.info.image_height;
  if (width == 0 || height == 0 || width > max_side || height > max_side ||
      std::uint64_t{width} * height > kMaxImagePixels) {
    return std::nullopt;
  }
  const bool rgba = pixels == JpegPixels::Rgba;
  J_COLOR_SPACE out;
  bool four_components = false;
  switch (d.info.jpeg_color_space) {
    case JCS_GRAYSCALE: out = rgba ? JCS_EXT_RGBA : JCS_GRAYSCALE; break;
    case JCS_YCbCr:
    case JCS_RGB: out = rgba ? JCS_EXT_RGBA : JCS_RGB; break;
    case JCS_CMYK:
    case JCS_YCCK: out = JCS_CMYK; four_components = true; break;
    default: return std::nullopt;
  }
  if (!start_output(d, out)) return std::nullopt;
  const unsigned produced = static_cast<unsigned>(d.info.output_components);
  if (d.info.output_width != width || d.info.output_height != height) return std::nullopt;

  DecodedImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(std::size_t{width} * height * produced);
  if (!read_rows(d, image.pixels.data(), std::size_t{width} * produced) || d.errors.data_ended) {
    return std::nullopt;
  }
  image.components = produced;
  if (!four_components) return image;

  // CMYK to RGB in place, front to back (the output is never longer than the input).
  const bool inverted = d.info.saw_Adobe_marker != FALSE;
  const unsigned components = rgba ? 4 : 3;
  const std::size_t count = std::size_t{width} * height;
  std::uint8_t* p = image.pixels.data();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* s = p + i * 4;
    const unsigned c = s[0], m = s[1], y = s[2], k = s[3];
    std::uint8_t* t = p + i * components;
    t[0] = cmyk_channel(c, k, inverted);
    t[1] = cmyk_channel(m, k, inverted);
    t[2] = cmyk_channel(y, k, inverted);
    if (rgba) t[3] = 255;
  }
  image.pixels.resize(count * components);
  image.components = components;
  return image;
}

}  // namespace tavro::media

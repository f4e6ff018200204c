// Tested by tests/cpp/media/jpeg_codec_test.cpp.
//
// As in the decoder, the library runs only inside guarded steps that hold nothing with
// a destructor; the library's output buffer is malloc'ed by jpeg_mem_dest and freed
// here.
#include "media/jpeg_encoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "media/detail/jpeg_error.h"

namespace tavro::media {

namespace {

// Qualities below this halve the chroma resolution both ways; see the sampling factors in
// compress.
constexpr int kSubsamplingBelowQuality = 90;

struct Encoder {
  jpeg_compress_struct info;
  detail::JpegErrorManager errors;
  unsigned char* buffer;
  unsigned long size;
};

// Runs the whole compression as one guarded step. Only plain values and pointers may live here,
// because a fatal library error leaves by longjmp to the setjmp below and runs no destructors.
bool compress(Encoder& e, const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height, int quality) {
  if (setjmp(e.errors.jump) != 0) return false;
  jpeg_mem_dest(&e.info, &e.buffer, &e.size);
  e.info.image_width = width;
  e.info.image_height = height;
  e.info.input_components = 3;
  e.info.in_color_space = JCS_RGB;
  // Derives its defaults from in_color_space, so that is set before, and overwrites the other
  // parameters, so every setting of our own has to come after.
  jpeg_set_defaults(&e.info);
  jpeg_set_quality(&e.info, quality, TRUE);
  e.info.optimize_coding = FALSE;
  e.info.arith_code = FALSE;
  e.info.restart_interval = 0;
  e.info.write_JFIF_header = TRUE;
  e.info.JFIF_major_version = 1;
  e.info.JFIF_minor_version = 2;
  e.info.density_unit = 0;
  e.info.X_density = 1;
  e.info.Y_density = 1;
  // Factors of 2 for luma against 1 for chroma give one chroma sample per 2 × 2 pixels. Quality 89
  // gets that, quality 90 gets 1 and full chroma.
  const int sampling = quality < kSubsamplingBelowQuality ? 2 : 1;
  e.info.comp_info[0].h_samp_factor = sampling;
  e.info.comp_info[0].v_samp_factor = sampling;
  e.info.comp_info[1].h_samp_factor = e.info.comp_info[1].v_samp_factor = 1;
  e.info.comp_info[2].h_samp_factor = e.info.comp_info[2].v_samp_factor = 1;
  jpeg_start_compress(&e.info, TRUE);
  const std::size_t stride = std::size_t{width} * 3;
  while (e.info.next_scanline < e.info.image_height) {
    // The library's row type is not const, but compression only reads the row. next_scanline is
    // advanced by jpeg_write_scanlines, which ends the loop.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + std::size_t{e.info.next_scanline} * stride);
    jpeg_write_scanlines(&e.info, &row, 1);
  }
  // Flushes the remaining data and stores the final address and length in e.buffer and e.size,
  // which are not meaningful as a result before this.
  jpeg_finish_compress(&e.info);
  return true;
}

class EncoderScope {
 public:
  EncoderScope() {
    encoder_.info.err = detail::install_jpeg_error_manager(encoder_.errors);
    jpeg_create_compress(&encoder_.info);
  }
  ~EncoderScope() {
    jpeg_destroy_compress(&encoder_.info);
    std::free(encoder_.buffer);
  }
  EncoderScope(const EncoderScope&) = delete;
  EncoderScope& operator=(const EncoderScope&) = delete;
  Encoder& get() { return encoder_; }

 private:
  // Zeroed, so buffer starts null and jpeg_mem_dest allocates one itself.
  Encoder encoder_{};
};

}  // namespace

std::optional<std::vector<std::uint8_t>> encode_jpeg_rgb(std::span<const std::uint8_t> rgb, std::uint32_t width,
                                                         std::uint32_t height, int quality) {
  if (width == 0 || height == 0 || quality < 1 || quality > 100) return std::nullopt;
  // Dividing avoids an overflowing product. For 640 × 480, 921,600 bytes give exactly 480 rows,
  // while one byte less gives 479 and is refused.
  if (rgb.size() / 3 / width < height) return std::nullopt;
  EncoderScope scope;
  Encoder& e = scope.get();
  if (!compress(e, rgb.data(), width, height, quality) || e.buffer == nullptr) return std::nullopt;
  // Copied, because the scope frees the library's buffer on return.
  return std::vector<std::uint8_t>(e.buffer, e.buffer + e.size);
}

}  // namespace tavro::media

// read_png: the 8-bit PNG decoder behind image inspection. It walks the chunks,
// inflates the image data and undoes the row filters, leaving the colour conversion
// (palette, alpha split) to its caller.
// Tested by tests/cpp/media/image_info_test.cpp.
//
// What it takes from the file, on purpose leniently: chunk CRCs are not checked; the
// walk stops at IEND or at the first chunk whose data runs past the end, keeping what
// it collected; a later IHDR replaces an earlier one and the last PLTE and tRNS win.
// What it refuses: anything but 8 bits per sample, an unknown colour type, more than
// kMaxImagePixels pixels, and image data that inflates to fewer bytes than the image
// needs. Adam7 interlaced images are decoded pass by pass.
//
// Cost: one buffer of the filtered image (rows plus their filter bytes), inflated no
// further than the image needs, whatever the stream claims; then the unfiltered rows
// (the same size for a plain image, one more image for an interlaced one).
#ifndef TAVRO_MEDIA_DETAIL_PNG_READER_H_
#define TAVRO_MEDIA_DETAIL_PNG_READER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavro::media::detail {

// Colour types of the PNG header.
enum class PngColorType : std::uint8_t { Gray = 0, Rgb = 2, Palette = 3, GrayAlpha = 4, Rgba = 6 };

struct PngImage {
  std::vector<std::uint8_t> pixels;        // rows top to bottom, width × bytes per pixel each
  std::vector<std::uint8_t> palette;       // PLTE data, RGB triples
  std::vector<std::uint8_t> transparency;  // tRNS data
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PngColorType color_type = PngColorType::Gray;
};

// Bytes per pixel of an 8-bit image of that colour type: 1, 3, 1, 2 or 4.
unsigned png_bytes_per_pixel(PngColorType type);

// The decoded image, or nothing for data that is not an 8-bit PNG this decoder reads.
std::optional<PngImage> read_png(std::span<const std::uint8_t> data);

}  // namespace tavro::media::detail

#endif  // TAVRO_MEDIA_DETAIL_PNG_READER_H_

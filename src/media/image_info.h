// inspect_image: whether a picture of a page can be output, and the picture prepared
// once for both writers. JPEG files that a PDF can carry as they are (baseline or
// progressive, 8 bits, one, three or four components) are checked and kept whole;
// other 8-bit JPEGs the library decodes (extended sequential, arithmetic coded) are
// decoded; PNG files are decoded into 8-bit samples with a separate alpha channel.
// Every other picture gives nothing, and the writers leave it out.
// Tested by tests/cpp/media/image_info_test.cpp.
//
//   std::optional<ImageInfo> info = inspect_image(picture.data, picture.format_hint);
//   if (info && info->pass_through) { /* info->samples is the JPEG file */ }
#ifndef TAVRO_MEDIA_IMAGE_INFO_H_
#define TAVRO_MEDIA_IMAGE_INFO_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tavro::media {

enum class ImageColorSpace : std::uint8_t { DeviceGray, DeviceRGB, DeviceCMYK };

// The PDF name of a colour space: "DeviceGray", "DeviceRGB" or "DeviceCMYK".
std::string_view image_color_space_name(ImageColorSpace space);

// Components a pixel of that colour space has: 1, 3 or 4.
unsigned image_color_space_components(ImageColorSpace space);

struct ImageInfo {
  // A JPEG passed through: the file bytes. Otherwise 8-bit samples, components
  // interleaved, rows top to bottom.
  std::vector<std::uint8_t> samples;
  // One alpha byte a pixel; absent when the picture is opaque.
  std::optional<std::vector<std::uint8_t>> alpha;
  ImageColorSpace color_space = ImageColorSpace::DeviceRGB;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool pass_through = false;  // samples is the JPEG file itself
};

// The prepared picture, or nothing when it cannot be output. `format_hint` is the
// text layout stored with the picture; only whether it contains "jpeg" or "jpg"
// matters (bytes that sniff as JPEG are taken whatever the hint says).
//
// JPEG: the markers are walked to the first frame header and the library reads the
// header. Baseline (SOF0) and progressive (SOF2) frames of 8 bits with 1, 3 or 4
// components pass through; SOF1, SOF9 and SOF10 frames of 8 bits are decoded to grey
// or RGB samples; lossless, hierarchical and 12-bit frames, and files the library
// rejects, give nothing (a PDF reader cannot be relied on to show them).
//
// PNG: 8-bit images of every colour type, Adam7 interlaced or not; see
// detail/png_reader.h for what is refused. Grey and RGB keep no transparency
// (tRNS is ignored); palette pictures take their alpha from tRNS; RGBA and palette
// pictures whose alpha is 255 everywhere drop it, grey-with-alpha pictures keep it.
//
// Never fails loudly. Memory: for a PNG, about twice the decoded image at the peak;
// pictures above kMaxImagePixels are refused before anything is inflated.
std::optional<ImageInfo> inspect_image(std::span<const std::uint8_t> data, std::string_view format_hint);

}  // namespace tavro::media

#endif  // TAVRO_MEDIA_IMAGE_INFO_H_

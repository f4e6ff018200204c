// Tested by tests/cpp/media/image_info_test.cpp.
#include "media/image_info.h"

#include <algorithm>
#include <cstddef>

#include "media/detail/jpeg_frame.h"
#include "media/detail/png_reader.h"
#include "media/image_format.h"
#include "media/image_limits.h"
#include "media/jpeg_decoder.h"

namespace tavro::media {

namespace {

using Bytes = std::span<const std::uint8_t>;
using detail::PngColorType;

// The second bytes of the JPEG frame markers that inspect_jpeg accepts: 0xC0 and 0xC2 may be
// embedded whole, 0xC1, 0xC9 and 0xCA have to be decoded first, and a frame with another code is
// refused.
constexpr std::uint8_t kBaseline = 0xC0, kExtended = 0xC1, kProgressive = 0xC2, kArithmeticSequential = 0xC9,
                       kArithmeticProgressive = 0xCA;

// A hint alone can bring data here, so the bytes are sniffed again before the markers are walked.
// A PNG whose hint says "jpeg" therefore gives nothing.
std::optional<ImageInfo> inspect_jpeg(Bytes data) {
  if (sniff_image_format(data) != ImageFormat::Jpeg || data.size() < 3) return std::nullopt;
  const std::optional<detail::JpegFrame> frame = detail::find_jpeg_frame(data);
  if (!frame || frame->precision != 8) return std::nullopt;
  const bool embeddable = (frame->marker == kBaseline || frame->marker == kProgressive) &&
                          (frame->components == 1 || frame->components == 3 || frame->components == 4);
  if (embeddable) {
    const std::optional<JpegHeader> header = read_jpeg_header(data);
    // The marker walk and the library read the size separately, and a file on which they disagree
    // is refused, since the size reported here has to match what a reader of the embedded file
    // finds.
    if (!header || header->width != frame->width || header->height != frame->height) return std::nullopt;
    ImageInfo info;
    info.samples.assign(data.begin(), data.end());
    info.width = frame->width;
    info.height = frame->height;
    info.pass_through = true;
    info.color_space = frame->components == 1   ? ImageColorSpace::DeviceGray
                       : frame->components == 4 ? ImageColorSpace::DeviceCMYK
                                                : ImageColorSpace::DeviceRGB;
    return info;
  }
  // Baseline and progressive frames with an unusual component count land here too: a two-component
  // SOF0 frame is not embeddable, matches none of these markers and gives nothing.
  if (frame->marker != kExtended && frame->marker != kArithmeticSequential &&
      frame->marker != kArithmeticProgressive) {
    return std::nullopt;
  }
  // A JPEG frame header stores each side in 16 bits, so 0xFFFF lets every side through and only
  // decode_jpeg's pixel limit can refuse a picture for its size.
  std::optional<DecodedImage> decoded = decode_jpeg(data, JpegPixels::GrayOrRgb, 0xFFFF);
  if (!decoded) return std::nullopt;
  ImageInfo info;
  // Four-component files come back from decode_jpeg already converted to RGB, so DeviceCMYK cannot
  // occur on this path.
  info.color_space = decoded->components == 1 ? ImageColorSpace::DeviceGray : ImageColorSpace::DeviceRGB;
  info.samples = std::move(decoded->pixels);
  info.width = decoded->width;
  info.height = decoded->height;
  return info;
}

// True for an empty vector as well.
bool all_opaque(const std::vector<std::uint8_t>& alpha) {
  return std::all_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a == 255; });
}

// Splits interleaved pixels of `stride` bytes into their first `colour` bytes and the
// alpha byte after them.
void split_alpha(const std::vector<std::uint8_t>& pixels, unsigned colour, ImageInfo& info) {
  // With colour = 3, 8 bytes of RGBA make count 2: 6 bytes go to samples and 2 to alpha.
  const std::size_t count = pixels.size() / (colour + 1);
  info.samples.resize(count * colour);
  std::vector<std::uint8_t> alpha(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &pixels[i * (colour + 1)];
    std::copy_n(p, colour, &info.samples[i * colour]);
    alpha[i] = p[colour];
  }
  info.alpha = std::move(alpha);
}

std::optional<ImageInfo> inspect_png(Bytes data) {
  std::optional<detail::PngImage> png = detail::read_png(data);
  if (!png) return std::nullopt;
  ImageInfo info;
  info.width = png->width;
  info.height = png->height;
  switch (png->color_type) {
    case PngColorType::Gray:
      info.color_space = ImageColorSpace::DeviceGray;
      info.samples = std::move(png->pixels);
      break;
    case PngColorType::Rgb:
      info.color_space = ImageColorSpace::DeviceRGB;
      info.samples = std::move(png->pixels);
      break;
    case PngColorType::GrayAlpha:
      info.color_space = ImageColorSpace::DeviceGray;
      split_alpha(png->pixels, 1, info);
      break;
    case PngColorType::Rgba:
      info.color_space = ImageColorSpace::DeviceRGB;
      split_alpha(png->pixels, 3, info);
      // split_alpha has just set info.alpha, which is what makes the dereference valid.
      if (all_opaque(*info.alpha)) info.alpha.reset();
      break;
    case PngColorType::Palette: {
      info.color_space = ImageColorSpace::DeviceRGB;
      const std::size_t entries = png->palette.size() / 3;
      const std::size_t count = png->pixels.size();
      // Each pixel byte is an index into the palette. An index past its last entry copies nothing
      // and stays black from this zero fill.
      info.samples.assign(count * 3, 0);
      // The transparency table may be shorter than the palette, and entries beyond it are opaque:
      // with 2 transparency bytes, a pixel of index 5 keeps its 255.
      std::vector<std::uint8_t> alpha(count, 255);
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t index = png->pixels[i];
        if (index < entries) std::copy_n(&png->palette[index * 3], 3, &info.samples[i * 3]);
        if (index < png->transparency.size()) alpha[i] = png->transparency[index];
      }
      if (!all_opaque(alpha)) info.alpha = std::move(alpha);
      break;
    }
  }
  return info;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

std::string_view image_color_space_name(ImageColorSpace space) {
  switch (space) {
    case ImageColorSpace::DeviceGray: return "DeviceGray";
    case ImageColorSpace::DeviceRGB: return "DeviceRGB";
    case ImageColorSpace::DeviceCMYK: return "DeviceCMYK";
  }
  // Reached only by a value outside the enumerators; image_color_space_components falls back to 3
  // so that the two answers agree.
  return "DeviceRGB";
}

unsigned image_color_space_components(ImageColorSpace space) {
  switch (space) {
    case ImageColorSpace::DeviceGray: return 1;
    case ImageColorSpace::DeviceRGB: return 3;
    case ImageColorSpace::DeviceCMYK: return 4;
  }
  return 3;
}

std::optional<ImageInfo> inspect_image(Bytes data, std::string_view format_hint) {
  // The hint is compared with case, so "JPEG" does not match and the bytes decide. A matching hint
  // settles the route: there is no second try as PNG.
  if (contains(format_hint, "jpeg") || contains(format_hint, "jpg") ||
      sniff_image_format(data) == ImageFormat::Jpeg) {
    return inspect_jpeg(data);
  }
  // The size test comes first because the comparison reads eight bytes.
  if (data.size() >= 8 && std::equal(data.begin(), data.begin() + 8, kPngSignature)) return inspect_png(data);
  return std::nullopt;
}

}  // namespace tavro::media

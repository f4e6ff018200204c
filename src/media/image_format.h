// ImageFormat: what kind of picture a media part holds, told from its bytes first and
// its file name second, since the content type a package declares for media is often
// wrong or generic.
//
//   auto format = detect_image_format(bytes, "/word/media/image1.jpg");
//   std::string_view type = image_format_content_type(format);  // "image/jpeg"
#ifndef TAVRO_MEDIA_IMAGE_FORMAT_H_
#define TAVRO_MEDIA_IMAGE_FORMAT_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavro::media {

// Codes are stable: layout records and output writers store them.
enum class ImageFormat : std::uint8_t {
  Png = 0,
  Jpeg = 1,
  Gif = 2,
  Bmp = 3,
  Tiff = 4,
  WebP = 5,
  Svg = 6,
  Emf = 7,
  Wmf = 8,
};

// The MIME type of a format ("image/png", "image/svg+xml", ...).
std::string_view image_format_content_type(ImageFormat format);

// The format that the leading bytes announce, or nothing when no signature matches.
// Reads at most the bytes it needs, except for the SVG test, which walks past a byte
// order mark, XML declarations, comments and a DOCTYPE (linear in the data).
std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> data);

// The sniffed format, else the one the last extension of `file_name` names (ASCII case
// ignored), else Png. Never fails.
ImageFormat detect_image_format(std::span<const std::uint8_t> data, std::string_view file_name);

}  // namespace tavro::media

#endif  // TAVRO_MEDIA_IMAGE_FORMAT_H_

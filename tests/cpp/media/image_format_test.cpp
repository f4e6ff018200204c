/*
 * Checks how an image format is told from the first bytes of the data, then from the file name's
 * extension, with PNG as the last resort. SVG has no fixed signature, so its cases test a scan
 * over the text that may stand before the root element. The content type cases check the names
 * given to three of the formats.
 */
#include "media/image_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::media {
namespace {

// The span refers to the text without copying it, so the string has to outlive the span; the case
// tables do.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct DetectCase {
  std::string data;
  std::string_view name;
  ImageFormat expected;
};

TEST(ImageFormat, DetectFromBytesThenExtension) {
  // The mark " EMF" sits at offset 40, so 44 bytes are just enough to hold it.
  std::string emf(44, '\0');
  emf[0] = 1;
  emf.replace(40, 4, " EMF");
  // The first two rows have names that contradict their bytes, and the bytes win. Data with zero
  // bytes is built with an explicit length, because a plain literal would end at the first zero.
  const std::vector<DetectCase> cases = {
      {std::string("\x89PNG\r\n\x1a\n", 8), "x.jpg", ImageFormat::Png},
      {"\xFF\xD8\xFF", "photo.png", ImageFormat::Jpeg},
      {"GIF89a", "", ImageFormat::Gif},
      {"BM..", "", ImageFormat::Bmp},
      {std::string("II\x2A\x00", 4), "", ImageFormat::Tiff},
      {std::string("MM\x00\x2A", 4), "", ImageFormat::Tiff},
      {std::string("RIFF\x10\x00\x00\x00WEBP", 12), "", ImageFormat::WebP},
      {emf, "", ImageFormat::Emf},
      {"\xD7\xCD\xC6\x9A", "", ImageFormat::Wmf},
      {std::string("\x01\x00\x09\x00\x00\x03", 6), "", ImageFormat::Wmf},
      // Not recognised by bytes: the last extension decides, ASCII case ignored.
      {"????", "logo.JPG", ImageFormat::Jpeg},
      {"????", "a.b.wmz", ImageFormat::Wmf},
      {"????", "scan.TIF", ImageFormat::Tiff},
      {"????", "drawing", ImageFormat::Png},
      {"????", "image.xyz", ImageFormat::Png},
      {"????", "ends.", ImageFormat::Png},
      {std::string("\x01\x00\x09\x00\x00\x02", 6), "", ImageFormat::Png},
      {"GIF87", "", ImageFormat::Png},
      {"", "", ImageFormat::Png},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detect_image_format(bytes_of(c.data), c.name), c.expected) << c.name << " / " << c.data;
  }
}

TEST(ImageFormat, SvgTextTest) {
  // A byte order mark, XML declaration, comments and a DOCTYPE may come before the root. Inside
  // the DOCTYPE, a > in quotes or a ] in a comment does not end it.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"<svg>", true},
      {"<svg/>", true},
      {"  \n<svg xmlns='http://www.w3.org/2000/svg'/>", true},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- a -- comment -->\n"
       "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" [ <!ENTITY x \">\"> <!-- ] --> ]>\n<svg width=\"1\">",
       true},
      {"<svgx>", false},
      {"<svg", false},
      {"<?xml version=\"1.0\"", false},
      {"<!-- never closed <svg>", false},
      {"<!DOCTYPE svg [ <svg>", false},
      {"<html><svg>", false},
  };
  for (const auto& [text, is_svg] : cases) {
    // The false rows accept an empty result as well as another format.
    EXPECT_EQ(sniff_image_format(bytes_of(text)) == std::optional(ImageFormat::Svg), is_svg) << text;
  }
}

TEST(ImageFormat, ContentTypes) {
  EXPECT_EQ(image_format_content_type(ImageFormat::Svg), "image/svg+xml");
  EXPECT_EQ(image_format_content_type(ImageFormat::Wmf), "image/wmf");
  EXPECT_EQ(image_format_content_type(ImageFormat::Jpeg), "image/jpeg");
}

}  // namespace
}  // namespace tavro::media

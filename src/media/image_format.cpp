// Tested by tests/cpp/media/image_format_test.cpp.
#include "media/image_format.h"

#include <cstddef>
#include <string>

namespace tavro::media {

namespace {

using Bytes = std::span<const std::uint8_t>;

bool starts_with(Bytes data, std::string_view prefix) {
  if (data.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (data[i] != static_cast<std::uint8_t>(prefix[i])) return false;
  }
  return true;
}

// Form feed counts here too, although XML's own white space is only space, tab, line feed and
// carriage return.
bool is_xml_space(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The position just after the first `needle` at or after `from`, or nothing.
std::optional<std::size_t> after(Bytes data, std::size_t from, std::string_view needle) {
  if (needle.size() > data.size()) return std::nullopt;
  for (std::size_t i = from; i + needle.size() <= data.size(); ++i) {
    if (starts_with(data.subspan(i), needle)) return i + needle.size();
  }
  return std::nullopt;
}

std::size_t skip_space(Bytes data, std::size_t at) {
  while (at < data.size() && is_xml_space(data[at])) ++at;
  return at;
}

// The end of a DOCTYPE declaration whose text starts at `at` (its tenth byte): quoted
// text, nested comments and instructions are passed over, and square brackets of an
// internal subset must close before the final ">" counts.
std::optional<std::size_t> doctype_end(Bytes data, std::size_t at) {
  // Counts the open square brackets. In `<!DOCTYPE svg [<!ENTITY a "b">]>` the first ">" is met at
  // depth 1 and passed over, the last one at depth 0 ends the declaration.
  std::size_t depth = 0;
  while (at < data.size()) {
    std::uint8_t c = data[at];
    if (c == '"' || c == '\'') {
      // Only the same kind of quote closes the text, so the apostrophe in "it's" does not end it,
      // and a ">" or bracket inside is not counted.
      std::size_t close = at + 1;
      while (close < data.size() && data[close] != c) ++close;
      if (close >= data.size()) return std::nullopt;
      at = close + 1;
    } else if (starts_with(data.subspan(at), "<!--")) {
      auto end = after(data, at, "-->");
      if (!end) return std::nullopt;
      at = *end;
    } else if (starts_with(data.subspan(at), "<?")) {
      auto end = after(data, at, "?>");
      if (!end) return std::nullopt;
      at = *end;
    } else if (c == '[') {
      ++depth;
      ++at;
    } else if (c == ']') {
      // A stray "]" is ignored at depth 0, where the unsigned count would otherwise wrap and no
      // later ">" could end the declaration.
      if (depth > 0) --depth;
      ++at;
    } else if (c == '>' && depth == 0) {
      return at + 1;
    } else {
      ++at;
    }
  }
  return std::nullopt;
}

// Passes over a byte-order mark, white space and any run of instructions, comments and doctypes,
// then decides on the first thing that is none of these. Plain text or another root element gives
// false, as does a prolog that is never closed.
bool looks_like_svg(Bytes data) {
  std::size_t at = 0;
  if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) at = 3;
  at = skip_space(data, at);
  // Each step leaves `at` no greater than `data.size()`, which this subtraction relies on.
  while (data.size() - at >= 2) {
    Bytes rest = data.subspan(at);
    if (starts_with(rest, "<?")) {
      auto end = after(data, at, "?>");
      if (!end) return false;
      at = skip_space(data, *end);
    } else if (starts_with(rest, "<!--")) {
      auto end = after(data, at, "-->");
      if (!end) return false;
      at = skip_space(data, *end);
    } else if (starts_with(rest, "<!DOCTYPE")) {
      // The 9 is the length of `<!DOCTYPE`, matched in capitals only.
      auto end = doctype_end(data, at + 9);
      if (!end) return false;
      at = skip_space(data, *end);
    } else {
      if (rest.size() < 4 || !starts_with(rest, "<svg")) return false;
      if (rest.size() == 4) return false;
      // The byte after the name must end it, so `<svgx>` and `<svg:svg>` are refused, while
      // `<svg>`, `<svg ` and `<svg/>` pass.
      std::uint8_t next = rest[4];
      if (next == '>' || is_xml_space(next)) return true;
      return rest.size() >= 6 && rest[4] == '/' && rest[5] == '>';
    }
  }
  return false;
}

// The caller must make sure that four bytes exist at `at`. Widening each byte before its shift
// keeps a high top byte out of the sign bit of an int.
std::uint32_t le32(Bytes data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
         static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// The header fields are little-endian 16-bit words: 01 00 09 00 00 03 reads as type 1, size 9 and
// version 0x0300.
bool looks_like_wmf(Bytes data) {
  if (data.size() >= 4 && data[0] == 0xD7 && data[1] == 0xCD && data[2] == 0xC6 && data[3] == 0x9A) {
    return true;
  }
  // A standard metafile header: type 1 or 2, header size 9 words, version 0x0100 or 0x0300.
  return data.size() >= 6 && (data[0] == 1 || data[0] == 2) && data[1] == 0 && data[2] == 9 &&
         data[3] == 0 && data[4] == 0 && (data[5] == 1 || data[5] == 3);
}

}  // namespace

std::string_view image_format_content_type(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png: return "image/png";
    case ImageFormat::Jpeg: return "image/jpeg";
    case ImageFormat::Gif: return "image/gif";
    case ImageFormat::Bmp: return "image/bmp";
    case ImageFormat::Tiff: return "image/tiff";
    case ImageFormat::WebP: return "image/webp";
    case ImageFormat::Svg: return "image/svg+xml";
    case ImageFormat::Emf: return "image/emf";
    case ImageFormat::Wmf: return "image/wmf";
  }
  // Reached only for a value that matches no case; PNG is also what detect_image_format falls back
  // to.
  return "image/png";
}

// The first match wins. Most fixed signatures are tried before the SVG test, which may have to
// scan far into the data for the end of a comment or doctype. Empty data matches nothing.
std::optional<ImageFormat> sniff_image_format(Bytes data) {
  if (starts_with(data, "\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
  if (data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) return ImageFormat::Jpeg;
  if (starts_with(data, "GIF87a") || starts_with(data, "GIF89a")) return ImageFormat::Gif;
  if (starts_with(data, "BM")) return ImageFormat::Bmp;
  // The explicit length 4 is needed because both signatures contain a zero byte: built from the
  // bare literal, the second would shrink to "MM" and match far too much.
  if (starts_with(data, std::string_view("II\x2A\x00", 4)) || starts_with(data, std::string_view("MM\x00\x2A", 4))) {
    return ImageFormat::Tiff;
  }
  // RIFF is a container shared with other formats such as WAV, so the type at offset 8 decides;
  // the size field between them is not looked at.
  if (data.size() >= 12 && starts_with(data, "RIFF") && starts_with(data.subspan(8), "WEBP")) {
    return ImageFormat::WebP;
  }
  if (looks_like_svg(data)) return ImageFormat::Svg;
  if (data.size() >= 44 && le32(data, 0) == 1 && starts_with(data.subspan(40), " EMF")) return ImageFormat::Emf;
  if (looks_like_wmf(data)) return ImageFormat::Wmf;
  return std::nullopt;
}

// The content outranks the name: PNG bytes called "a.jpg" give Png. The extension counts only when
// the bytes are not recognised, and Png is the answer when that fails too.
ImageFormat detect_image_format(Bytes data, std::string_view file_name) {
  if (auto sniffed = sniff_image_format(data)) return *sniffed;
  std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return ImageFormat::Png;
  // Text after the last dot, so "a.b.JPG" gives "JPG"; a name ending in a dot gives an empty
  // extension and falls through to Png.
  std::string extension(file_name.substr(dot + 1));
  for (char& c : extension) {
    // Folds ASCII letters only, independent of the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (extension == "jpeg" || extension == "jpg") return ImageFormat::Jpeg;
  if (extension == "gif") return ImageFormat::Gif;
  if (extension == "bmp") return ImageFormat::Bmp;
  if (extension == "tiff" || extension == "tif") return ImageFormat::Tiff;
  if (extension == "webp") return ImageFormat::WebP;
  if (extension == "svg") return ImageFormat::Svg;
  if (extension == "emf") return ImageFormat::Emf;
  // A wmz file is a gzip-compressed metafile, whose bytes match no signature above, so it is known
  // by its name alone.
  if (extension == "wmf" || extension == "wmz") return ImageFormat::Wmf;
  return ImageFormat::Png;
}

}  // namespace tavro::media

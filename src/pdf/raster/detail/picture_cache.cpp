// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
#include "pdf/raster/detail/picture_cache.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/fnv1a.h"
#include "media/image_info.h"
#include "media/image_limits.h"
#include "media/jpeg_decoder.h"
#include "pdf/raster/canvas.h"

namespace tavro::pdf::raster::detail {

namespace {

// A case-sensitive substring test: "image/jpeg" and "jpg" match, "JPEG" does not. The result is
// part of the cache key and does not choose the decoder.
bool has_jpeg_hint(std::string_view hint) {
  return hint.find("jpeg") != std::string_view::npos || hint.find("jpg") != std::string_view::npos;
}

}  // namespace

// Each kind of source is first expanded to RGBA with straight colour, then the size is checked
// once for all of them, and last the colours are multiplied by alpha in place.
std::optional<PreparedPicture> prepare_picture(std::span<const std::uint8_t> data, std::string_view format_hint) {
  std::optional<media::ImageInfo> info = media::inspect_image(data, format_hint);
  if (!info) return std::nullopt;
  const std::size_t count = std::size_t{info->width} * info->height;
  std::vector<std::uint8_t> rgba;
  if (info->pass_through) {
    std::optional<media::DecodedImage> decoded =
        media::decode_jpeg(info->samples, media::JpegPixels::Rgba, media::kMaxJpegDecodeSide);
    // The decoder's size must agree with the inspected one, because `count` comes from the latter
    // and bounds the premultiplying loop.
    if (!decoded || decoded->width != info->width || decoded->height != info->height ||
        decoded->pixels.size() != count * 4) {
      return std::nullopt;
    }
    rgba = std::move(decoded->pixels);
  } else if (info->color_space == media::ImageColorSpace::DeviceGray) {
    if (info->samples.size() < count) return std::nullopt;
    rgba.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t g = info->samples[i];
      rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = g;
      // Pixels past the end of a short alpha plane count as opaque here.
      rgba[i * 4 + 3] = info->alpha && i < info->alpha->size() ? (*info->alpha)[i] : 255;
    }
  } else if (info->color_space == media::ImageColorSpace::DeviceRGB) {
    // The shorter of samples and alpha decides how many pixels are built, and the size check below
    // refuses a mismatch. A 2 × 2 picture with 9 sample bytes gives 3 pixels, 12 bytes instead of
    // 16, and is refused.
    std::size_t pixels = info->samples.size() / 3;
    if (info->alpha) pixels = std::min(pixels, info->alpha->size());
    rgba.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
      std::copy_n(&info->samples[i * 3], 3, &rgba[i * 4]);
      rgba[i * 4 + 3] = info->alpha ? (*info->alpha)[i] : 255;
    }
  } else {
    return std::nullopt;
  }
  if (info->width == 0 || info->height == 0 || info->width > kMaxCanvasSide || rgba.size() != count * 4) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = &rgba[i * 4];
    const unsigned a = p[3];
    if (a == 255) continue;
    // Adding 127 rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 = 100. A colour
    // of 255 gives exactly the alpha, so no colour byte exceeds it.
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
  }
  return PreparedPicture{std::move(rgba), info->width, info->height};
}

const PreparedPicture* PictureCache::get(std::span<const std::uint8_t> data, std::string_view format_hint) {
  const bool jpeg_hint = has_jpeg_hint(format_hint);
  // The hint can change how the same bytes are inspected, so it flips the hash's low bit and is
  // compared again in the entry.
  const std::uint64_t hash =
      fnv1a_64(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())) ^ (jpeg_hint ? 1 : 0);
  const auto [first, last] = entries_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    const Entry& e = it->second;
    // Equal hashes do not prove equal bytes, so the data is compared in full. Empty data skips
    // memcmp, whose pointers must not be null.
    if (e.jpeg_hint == jpeg_hint && e.data.size() == data.size() &&
        (data.empty() || std::memcmp(e.data.data(), data.data(), data.size()) == 0)) {
      return e.picture.get();
    }
  }
  std::optional<PreparedPicture> picture = prepare_picture(data, format_hint);
  // Over the budget, the picture goes to the single uncached slot, replacing the one there and
  // ending the use of its pointer. It gets no entry, so asking for it again decodes it again.
  if (picture && bytes_ + picture->rgba.size() > kPictureCacheBytes) {
    uncached_ = std::move(picture);
    return &*uncached_;
  }
  // A failed picture is stored with a null pointer and costs nothing in bytes_; the lookup above
  // then returns null without another inspection.
  Entry entry{data, jpeg_hint, nullptr};
  if (picture) {
    bytes_ += picture->rgba.size();
    entry.picture = std::make_unique<PreparedPicture>(std::move(*picture));
  }
  // Taken before the entry is moved. The picture lives on the heap behind the unique_ptr, so its
  // address survives both the move and later rehashing.
  const PreparedPicture* result = entry.picture.get();
  entries_.emplace(hash, std::move(entry));
  return result;
}

}  // namespace tavro::pdf::raster::detail

// PictureCache: the pictures of one page decoded once each. A picture repeated on a
// page (a logo in every table cell, one small bomb referenced a thousand times) costs
// one inspection and one decode; the rest are found by their bytes.
// Tested by tests/cpp/pdf/raster/page_painter_test.cpp.
//
// Entries refer to the bytes of the first item that showed them, so the items must
// outlive the cache (one paint_page_items call). Decoded pixels are kept up to
// kPictureCacheBytes; pictures beyond that are decoded for their own use only.
#ifndef TAVRO_PDF_RASTER_DETAIL_PICTURE_CACHE_H_
#define TAVRO_PDF_RASTER_DETAIL_PICTURE_CACHE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavro::pdf::raster::detail {

// A picture as the painter draws it: premultiplied RGBA, rows top to bottom.
struct PreparedPicture {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The picture inspected (media/image_info.h) and turned into premultiplied RGBA; JPEG
// files decoded up to kMaxJpegDecodeSide a side. Nothing when it cannot be shown.
std::optional<PreparedPicture> prepare_picture(std::span<const std::uint8_t> data, std::string_view format_hint);

inline constexpr std::uint64_t kPictureCacheBytes = std::uint64_t{256} << 20;

class PictureCache {
 public:
  // The prepared picture of these bytes, made on first use; null when it cannot be
  // shown (also remembered). A pointer stays valid for the cache's lifetime, except
  // the one to an uncached picture, valid until the next call.
  const PreparedPicture* get(std::span<const std::uint8_t> data, std::string_view format_hint);

 private:
  struct Entry {
    std::span<const std::uint8_t> data;
    bool jpeg_hint = false;
    std::unique_ptr<PreparedPicture> picture;  // null: cannot be shown
  };
  std::unordered_multimap<std::uint64_t, Entry> entries_;  // by a hash of the bytes
  std::optional<PreparedPicture> uncached_;
  std::uint64_t bytes_ = 0;
};

}  // namespace tavro::pdf::raster::detail

#endif  // TAVRO_PDF_RASTER_DETAIL_PICTURE_CACHE_H_

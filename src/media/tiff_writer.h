// TiffWriter: a classic little-endian TIFF file of uncompressed 8-bit RGB pages, built
// in memory one page at a time, each page an image file directory linked from the one
// before.
// Tested by tests/cpp/media/tiff_writer_test.cpp.
//
//   TiffWriter tiff;
//   tiff.add_page(rgb, 612, 792);
//   std::optional<std::vector<std::uint8_t>> file = std::move(tiff).finish();
//
// Layout of a page: padding to a 4-byte boundary, the strips (about 1,000,000 bytes
// each, whole rows), the out-of-line tag values, then the directory. No resolution is
// recorded (1/1 without unit).
#ifndef TAVRO_MEDIA_TIFF_WRITER_H_
#define TAVRO_MEDIA_TIFF_WRITER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavro::media {

// The strip size the writer aims at; a strip holds ⌈this / row bytes⌉ rows.
inline constexpr std::uint64_t kTiffStripTargetBytes = 1000000;

class TiffWriter {
 public:
  TiffWriter();

  // Appends a page of `rgb` (rows top to bottom, width × height × 3 bytes). False, and
  // every later call false as well, when the pixels are fewer than that, a side is 0,
  // or the file would pass 4 GiB, which TIFF's 32-bit offsets cannot address.
  bool add_page(std::span<const std::uint8_t> rgb, std::uint32_t width, std::uint32_t height);

  // The file, or nothing after a failed page or with no page at all.
  std::optional<std::vector<std::uint8_t>> finish() &&;

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t next_offset_at_ = 4;  // where the offset of the next directory goes
  bool failed_ = false;
  bool empty_ = true;
};

}  // namespace tavro::media

#endif  // TAVRO_MEDIA_TIFF_WRITER_H_

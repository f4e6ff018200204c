// Tested by tests/cpp/media/tiff_writer_test.cpp.
#include "media/tiff_writer.h"

#include <array>
#include <limits>

namespace tavro::media {

namespace {

enum TiffType : std::uint16_t { kShort = 3, kLong = 4, kRational = 5 };

// The tags that add_page writes, in ascending order, as a TIFF directory requires of its entries.
enum TiffTag : std::uint16_t {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kXResolution = 282,
  kYResolution = 283,
  kResolutionUnit = 296,
  kPredictor = 317,
  kSampleFormat = 339,
};

constexpr std::size_t kEntrySize = 12;
// TIFF offsets are 32 bits wide, which bounds the whole file and not just one page.
constexpr std::uint64_t kMaxFileSize = std::numeric_limits<std::uint32_t>::max();

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}
// Overwrites four bytes that already exist, lowest byte first like put32; `at + 3` must lie inside
// `out`.
void patch32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;  // the value itself (left-justified SHORT) or an offset
};

}  // namespace

// Writes the eight-byte header: "II" for little-endian, the number 42, and a zero that holds the
// place of the first directory's offset.
TiffWriter::TiffWriter() {
  bytes_.push_back('I');
  bytes_.push_back('I');
  put16(bytes_, 42);
  put32(bytes_, 0);
}

bool TiffWriter::add_page(std::span<const std::uint8_t> rgb, std::uint32_t width, std::uint32_t height) {
  // A failure is final: after one refused page, later calls return false and finish gives nothing,
  // even for pages added before.
  if (failed_) return false;
  const std::uint64_t row_bytes = std::uint64_t{width} * 3;
  // The width test has to come before the division, since a zero width makes row_bytes 0.
  if (width == 0 || height == 0 || rgb.size() / row_bytes < height) {
    failed_ = true;
    return false;
  }
  // Both divisions round up, so strips hold whole rows and the last may be shorter: 10 rows at 4 a
  // strip make (10 + 3) / 4 = 3 strips, the last of 2 rows.
  const std::uint64_t rows_per_strip = (kTiffStripTargetBytes + row_bytes - 1) / row_bytes;
  const std::uint64_t strips = (height + rows_per_strip - 1) / rows_per_strip;
  const std::uint64_t image_bytes = row_bytes * height;
  // Padding, strips, two lists of strips, rationals, short lists, the directory.
  const std::uint64_t page_bytes = 3 + image_bytes + 8 * strips + 16 + 12 + 2 + 14 * kEntrySize + 4;
  // Tested before anything is appended, so a refused page leaves bytes_ as it was. The 14 in the
  // sum has to follow the length of `entries` below.
  if (bytes_.size() + page_bytes > kMaxFileSize) {
    failed_ = true;
    return false;
  }
  while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  const auto strip_start = static_cast<std::uint32_t>(bytes_.size());
  // Copies only what the size calls for; surplus bytes in `rgb` are ignored.
  bytes_.insert(bytes_.end(), rgb.begin(), rgb.begin() + static_cast<std::ptrdiff_t>(image_bytes));

  const std::uint64_t strip_bytes = rows_per_strip * row_bytes;
  // The last strip gets what is left: with 3,000 bytes in strips of 1,200, the sizes are 1,200,
  // 1,200 and 600. A single strip gets the whole image.
  auto strip_size = [&](std::uint64_t i) {
    return static_cast<std::uint32_t>(std::min(strip_bytes, image_bytes - i * strip_bytes));
  };
  // A list of one value sits in the entry itself, longer ones after the strips.
  std::uint32_t offsets_value = strip_start, counts_value = strip_size(0);
  if (strips > 1) {
    offsets_value = static_cast<std::uint32_t>(bytes_.size());
    for (std::uint64_t i = 0; i < strips; ++i) put32(bytes_, strip_start + static_cast<std::uint32_t>(i * strip_bytes));
    counts_value = static_cast<std::uint32_t>(bytes_.size());
    for (std::uint64_t i = 0; i < strips; ++i) put32(bytes_, strip_size(i));
  }
  const auto resolution_at = static_cast<std::uint32_t>(bytes_.size());
  // Two rationals of 1/1, for X and Y. With resolution unit 1 (none) they state only that pixels
  // are square.
  for (int i = 0; i < 2; ++i) {
    put32(bytes_, 1);
    put32(bytes_, 1);
  }
  const auto bits_at = static_cast<std::uint32_t>(bytes_.size());
  // Three SHORTs take 6 bytes and do not fit the entry's 4-byte value field, so they are stored
  // here and referred to by offset. The same goes for the sample formats, where 1 means unsigned
  // integer.
  for (int i = 0; i < 3; ++i) put16(bytes_, 8);
  const auto format_at = static_cast<std::uint32_t>(bytes_.size());
  for (int i = 0; i < 3; ++i) put16(bytes_, 1);
  if (bytes_.size() % 2 != 0) bytes_.push_back(0);  // directories start on a word boundary

  const auto strip_count = static_cast<std::uint32_t>(strips);
  // Keep these sorted by tag when adding one. Compression 1 is none and photometric 2 is RGB.
  const std::array<Entry, 14> entries = {{
      {kImageWidth, kLong, 1, width},
      {kImageLength, kLong, 1, height},
      {kBitsPerSample, kShort, 3, bits_at},
      {kCompression, kShort, 1, 1},
      {kPhotometric, kShort, 1, 2},
      {kStripOffsets, kLong, strip_count, offsets_value},
      {kSamplesPerPixel, kShort, 1, 3},
      {kRowsPerStrip, kLong, 1, static_cast<std::uint32_t>(rows_per_strip)},
      {kStripByteCounts, kLong, strip_count, counts_value},
      {kXResolution, kRational, 1, resolution_at},
      {kYResolution, kRational, 1, resolution_at + 8},
      {kResolutionUnit, kShort, 1, 1},
      {kPredictor, kShort, 1, 1},
      {kSampleFormat, kShort, 3, format_at},
  }};
  const auto directory_at = static_cast<std::uint32_t>(bytes_.size());
  put16(bytes_, static_cast<std::uint16_t>(entries.size()));
  for (const Entry& e : entries) {
    put16(bytes_, e.tag);
    put16(bytes_, e.type);
    put32(bytes_, e.count);
    put32(bytes_, e.value);  // a single SHORT sits in the low bytes, as little-endian wants
  }
  // Links the page into the chain: the previous link, or the header's for the first page, now
  // points to this directory. Only then does next_offset_at_ move to this directory's own link,
  // whose 0 marks the end until another page patches it.
  patch32(bytes_, next_offset_at_, directory_at);
  next_offset_at_ = bytes_.size();
  put32(bytes_, 0);
  empty_ = false;
  return true;
}

// Callable only on an expiring writer, since it moves the bytes out. A writer without pages gives
// nothing, as a TIFF file needs at least one directory.
std::optional<std::vector<std::uint8_t>> TiffWriter::finish() && {
  if (failed_ || empty_) return std::nullopt;
  return std::move(bytes_);
}

}  // namespace tavro::media

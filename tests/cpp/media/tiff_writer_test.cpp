/*
 * Writes RGB pages with TiffWriter and parses the bytes again with a small TIFF reader, which
 * follows the directory chain and joins the strips so that pixels can be compared exactly. Pages
 * are added first and finish() is called last on an rvalue, giving the whole file or nothing. Most
 * checks concern how rows are grouped into strips of about a million bytes.
 */
#include "media/tiff_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tavro::media {
namespace tiff_writer_test {

using ByteVector = std::vector<std::uint8_t>;

// An independent reader of what the writer promises: little-endian header, a chain of
// directories with ascending tags, and strips that hold the pixels.
std::uint32_t le16(const ByteVector& f, std::size_t at) { return f.at(at) | f.at(at + 1) << 8; }
// Joins two 16-bit halves, low half first: bytes 1, 2, 3, 4 give 0x0201 | 0x0403 << 16 =
// 0x04030201. Reads go through at(), so an offset past the end throws.
std::uint32_t le32(const ByteVector& f, std::size_t at) { return le16(f, at) | le16(f, at + 2) << 16; }

struct Page {
  std::map<std::uint16_t, std::vector<std::uint32_t>> tags;  // values of SHORT, LONG; RATIONAL as pairs
  ByteVector pixels;                                          // strips joined
  std::uint32_t directory = 0;
};

std::vector<Page> read_tiff(const ByteVector& file) {
  EXPECT_EQ(file.at(0), 'I');
  EXPECT_EQ(file.at(1), 'I');
  EXPECT_EQ(le16(file, 2), 42u);
  std::vector<Page> pages;
  std::uint32_t next = le32(file, 4);
  // A next offset of 0 ends the chain. The cap of 100 pages stops the loop if a faulty chain leads
  // back to itself.
  while (next != 0 && pages.size() < 100) {
    Page page;
    page.directory = next;
    EXPECT_EQ(next % 2, 0u);
    const std::uint32_t count = le16(file, next);
    std::uint32_t last_tag = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      // Twelve-byte entries follow the two-byte count: tag (2), type (2), number of values (4),
      // then the values or their offset (4).
      const std::size_t e = next + 2 + 12 * i;
      const auto tag = static_cast<std::uint16_t>(le16(file, e));
      // Strictly greater, so a repeated tag fails as well as one out of order.
      EXPECT_GT(tag, last_tag);
      last_tag = tag;
      const std::uint32_t type = le16(file, e + 2), n = le32(file, e + 4);
      const std::size_t unit = type == 3 ? 2 : type == 4 ? 4 : 8;
      // Values that fit in four bytes sit in the entry itself; larger ones are reached through an
      // offset. One SHORT is inline, three SHORTs take 6 bytes and are not.
      const std::size_t at = unit * n <= 4 ? e + 8 : le32(file, e + 8);
      std::vector<std::uint32_t>& values = page.tags[tag];
      for (std::uint32_t k = 0; k < n; ++k) {
        if (type == 3) values.push_back(le16(file, at + 2 * k));
        if (type == 4) values.push_back(le32(file, at + 4 * k));
        if (type == 5) {
          values.push_back(le32(file, at + 8 * k));
          values.push_back(le32(file, at + 8 * k + 4));
        }
      }
    }
    // Tags 273 and 279 are the strip offsets and strip byte counts. Indexing adds an empty entry
    // for a missing tag; a map keeps references valid when it grows, so the second lookup cannot
    // upset the first.
    const auto& offsets = page.tags[273];
    const auto& counts = page.tags[279];
    EXPECT_EQ(offsets.size(), counts.size());
    for (std::size_t s = 0; s < offsets.size() && s < counts.size(); ++s) {
      page.pixels.insert(page.pixels.end(), file.begin() + offsets[s], file.begin() + offsets[s] + counts[s]);
    }
    next = le32(file, next + 2 + 12 * count);
    pages.push_back(std::move(page));
  }
  return pages;
}

// As 13 is odd, any 256 bytes in a row are all different, so a shifted or lost strip is noticed.
// The seed sets pages apart.
ByteVector pixels_of(std::uint32_t w, std::uint32_t h, std::uint8_t seed) {
  ByteVector out(std::size_t{w} * h * 3);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 13 + seed);
  return out;
}

TEST(TiffWriter, LetterPageStripsAndTags) {
  const ByteVector rgb = pixels_of(612, 792, 1);
  TiffWriter tiff;
  ASSERT_TRUE(tiff.add_page(rgb, 612, 792));
  const std::optional<ByteVector> file = std::move(tiff).finish();
  ASSERT_TRUE(file.has_value());
  const std::vector<Page> pages = read_tiff(*file);
  ASSERT_EQ(pages.size(), 1u);
  const auto& t = pages[0].tags;
  // A row is 612 × 3 = 1,836 bytes and 1,000,000 / 1,836 rounds up to 545 rows. The first strip is
  // 545 × 1,836 = 1,000,620 bytes, and the other 247 rows make 453,492.
  const std::map<std::uint16_t, std::vector<std::uint32_t>> expected = {
      {256, {612}}, {257, {792}}, {258, {8, 8, 8}}, {259, {1}}, {262, {2}},
      {277, {3}}, {278, {545}}, {279, {1000620, 453492}}, {282, {1, 1}}, {283, {1, 1}},
      {296, {1}}, {317, {1}}, {339, {1, 1, 1}}};
  for (const auto& [tag, values] : expected) EXPECT_EQ(t.at(tag), values) << tag;
  EXPECT_EQ(t.at(273).size(), 2u);
  EXPECT_EQ(t.at(273)[0] % 4, 0u);
  // The 13 tags listed above and 273, whose offsets are checked separately.
  EXPECT_EQ(t.size(), 14u);
  EXPECT_EQ(pages[0].pixels, rgb);
}

TEST(TiffWriter, DirectoryChainInPageOrder) {
  TiffWriter tiff;
  const ByteVector first = pixels_of(3, 5, 7), second = pixels_of(1, 1, 9);
  ASSERT_TRUE(tiff.add_page(first, 3, 5));
  ASSERT_TRUE(tiff.add_page(second, 1, 1));
  const std::optional<ByteVector> file = std::move(tiff).finish();
  ASSERT_TRUE(file.has_value());
  const std::vector<Page> pages = read_tiff(*file);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].pixels, first);
  EXPECT_EQ(pages[1].pixels, second);
  EXPECT_EQ(pages[1].tags.at(278), (std::vector<std::uint32_t>{333334}));  // ⌈1,000,000 / 3⌉
  // Rows per strip may exceed the page height; the byte count covers only the single pixel that
  // exists.
  EXPECT_EQ(pages[1].tags.at(279), (std::vector<std::uint32_t>{3}));
  EXPECT_LT(pages[0].directory, pages[1].directory);
}

TEST(TiffWriter, RowsPerStripAtWideSides) {
  // 333,334 pixels or more: one row a strip; 333,333 pixels (999,999 bytes): two rows.
  for (const auto& [width, rows] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{333334, 1}, {333333, 2}}) {
    // A row of 333,334 pixels is 1,000,002 bytes and fills a strip alone; one of 333,333 falls a
    // byte short of the million and needs a second row.
    TiffWriter tiff;
    ASSERT_TRUE(tiff.add_page(ByteVector(std::size_t{width} * 3 * 3), width, 3));
    const std::optional<ByteVector> file = std::move(tiff).finish();
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(read_tiff(*file).at(0).tags.at(278), (std::vector<std::uint32_t>{rows}));
  }
}

TEST(TiffWriter, FailuresAreKept) {
  TiffWriter tiff;
  EXPECT_FALSE(tiff.add_page(ByteVector(5), 1, 2));
  // Six bytes are right for 1 × 2 pixels, so this refusal and the empty finish() come from the
  // earlier failure.
  EXPECT_FALSE(tiff.add_page(ByteVector(6), 1, 2));  // a valid page after a failure
  EXPECT_FALSE(std::move(tiff).finish().has_value());
  // A writer without pages has no file to give.
  EXPECT_FALSE(TiffWriter().finish().has_value());
}

}  // namespace tiff_writer_test
}  // namespace tavro::media

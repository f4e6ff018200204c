#include "opc/zip_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "opc/detail/deflate_pipeline.h"
#include "opc/detail/le_bytes.h"
#include "opc/zip_reader.h"
#include "support/zip_builder.h"

namespace tavro::opc {
namespace zip_writer_test {

using detail::le16;
using detail::le32;

std::string write_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out;
  StringZipSink sink(out);
  ZipWriter w(sink);
  for (const auto& [name, data] : entries) {
    EXPECT_TRUE(w.start_entry(name));
    EXPECT_TRUE(w.write_entry_data(data));
  }
  EXPECT_TRUE(w.finish());
  return out;
}

TEST(ZipWriter, WritesTheFixedHeaderFields) {
  const std::string zip = write_zip({{"a.txt", "hello hello hello"}, {"caf\xc3\xa9.xml", "x"}});
  // First local header.
  EXPECT_EQ(le32(zip, 0), 0x04034b50u);
  EXPECT_EQ(le16(zip, 4), 20);
  EXPECT_EQ(le16(zip, 6), 0);       // ASCII name: no UTF-8 flag
  EXPECT_EQ(le16(zip, 8), 8);       // DEFLATE
  EXPECT_EQ(le16(zip, 10), 0);      // time
  EXPECT_EQ(le16(zip, 12), 0x21);   // 1980-01-01
  EXPECT_EQ(le16(zip, 28), 0);      // no extra field
  // Central directory.
  const size_t end = zip.size() - 22;
  EXPECT_EQ(le32(zip, end), 0x06054b50u);
  EXPECT_EQ(le16(zip, end + 10), 2);
  EXPECT_EQ(le16(zip, end + 20), 0);  // no comment
  size_t cd = le32(zip, end + 16);
  for (const char* name : {"a.txt", "caf\xc3\xa9.xml"}) {
    EXPECT_EQ(le32(zip, cd), 0x02014b50u);
    EXPECT_EQ(le16(zip, cd + 4), 0x0314);  // made by Unix, 2.0
    EXPECT_EQ(le16(zip, cd + 8), std::string_view(name) == "a.txt" ? 0 : 0x0800);
    EXPECT_EQ(le16(zip, cd + 12), 0);
    EXPECT_EQ(le16(zip, cd + 14), 0x21);
    EXPECT_EQ(le32(zip, cd + 38), 0100644u << 16);
    EXPECT_EQ(zip.substr(cd + 46, le16(zip, cd + 28)), name);
    cd += 46 + le16(zip, cd + 28);
  }
}

TEST(ZipWriter, SameEntriesGiveSameBytesAndReadBack) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"[Content_Types].xml", "<Types/>"}, {"empty", ""}, {"big", std::string(300000, 'z')}};
  const std::string a = write_zip(entries);
  EXPECT_EQ(a, write_zip(entries));
  MemoryZipSource src(a);
  auto zip = ZipReader::open(src);
  ASSERT_TRUE(zip);
  ASSERT_EQ(zip->entries().size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    GrowableBytes out;
    ASSERT_TRUE(zip->read(i, *zip->locate(i), UINT64_MAX, out));
    EXPECT_EQ(zip->entries()[i].name, entries[i].first);
    EXPECT_EQ(out.view(), entries[i].second);
  }
}

std::string xml_like(size_t size) {
  std::string xml;
  for (int i = 0; xml.size() < size; ++i)
    xml += "<w:p w14:paraId=\"" + std::to_string(i * 7919 % 100003) + "\"><w:r><w:t>text " + std::to_string(i) +
           "</w:t></w:r></w:p>";
  xml.resize(size);
  return xml;
}

std::string noise(size_t size) {
  std::string out(size, '\0');
  uint32_t state = 12345;
  for (char& c : out) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return out;
}

// zlib's own inflate of a raw DEFLATE stream, independent of the reader.
std::string zlib_inflate(std::string_view in, size_t size) {
  std::string out(size + 1, '\0');
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the end of the stream";
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

std::string write_entries_with(const std::vector<std::pair<std::string, std::string>>& entries, unsigned threads) {
  std::vector<ZipEntryInput> inputs;
  for (const auto& [name, data] : entries) inputs.push_back({name, data});
  std::string out;
  StringZipSink sink(out);
  ZipWriter w(sink, threads);
  EXPECT_TRUE(w.write_entries(inputs));
  EXPECT_TRUE(w.finish());
  return out;
}

// Entries around the sizes where the writer changes how it cuts them (one stream, equal
// pieces, or 1 MiB blocks), each read back with zlib alone, with the header's CRC-32
// and sizes right; the bytes are the same on any number of threads, entry by entry or
// all at once, and from one run to the next.
TEST(ZipWriter, BlocksJoinIntoOneStreamAndBytesDoNotDependOnThreads) {
  const size_t block = detail::kDeflateBlockSize;
  const size_t whole = detail::kWholeEntryLimit;
  const size_t equal_limit = detail::kMaxPieces * block;
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"small.xml", "<a/>"},
      {"empty", ""},
      {"document.xml", xml_like(equal_limit + (size_t{3} << 20) + 777)},
      {"image.bin", noise(whole + block / 2)},
      {"at-limit.xml", xml_like(whole)},
      {"past-limit.xml", xml_like(whole + 1)},
      {"noise-past-limit.bin", noise(whole + 1)},
      {"styles.xml", xml_like(detail::kMaxPieces * detail::kMinDeflateBlock + 3)},
      {"mid.xml", xml_like(block + 5)},
      {"at-equal-limit.xml", xml_like(equal_limit)},
      {"past-equal-limit.xml", xml_like(equal_limit + 1)},
      {"last-byte.bin", noise(equal_limit + 1)},
  };
  const std::string one = write_entries_with(entries, 1);
  EXPECT_EQ(write_zip(entries), one);
  for (const unsigned threads : {2u, 3u, 4u, 8u, 0u}) EXPECT_EQ(write_entries_with(entries, threads), one) << threads;
  EXPECT_EQ(write_entries_with(entries, 0), one);
  size_t at = 0;
  for (const auto& [name, data] : entries) {
    ASSERT_EQ(le32(one, at), 0x04034b50u) << name;
    const size_t compressed = le32(one, at + 18);
    const size_t data_at = at + 30 + le16(one, at + 26);
    EXPECT_EQ(le32(one, at + 22), data.size()) << name;
    EXPECT_EQ(le32(one, at + 14), crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size())) << name;
    EXPECT_TRUE(zlib_inflate(std::string_view(one).substr(data_at, compressed), data.size()) == data) << name;
    at = data_at + compressed;
  }
}

// The cuts cover an entry without gap or overlap, in pieces no smaller than the least
// block (the last of a long entry's 1 MiB blocks aside) and no larger than a block,
// equal to a byte below the limit of equal pieces.
TEST(DeflatePieces, CutsCoverTheEntryInBoundedPieces) {
  using detail::deflate_piece_count;
  using detail::deflate_piece_offset;
  const size_t block = detail::kDeflateBlockSize;
  const size_t least = detail::kMinDeflateBlock;
  const size_t whole = detail::kWholeEntryLimit;
  const size_t equal_limit = detail::kMaxPieces * block;
  struct Case {
    size_t size;
    size_t pieces;
  };
  const Case cases[] = {
      {0, 1},
      {1, 1},
      {whole, 1},
      {whole + 1, (whole + 1) / least},
      {3 * least - 1, 2},
      {3 * least, 3},
      {detail::kMaxPieces * least + 3, detail::kMaxPieces},
      {block, detail::kMaxPieces},
      {equal_limit, detail::kMaxPieces},
      {equal_limit + 1, detail::kMaxPieces + 1},
      {equal_limit + block, detail::kMaxPieces + 1},
      {size_t{200} << 20, 200},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(deflate_piece_count(c.size), c.pieces) << c.size;
    EXPECT_EQ(deflate_piece_offset(c.size, 0), 0u) << c.size;
    EXPECT_EQ(deflate_piece_offset(c.size, c.pieces), c.size) << c.size;
    size_t shortest = SIZE_MAX;
    size_t longest = 0;
    for (size_t i = 0; i < c.pieces; ++i) {
      const size_t from = deflate_piece_offset(c.size, i);
      const size_t to = deflate_piece_offset(c.size, i + 1);
      ASSERT_LE(from, to) << c.size << " piece " << i;
      EXPECT_LE(to - from, block) << c.size << " piece " << i;
      if (c.pieces > 1 && (c.size <= equal_limit || i + 1 < c.pieces)) {
        EXPECT_GE(to - from, least) << c.size;
      }
      if (i + 1 < c.pieces || c.size <= equal_limit) {
        shortest = std::min(shortest, to - from);
        longest = std::max(longest, to - from);
      }
    }
    if (c.size <= equal_limit) {
      EXPECT_LE(longest - shortest, 1u) << c.size;
    }
  }
}

// A part's empty bytes may be a view without storage: still one valid empty stream.
TEST(ZipWriter, AnEmptyViewIsAnEmptyEntry) {
  std::string out;
  StringZipSink sink(out);
  ZipWriter w(sink);
  const ZipEntryInput entries[] = {{"a", std::string_view()}, {"b", "x"}};
  ASSERT_TRUE(w.write_entries(entries));
  ASSERT_TRUE(w.start_entry("c"));
  ASSERT_TRUE(w.write_entry_data(std::string_view()));
  ASSERT_TRUE(w.finish());
  MemoryZipSource src(out);
  auto zip = ZipReader::open(src);
  ASSERT_TRUE(zip);
  for (size_t i = 0; i < 3; ++i) {
    GrowableBytes bytes;
    ASSERT_TRUE(zip->read(i, *zip->locate(i), UINT64_MAX, bytes)) << i;
    EXPECT_EQ(bytes.view(), i == 1 ? "x" : "") << i;
    EXPECT_GT(zip->entries()[i].compressed_size, 0u) << i;
  }
}

TEST(ZipWriter, WritesZip64EndRecordsOnlyForManyEntries) {
  std::vector<std::pair<std::string, std::string>> many;
  for (int i = 0; i < 0xFFFF; ++i) many.emplace_back(std::to_string(i), "");
  const std::string zip = write_zip(many);
  EXPECT_EQ(le32(zip, zip.size() - 22 - 20), 0x07064b50u);  // locator before the end record
  EXPECT_EQ(le16(zip, zip.size() - 22 + 10), 0xFFFF);
  MemoryZipSource src(zip);
  auto reader = ZipReader::open(src);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->entries().size(), 0xFFFFu);
  EXPECT_EQ(reader->entries().back().name, "65534");

  const std::string few = write_zip({{"a", "b"}});
  EXPECT_NE(le32(few, few.size() - 22 - 20), 0x07064b50u);
}

TEST(ZipWriter, RefusesOverlongNames) {
  std::string out;
  StringZipSink sink(out);
  ZipWriter w(sink);
  auto r = w.start_entry(std::string(65536, 'n'));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ZipErrorKind::EntryNameTooLong);
}

}  // namespace zip_writer_test
}  // namespace tavro::opc

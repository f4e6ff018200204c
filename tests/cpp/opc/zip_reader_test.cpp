#include "opc/zip_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <type_traits>

#include "opc/detail/cp437.h"
#include "opc/detail/inflated_memo.h"
#include "opc/detail/inflater.h"
#include "support/zip_builder.h"
#include "opc/zip_writer.h"

namespace tavro::opc {
namespace zip_reader_test {

using testing::ArchiveOptions;
using testing::build_zip;
using testing::TestEntry;

constexpr uint64_t kNoCap = UINT64_MAX;

static_assert(!std::is_constructible_v<MemoryZipSource, std::string&&>,
              "a source must not view a temporary");
static_assert(std::is_constructible_v<MemoryZipSource, const std::string&>);

// How read_all reads each entry: into a buffer of its own, or into bytes to share
// (by read() or by read_concurrently() with an inflate state of the caller's).
enum class ReadInto { Buffer, Shared, SharedConcurrently };

// Reads every entry; returns "name=data;..." or the first error's text.
std::string read_all(std::string_view archive, uint64_t cap = kNoCap, ReadInto into = ReadInto::Buffer) {
  MemoryZipSource src(archive);
  auto zip = ZipReader::open(src);
  if (!zip) return "zip: " + error_text(zip.error());
  std::string dump;
  std::unique_ptr<detail::Inflater> own;
  for (size_t i = 0; i < zip->entries().size(); ++i) {
    auto at = zip->locate(i);
    if (!at) return "zip: " + error_text(at.error());
    GrowableBytes buffer;
    SharedBytes shared("stale");  // a read replaces it, also when it fails
    auto r = into == ReadInto::Buffer ? zip->read(i, *at, cap, buffer)
             : into == ReadInto::Shared ? zip->read(i, *at, cap, shared)
                                        : zip->read_concurrently(i, *at, cap, shared, own);
    if (into != ReadInto::Buffer && (!r || *r != ZipReadOutcome::Complete) && !shared.empty())
      return "bytes left after a read that did not complete";
    if (!r) return "io: " + error_text(r.error());
    if (*r == ZipReadOutcome::LimitExceeded) return "limit: " + std::string(zip->entries()[i].name);
    const std::string_view out = into == ReadInto::Buffer ? buffer.view() : shared.view();
    dump.append(zip->entries()[i].name).append("=").append(out).append(";");
  }
  return dump;
}

TEST(ZipReader, ReadsStoredDeflatedZip64AndCommentedArchives) {
  const std::vector<TestEntry> two = {{"a.txt", "hello"}, {"b/c.xml", std::string(3000, 'x'), 0}};
  EXPECT_EQ(read_all(build_zip(two)), "a.txt=hello;b/c.xml=" + std::string(3000, 'x') + ";");
  EXPECT_EQ(read_all(build_zip({{"a", "z64", 8, 0, {}, {}, {}, true}}, ArchiveOptions{true})), "a=z64;");
  ArchiveOptions commented;
  commented.comment = std::string(300, 'c') + "PK\x05\x06";  // a signature inside the comment
  EXPECT_EQ(read_all(build_zip(two, commented)).substr(0, 12), "a.txt=hello;");
  EXPECT_EQ(read_all(build_zip({})), "");
  EXPECT_EQ(read_all(build_zip({{"empty", ""}})), "empty=;");
}

TEST(ZipReader, RefusesDamagedAndUnsupportedArchives) {
  const std::string good = build_zip({{"a.txt", "hello"}});
  std::string cut_directory = good;
  cut_directory.erase(good.size() - 22 - 10, 10);  // directory shorter than the end record says
  ArchiveOptions multi;
  multi.disk = 1;
  std::string bad_deflate_payload = "\xff\xff\xff\xff";
  const struct {
    const char* what;
    std::string archive;
    std::string expected;
  } cases[] = {
      {"empty input", "", "zip: no end of central directory record"},
      {"not a zip", std::string(100, 'x'), "zip: no end of central directory record"},
      {"multi-disk", build_zip({{"a", "b"}}, multi), "zip: multi-disk archives are not supported"},
      {"cut directory", cut_directory, "zip: central directory lies outside the archive"},
      {"encrypted", build_zip({{"secret", "x", 8, 1}}), "zip: entry secret is encrypted"},
      {"AES", build_zip({{"aes", "x", 99}}), "zip: entry aes is encrypted"},
      {"bzip2", build_zip({{"b.bin", "x", 12}}), "zip: entry b.bin uses unsupported compression method 12"},
      {"no local header", build_zip({{"h", "x", 8, 0, {}, {}, {}, false, true}}),
       "zip: entry h has no valid local header"},
      {"data past the end", build_zip({{"d", "x", 0, 0, {}, {}, {}, false, false, 5000}}),
       "zip: data of entry d lies outside the archive"},
      {"CRC mismatch", build_zip({{"c", "hello", 8, 0, 1234}}), "io: CRC-32 mismatch in entry c"},
      {"stored CRC mismatch", build_zip({{"c", "hello", 0, 0, 1234}}), "io: CRC-32 mismatch in entry c"},
      {"more than declared", build_zip({{"big", "hello", 8, 0, {}, 3}}), "io: entry big holds more than its declared 3 bytes"},
      {"less than declared", build_zip({{"small", "hello", 8, 0, {}, 9}}), "io: entry small holds 5 bytes, declared 9"},
      {"stored, less than declared", build_zip({{"s", "hello", 0, 0, {}, 9}}), "io: entry s holds 5 bytes, declared 9"},
      {"corrupt deflate", build_zip({{"x", "hello", 8, 0, {}, {}, bad_deflate_payload}}), "io: corrupt compressed data in entry x"},
      {"truncated deflate", build_zip({{"t", "hello world", 8, 0, {}, {}, testing::deflate_raw("hello world").substr(0, 3)}}),
       "io: compressed data of entry t ends early"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_all(c.archive), c.expected) << c.what;
}

// A stream that zlib refuses but libdeflate decodes (a dynamic block whose code-length
// repeat runs past the lengths the block declares) reads only as the entry the
// directory declares: its size and CRC-32. With any other CRC-32 or size it fails as
// zlib fails it, on both read paths.
TEST(ZipReader, AStreamOnlyLibdeflateDecodesReadsOnlyAsItsDeclaredBytes) {
  const std::string overlong_repeat(
      "\x8d\xcf\xbd\x0e\x82\x30\x10\x00\xe0\x9d\xa7\x68\x6e\x97\x82\x83\x31\x86\xc2\x62\x4c\x58\x0d\x3e"
      "\x40\xd3\x1e\xa5\x91\xfe\xa4\xad\x3f\xbc\xbd\x1d\x1c\x94\x38\x38\xde\xdf\x77\x7f\x4d\xf7\x34\x33"
      "\xb9\x63\x88\xda\x59\x06\x75\x59\x01\x41\x2b\x9c\xd4\x56\x31\xb8\x0c\xa7\xcd\x1e\x48\x4c\xdc\x4a"
      "\x3e\x3b\x8b\x0c\x16\x8c\xd0\xb5\x45\x73\xc6\x99\xa7\x3c\x13\x27\xed\x23\xc9\x88\x8d\x0c\xa6\x94"
      "\xfc\x81\xd2\x28\x26\x34\x3c\x96\xce\xa3\xcd\x95\xd1\x05\xc3\x53\x0e\x83\xa2\x9e\x8b\x2b\x57\x48"
      "\xb7\x55\xb5\xa3\xe1\xd3\x80\x15\x4a\x7a\xc9\x20\xf4\xb2\x06\x32\x2c\x1e\xff\xc1\xdd\x38\x6a\x81"
      "\x47\x27\x6e\x06\x6d\xfa\xb1\x63\xd5\x91\x65\x1e\x14\x26\x06\x0f\x17\x24\x95\xef\x74\x99\x59\xa0"
      "\xf9\x1c\xfa\xf5\x64\x5b\xbc\x00",
      176);
  const std::string decoded =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"word/document.xml\"/>\n</Relationships>\n";
  ASSERT_EQ(decoded.size(), 301u);
  const struct {
    const char* what;
    std::string archive;
    uint64_t cap;
    std::string expected;
  } cases[] = {
      {"as declared", build_zip({{"r", decoded, 8, 0, {}, {}, overlong_repeat}}), kNoCap, "r=" + decoded + ";"},
      {"another CRC", build_zip({{"r", decoded, 8, 0, 1234, {}, overlong_repeat}}), kNoCap,
       "io: corrupt compressed data in entry r"},
      {"declared shorter", build_zip({{"r", decoded, 8, 0, {}, 300, overlong_repeat}}), kNoCap,
       "io: corrupt compressed data in entry r"},
      {"declared longer", build_zip({{"r", decoded, 8, 0, {}, 302, overlong_repeat}}), kNoCap,
       "io: corrupt compressed data in entry r"},
      {"over the limit", build_zip({{"r", decoded, 8, 0, {}, {}, overlong_repeat}}), 300, "io: corrupt compressed data in entry r"},
  };
  for (const auto& c : cases) {
    detail::InflatedMemo::shared().clear();
    EXPECT_EQ(read_all(c.archive, c.cap), c.expected) << c.what;
    MemoryZipSource src(c.archive);
    auto zip = ZipReader::open(src);
    ASSERT_TRUE(zip);
    std::unique_ptr<detail::Inflater> own;
    GrowableBytes out;
    auto r = zip->read_concurrently(0, *zip->locate(0), c.cap, out, own);
    EXPECT_EQ(r ? "r=" + std::string(out.view()) + ";" : "io: " + error_text(r.error()), c.expected) << c.what;
  }
  detail::InflatedMemo::shared().clear();
}

// Zlib alone on `stream`: the bytes when it inflates to its end, else nothing.
std::optional<std::string> zlib_inflate(const std::string& stream, size_t limit) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  std::string out(limit + 1, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

// Every one-bit damage of a stream (headers, codes and data alike) reads as zlib alone
// reads it: the entry when zlib gives back its declared bytes, a failure otherwise.
TEST(ZipReader, EveryBitFlipOfAStreamReadsAsZlibReadsIt) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "<w:p><w:r><w:t>line " + std::to_string(i * 7919 % 1000) + "</w:t></w:r></w:p>";
  const std::string stream = testing::deflate_raw(text);
  size_t accepted = 0;
  for (size_t bit = 0; bit < stream.size() * 8; ++bit) {
    std::string damaged = stream;
    damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
    const std::optional<std::string> zlib = zlib_inflate(damaged, text.size());
    const bool zlib_reads = zlib && *zlib == text;
    detail::InflatedMemo::shared().clear();
    const std::string read = read_all(build_zip({{"d", text, 8, 0, {}, {}, damaged}}));
    EXPECT_EQ(read == "d=" + text + ";", zlib_reads) << "bit " << bit << ": " << read.substr(0, 60);
    if (!zlib_reads) {
      EXPECT_EQ(read.substr(0, 4), "io: ") << "bit " << bit;
    }
    accepted += zlib_reads;
  }
  EXPECT_LT(accepted, stream.size());  // the damage was damage
  detail::InflatedMemo::shared().clear();
}

// An inflate state kept from an entry that failed with input unread starts the next
// entry afresh, on the reader's own state and on one the caller keeps alike.
// Former bug: the next entry began with the failed entry's leftover input.
TEST(ZipReader, AnEntryAfterAFailedOneReadsAlike) {
  const std::string archive = build_zip({{"bad", "x", 8, 0, {}, {}, "\xff\xff\xff\xff" + std::string(5000, 'x')},
                                         {"good", std::string(3000, 'g')}});
  MemoryZipSource src(archive);
  auto zip = ZipReader::open(src);
  ASSERT_TRUE(zip);
  std::unique_ptr<detail::Inflater> own;
  for (const bool concurrently : {false, true}) {
    std::vector<std::string> outcomes;
    for (size_t i = 0; i < 2; ++i) {
      GrowableBytes out;
      const uint64_t at = *zip->locate(i);
      auto r = concurrently ? zip->read_concurrently(i, at, kNoCap, out, own) : zip->read(i, at, kNoCap, out);
      outcomes.push_back(r ? std::to_string(out.size()) : error_text(r.error()));
    }
    EXPECT_EQ(outcomes, (std::vector<std::string>{"corrupt compressed data in entry bad", "3000"})) << concurrently;
  }
}

// An entry whose stream equals one inflated before is copied only where inflating would
// have given all of it: a wrong CRC, a declared size off either way, a limit below the
// size and a stream with bytes after its end read as they do with nothing kept.
TEST(ZipReader, AStreamInflatedBeforeReadsAsInflatingItAgain) {
  detail::InflatedMemo& memo = detail::InflatedMemo::shared();
  const std::string text = "<w:styles>" + std::string(2000, 's') + "</w:styles>";
  const std::string stream = testing::deflate_raw(text);
  const std::string primed = build_zip({{"p", text}});
  const struct {
    const char* what;
    std::string archive;
    uint64_t cap;
  } cases[] = {
      {"the same stream", build_zip({{"a", text}, {"b", text}}), kNoCap},
      {"another CRC", build_zip({{"c", text, 8, 0, 1234}}), kNoCap},
      {"declared shorter", build_zip({{"s", text, 8, 0, {}, text.size() - 1}}), kNoCap},
      {"declared longer", build_zip({{"l", text, 8, 0, {}, text.size() + 1}}), kNoCap},
      {"over the limit", build_zip({{"m", text}}), text.size() - 1},
      {"at the limit", build_zip({{"m", text}}), text.size()},
      {"bytes after the stream", build_zip({{"t", text, 8, 0, {}, {}, stream + "xyz"}}), kNoCap},
  };
  const uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
  for (const auto& c : cases) {
    memo.clear();
    const std::string alone = read_all(c.archive, c.cap);
    // Reads into bytes to share, primed by either kind of read, read alike.
    for (const ReadInto into : {ReadInto::Buffer, ReadInto::Shared, ReadInto::SharedConcurrently}) {
      for (const ReadInto primer : {ReadInto::Buffer, ReadInto::Shared}) {
        memo.clear();
        ASSERT_EQ(read_all(primed, kNoCap, primer), "p=" + text + ";");
        ASSERT_TRUE(memo.find(stream, text.size(), crc));
        EXPECT_EQ(read_all(c.archive, c.cap, into), alone) << c.what;
        EXPECT_EQ(read_all(c.archive, c.cap, into), alone) << c.what << ", again";
      }
      memo.clear();
      EXPECT_EQ(read_all(c.archive, c.cap, into), alone) << c.what << ", nothing kept";
    }
  }
  memo.clear();
}

// A stream read into bytes to share is kept by sharing them; an equal entry read after
// it, of the same archive or not, gets bytes of its own (the open tells the reads of a
// package's parts apart by their bytes' address).
TEST(ZipReader, AStreamReadIntoSharedBytesIsKeptWithoutACopy) {
  detail::InflatedMemo& memo = detail::InflatedMemo::shared();
  const std::string text = "<w:numbering>" + std::string(3000, 'n') + "</w:numbering>";
  const std::string stream = testing::deflate_raw(text);
  const uint32_t crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
  const std::string archive = build_zip({{"a", text}, {"b", text}});
  MemoryZipSource src(archive);
  auto zip = ZipReader::open(src);
  ASSERT_TRUE(zip);
  std::unique_ptr<detail::Inflater> own;
  for (const bool concurrently : {false, true}) {
    memo.clear();
    SharedBytes first, second;
    for (const size_t i : {size_t{0}, size_t{1}}) {
      SharedBytes& out = i == 0 ? first : second;
      const uint64_t at = *zip->locate(i);
      auto r = concurrently ? zip->read_concurrently(i, at, kNoCap, out, own) : zip->read(i, at, kNoCap, out);
      ASSERT_TRUE(r && *r == ZipReadOutcome::Complete) << concurrently;
      EXPECT_EQ(out, text) << concurrently;
    }
    const auto kept = memo.find(stream, text.size(), crc);
    ASSERT_TRUE(kept) << concurrently;
    EXPECT_TRUE(kept->output.shares_bytes_with(first)) << concurrently;
    EXPECT_FALSE(second.shares_bytes_with(first)) << concurrently;
  }
  memo.clear();
}

// The memo keeps the most recent streams within its entry and byte bounds, and finds a
// stream only with the size and CRC it gave.
TEST(InflatedMemo, KeepsTheMostRecentStreamsWithinItsBounds) {
  detail::InflatedMemo memo;
  const auto stream = [](size_t i) { return "stream " + std::to_string(i); };
  for (size_t i = 0; i <= detail::InflatedMemo::kEntries; ++i) memo.remember(stream(i), "out" + std::to_string(i), 7);
  EXPECT_FALSE(memo.find(stream(0), 4, 7));  // the least recent went
  ASSERT_TRUE(memo.find(stream(1), 4, 7));
  EXPECT_EQ(memo.find(stream(1), 4, 7)->output, "out1");
  EXPECT_FALSE(memo.find(stream(1), 5, 7));
  EXPECT_FALSE(memo.find(stream(1), 4, 8));
  EXPECT_FALSE(memo.find("stream 1 ", 4, 7));
  const std::string big(detail::InflatedMemo::kMaxEntryBytes, 'b');
  memo.remember("too big", big + "b", 1);
  EXPECT_FALSE(memo.find("too big", big.size() + 1, 1));
  memo.remember("stream 1", "out1", 7);  // already held: not twice
  for (size_t i = 0; i < detail::InflatedMemo::kMaxHeldBytes / big.size(); ++i)
    memo.remember("big " + std::to_string(i), big, 2);
  EXPECT_FALSE(memo.find(stream(1), 4, 7));  // pushed out by bytes
  EXPECT_TRUE(memo.find("big 0", big.size(), 2) || memo.find("big 1", big.size(), 2));
  memo.clear();
  EXPECT_FALSE(memo.find("big 1", big.size(), 2));
}

TEST(ZipReader, CapStopsInflateAtTheLimit) {
  const std::string archive = build_zip({{"a", std::string(1000, 'a')}});
  EXPECT_EQ(read_all(archive, 999), "limit: a");
  EXPECT_EQ(read_all(archive, 1000), "a=" + std::string(1000, 'a') + ";");
  // A lying size is caught after one byte beyond the claim, not after the real size.
  const std::string bomb = build_zip({{"bomb", std::string(50 << 20, '\0'), 8, 0, {}, 10}});
  MemoryZipSource src(bomb);
  auto zip = ZipReader::open(src);
  ASSERT_TRUE(zip);
  GrowableBytes out;
  auto r = zip->read(0, *zip->locate(0), kNoCap, out);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, IoErrorKind::SizeAboveDeclared);
  EXPECT_LE(out.size(), size_t{1} << 20);
}

// Inflate's output buffer grows in steps up to the declared size plus one byte, then is
// trimmed: a large part must end in a buffer of its own size, not in a doubled
// capacity. The entry deflates to a few kilobytes, so its buffer starts small and grows
// many times.
TEST(ZipReader, AnEntryEndsInABufferOfItsOwnSize) {
  for (const size_t size : {size_t{100}, size_t{70000}, (size_t{10} << 20) + 12345}) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>('a' + i % 23);
    const std::string archive = build_zip({{"word/document.xml", data}});
    MemoryZipSource src(archive);
    auto zip = ZipReader::open(src);
    ASSERT_TRUE(zip);
    GrowableBytes out;
    auto r = zip->read(0, *zip->locate(0), kNoCap, out);
    ASSERT_TRUE(r) << size;
    EXPECT_EQ(*r, ZipReadOutcome::Complete);
    EXPECT_TRUE(out.view() == data) << size;
    EXPECT_EQ(out.size(), size);
#if defined(__GLIBC__)
    EXPECT_LE(malloc_usable_size(out.data()), size + 64) << size;
#endif
  }
}

TEST(ZipReader, DecodesNames) {
  // UTF-8 when valid, whatever the flag says; otherwise code page 437.
  EXPECT_EQ(read_all(build_zip({{"caf\xc3\xa9", "x", 0, 0x0800}})), "caf\xc3\xa9=x;");
  EXPECT_EQ(read_all(build_zip({{"caf\xc3\xa9", "x", 0}})), "caf\xc3\xa9=x;");
  EXPECT_EQ(read_all(build_zip({{"caf\x82", "x", 0}})), "caf\xc3\xa9=x;");
  EXPECT_EQ(detail::cp437_to_utf8("\x80\xe1\xff"), "\xc3\x87\xc3\x9f\xc2\xa0");
  ZipEntry e;
  for (const char* dir : {"word/", "word\\"}) {
    e.name = dir;
    EXPECT_TRUE(e.is_directory()) << dir;
  }
  e.name = "";
  EXPECT_FALSE(e.is_directory());
}

TEST(ZipReader, ByteIdenticalNamesStayTwoEntries) {
  const std::string archive = build_zip({{"a", "1"}, {"a", "2"}});
  MemoryZipSource src(archive);
  auto zip = ZipReader::open(src);
  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->entries().size(), 2u);
}

// A source reading `archive` from a file of its own, removed once open.
std::optional<FileZipSource> archive_in_a_file(std::string_view archive) {
  char path[] = "/tmp/tavro_zip_reader_XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return std::nullopt;
  const bool written = ::write(fd, archive.data(), archive.size()) == static_cast<ssize_t>(archive.size());
  ::close(fd);
  auto file = FileHandle::open_for_reading(path);
  ::unlink(path);  // the open file stays readable
  if (!written || !file) return std::nullopt;
  auto source = FileZipSource::open(std::move(*file));
  if (!source) return std::nullopt;
  return std::move(*source);
}

TEST(ZipReader, ReadsFromAFile) {
  std::string archive;
  StringZipSink sink(archive);
  ZipWriter w(sink);
  const std::string big(1 << 20, 'q');
  ASSERT_TRUE(w.start_entry("big.bin"));
  ASSERT_TRUE(w.write_entry_data(big));
  ASSERT_TRUE(w.finish());
  auto src = archive_in_a_file(archive);
  ASSERT_TRUE(src);
  auto zip = ZipReader::open(*src);
  ASSERT_TRUE(zip);
  GrowableBytes out;
  auto r = zip->read(0, *zip->locate(0), kNoCap, out);
  ASSERT_TRUE(r);
  EXPECT_EQ(out.view(), big);
}

// The names are views into the directory: that of the source in memory, or the copy the
// reader keeps of a file's, or the names it decoded; each outlives a move of the reader.
TEST(ZipReader, NamesReadFromAFileAreThoseReadFromMemory) {
  const std::string archive =
      build_zip({{"word/document.xml", "a"}, {"caf\x82", "b", 0}, {"x", "c"}, {"caf\x82", "d", 0}});
  auto file_source = archive_in_a_file(archive);
  ASSERT_TRUE(file_source);
  MemoryZipSource memory_source(archive);
  for (ZipSource* source : {static_cast<ZipSource*>(&*file_source), static_cast<ZipSource*>(&memory_source)}) {
    auto opened = ZipReader::open(*source);
    ASSERT_TRUE(opened);
    ZipReader zip = std::move(*opened);
    std::string names;
    for (const ZipEntry& e : zip.entries()) names.append(e.name).append(";");
    EXPECT_EQ(names, "word/document.xml;caf\xc3\xa9;x;caf\xc3\xa9;");
  }
}

}  // namespace zip_reader_test
}  // namespace tavro::opc

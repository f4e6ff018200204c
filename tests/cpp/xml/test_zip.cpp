// The test-only ZIP reader (see test_zip.h).
#include "xml/test_zip.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>

namespace tavro::xml::testing {

namespace {

// Reads a ZIP archive held in memory by finding the end record from the back, walking the central
// directory it points to, and following each file's record to its local header and data. Stored
// data is copied and deflated data goes through zlib. Numbers are put together byte by byte, low
// byte first, with no bounds check in the helpers, so a caller must know that the bytes are there.
// One entry that cannot be read makes the whole result empty.
uint32_t u16(std::string_view s, size_t at) {
  return static_cast<uint8_t>(s[at]) | (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8);
}
uint32_t u32(std::string_view s, size_t at) { return u16(s, at) | (u16(s, at + 2) << 16); }

std::optional<std::string> inflate_raw(std::string_view in, size_t size_hint) {
  std::string out(size_hint, '\0');
  z_stream z{};
  // Negative window bits select raw deflate, since ZIP data has no zlib header or checksum around
  // it.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  const size_t produced = z.total_out;
  inflateEnd(&z);
  // The size must be exact: it sets the buffer, and a stream that yields less is refused like one
  // that does not finish.
  if (rc != Z_STREAM_END || produced != size_hint) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::vector<ZipEntry>> read_zip_entries(std::string_view a) {
  if (a.size() < 22) return std::nullopt;
  size_t eocd = std::string_view::npos;
  // The record is 22 bytes plus a comment of at most 65535, which bounds the search. Testing i
  // before lowering it lets index 0 be tried without wrapping: a 22-byte archive starts at i = 1
  // and looks at 0.
  for (size_t i = a.size() - 22 + 1; i-- > 0 && a.size() - i <= 22 + 65535;) {
    if (u32(a, i) == 0x06054b50) {
      eocd = i;
      break;
    }
  }
  if (eocd == std::string_view::npos) return std::nullopt;
  const uint32_t count = u16(a, eocd + 10);
  size_t p = u32(a, eocd + 16);
  std::vector<ZipEntry> entries;
  for (uint32_t i = 0; i < count; ++i) {
    if (p + 46 > a.size() || u32(a, p) != 0x02014b50) return std::nullopt;
    const uint32_t method = u16(a, p + 10);
    const uint32_t csize = u32(a, p + 20);
    const uint32_t usize = u32(a, p + 24);
    const uint32_t nlen = u16(a, p + 28), xlen = u16(a, p + 30), clen = u16(a, p + 32);
    const uint32_t local = u32(a, p + 42);
    if (p + 46 + nlen > a.size()) return std::nullopt;
    ZipEntry e;
    e.name = std::string(a.substr(p + 46, nlen));
    // Moves to the next record before the directory entry is skipped, or the continue would read
    // the same record again.
    p += 46 + nlen + xlen + clen;
    if (!e.name.empty() && e.name.back() == '/') continue;
    if (local + 30 > a.size() || u32(a, local) != 0x04034b50) return std::nullopt;
    // The local header has its own name and extra lengths, which can differ from those in the
    // central record, so the data start is worked out from these.
    const size_t data = local + 30 + u16(a, local + 26) + u16(a, local + 28);
    if (data + csize > a.size()) return std::nullopt;
    const std::string_view raw = a.substr(data, csize);
    if (method == 0) {
      e.data = std::string(raw);
    } else if (method == 8) {
      auto inflated = inflate_raw(raw, usize);
      if (!inflated) return std::nullopt;
      e.data = std::move(*inflated);
    } else {
      return std::nullopt;
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace tavro::xml::testing

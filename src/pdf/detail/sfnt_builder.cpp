// Tested through tests/cpp/pdf/truetype_subset_test.cpp.
#include "pdf/detail/sfnt_builder.h"

#include <algorithm>

#include "pdf/detail/font_tables.h"

namespace tavro::pdf::detail {
namespace {

// The sum of the big-endian 32-bit words, the last one padded with zeros. Whole words
// are read at once: the glyph outlines run to megabytes.
uint32_t checksum(const std::string& bytes, size_t begin, size_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + begin);
  // Unsigned, so the sum wraps modulo 2^32, as sfnt checksums do.
  uint32_t sum = 0;
  size_t i = 0;
  // Written as i + 4 <= length because length - 4 would wrap for a table shorter than four bytes.
  for (; i + 4 <= length; i += 4) {
    sum += (uint32_t{p[i]} << 24) | (uint32_t{p[i + 1]} << 16) | (uint32_t{p[i + 2]} << 8) | uint32_t{p[i + 3]};
  }
  if (i < length) {
    uint32_t word = 0;
    // One to three bytes are left and fill the word from the top: 0x12 0x34 becomes 0x12340000.
    for (size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < length ? uint32_t{p[i + k]} : 0);
    sum += word;
  }
  return sum;
}

}  // namespace

void put_u16(std::string& out, uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}

void put_u32(std::string& out, uint32_t value) {
  put_u16(out, static_cast<uint16_t>(value >> 16));
  put_u16(out, static_cast<uint16_t>(value & 0xFFFF));
}

// Overwrites in place without growing the string: offset + 1 must already be inside it.
void set_u16(std::string& out, size_t offset, uint16_t value) {
  out[offset] = static_cast<char>(value >> 8);
  out[offset + 1] = static_cast<char>(value & 0xFF);
}

void set_u32(std::string& out, size_t offset, uint32_t value) {
  set_u16(out, offset, static_cast<uint16_t>(value >> 16));
  set_u16(out, offset + 2, static_cast<uint16_t>(value & 0xFFFF));
}

std::string build_sfnt(uint32_t version, std::vector<std::pair<uint32_t, std::string>> tables) {
  std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const auto count = static_cast<uint16_t>(tables.size());
  // Ends as the base-2 logarithm of count, rounded down. Ten tables give 3, a search range of 16 *
  // 8 = 128 and a range shift of 160 - 128 = 32.
  uint16_t entry_selector = 0;
  while ((2u << entry_selector) <= count) ++entry_selector;
  const auto search_range = static_cast<uint16_t>(16u << entry_selector);

  std::string out;
  put_u32(out, version);
  put_u16(out, count);
  put_u16(out, search_range);
  put_u16(out, entry_selector);
  put_u16(out, static_cast<uint16_t>(count * 16 - search_range));
  const size_t directory = out.size();
  // The directory gets its full room before any table is appended, so the offsets taken below are
  // final.
  out.resize(directory + size_t{count} * 16, '\0');
  size_t head_offset = 0;
  bool has_head = false;
  for (size_t i = 0; i < tables.size(); ++i) {
    const auto& [t, bytes] = tables[i];
    const size_t offset = out.size();
    // The adjustment fills bytes 8 to 11 of the table, so a shorter one has no room for it.
    if (t == tag("head") && bytes.size() >= 12) {
      head_offset = offset;
      has_head = true;
    }
    out += bytes;
    // Rounds up to a multiple of four: 13 becomes 16, and 16 stays. The record keeps the unpadded
    // length.
    out.resize((out.size() + 3) & ~size_t{3}, '\0');
    const size_t record = directory + i * 16;
    set_u32(out, record, t);
    set_u32(out, record + 4, checksum(out, offset, bytes.size()));
    set_u32(out, record + 8, static_cast<uint32_t>(offset));
    set_u32(out, record + 12, static_cast<uint32_t>(bytes.size()));
  }
  if (has_head) {
    // The head table's own checksum is taken with the adjustment zeroed, as written.
    set_u32(out, head_offset + 8, 0xB1B0AFBAu - checksum(out, 0, out.size()));
  }
  return out;
}

}  // namespace tavro::pdf::detail

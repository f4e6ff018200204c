// Tested by tests/cpp/pdf/font_tables_test.cpp.
#include "pdf/detail/font_tables.h"

#include <algorithm>

namespace tavro::pdf::detail {
namespace {

// Finds the tables of one face in an OpenType file and reads metrics and advances from them
// without trusting any offset or length. parse walks the directory once and keeps a view per
// table; table, metrics and advance work on those views. Missing data travels as an empty view or
// an empty optional: a read in an absent table simply fails, so the callers test values rather
// than tables.
constexpr uint32_t kTrueTypeVersion = 0x00010000;
constexpr uint32_t kCollection = tag("ttcf");
constexpr uint32_t kMaxTables = 512;

// Compares the length with what remains after the offset, so no sum can wrap: in 100 bytes, offset
// 90 with length 20 fails because 20 exceeds 10.
std::optional<std::string_view> slice(std::string_view data, uint64_t offset, uint64_t length) {
  if (offset > data.size() || length > data.size() - offset) return std::nullopt;
  return data.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
}

}  // namespace

std::optional<uint16_t> read_u16(std::string_view data, size_t offset) {
  if (offset > data.size() || data.size() - offset < 2) return std::nullopt;
  // Reads through unsigned char, since a plain char of 0x80 or more could be negative and spoil
  // the combined value.
  const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + offset;
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

std::optional<uint32_t> read_u32(std::string_view data, size_t offset) {
  if (offset > data.size() || data.size() - offset < 4) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + offset;
  // Each byte is widened before its shift; as an int, a first byte of 0x80 or more would be
  // shifted into the sign bit.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

std::optional<FontTables> FontTables::parse(std::string_view file, uint32_t face_index) {
  const auto first = read_u32(file, 0);
  if (!first) return std::nullopt;
  size_t directory = 0;
  if (*first == kCollection) {
    const auto count = read_u32(file, 8);
    if (!count || face_index >= *count || face_index >= kMaxCollectionFaces) return std::nullopt;
    // The face offsets start at byte 12, four bytes each, so face 2 is read at byte 20.
    const auto offset = read_u32(file, 12 + size_t{face_index} * 4);
    if (!offset) return std::nullopt;
    directory = *offset;
  } else if (face_index != 0) {
    // A single font has only face 0.
    return std::nullopt;
  }
  const auto version = read_u32(file, directory);
  const auto count = read_u16(file, directory + 4);
  if (!version || !count) return std::nullopt;
  // This also refuses a collection entry that points to another collection header, so parse never
  // nests.
  if (*version != kTrueTypeVersion && *version != tag("OTTO") && *version != tag("true")) return std::nullopt;
  if (*count > kMaxTables) return std::nullopt;
  FontTables tables;
  for (uint16_t i = 0; i < *count; ++i) {
    // Records of 16 bytes follow a 12-byte header: record 3 starts 60 bytes into the directory.
    const size_t record = directory + 12 + size_t{i} * 16;
    const auto t = read_u32(file, record);
    const auto offset = read_u32(file, record + 8);
    const auto length = read_u32(file, record + 12);
    // A directory cut short rejects the whole face, unlike a single table out of range.
    if (!t || !offset || !length) return std::nullopt;
    // Offsets count from the start of the file, not from the directory, in collections too.
    const auto data = slice(file, *offset, *length);
    if (!data) continue;  // a table outside the file is absent
    tables.tables_.push_back({*t, *data});
  }
  return tables;
}

// The first record wins when a tag occurs twice.
std::string_view FontTables::table(uint32_t t) const {
  for (const TableRecord& r : tables_) {
    if (r.tag == t) return r.data;
  }
  return {};
}

std::optional<FaceMetrics> FontTables::metrics() const {
  const std::string_view head = table(tag("head"));
  const std::string_view hhea = table(tag("hhea"));
  const std::string_view maxp = table(tag("maxp"));
  FaceMetrics m;
  const auto upem = read_u16(head, 18);
  const auto x_min = read_i16(head, 36), y_min = read_i16(head, 38);
  const auto x_max = read_i16(head, 40), y_max = read_i16(head, 42);
  const auto hhea_ascender = read_i16(hhea, 4), hhea_descender = read_i16(hhea, 6);
  const auto glyphs = read_u16(maxp, 4);
  if (!upem || !x_min || !y_min || !x_max || !y_max || !hhea_ascender || !hhea_descender || !glyphs) {
    return std::nullopt;
  }
  // Callers divide by units per em, so zero must not get through.
  if (*upem < 16 || *upem > 16384) return std::nullopt;
  m.units_per_em = *upem;
  m.x_min = *x_min;
  m.y_min = *y_min;
  m.x_max = *x_max;
  m.y_max = *y_max;
  m.glyph_count = *glyphs;
  if (const auto angle = read_u32(table(tag("post")), 4)) {
    // A signed 16.16 fixed-point number: 0xFFF40000 becomes -12.0 degrees. Without the signed cast
    // a negative angle would turn into a large positive one.
    m.italic_angle = static_cast<int32_t>(*angle) / 65536.0;
  }

  const std::string_view os2 = table(tag("OS/2"));
  const auto os2_version = read_u16(os2, 0);
  const auto fs_selection = read_u16(os2, 62);
  const auto typo_ascender = read_i16(os2, 68), typo_descender = read_i16(os2, 70);
  const auto win_ascent = read_u16(os2, 74), win_descent = read_u16(os2, 76);
  // Bit 7 of fsSelection asks for the typographic values, and is honoured only from OS/2 version 4
  // on.
  const bool use_typo = os2_version && *os2_version >= 4 && fs_selection && (*fs_selection & 0x80) &&
                        typo_ascender && typo_descender;
  if (use_typo) {
    m.ascender = *typo_ascender;
    m.descender = *typo_descender;
  } else {
    m.ascender = *hhea_ascender;
    m.descender = *hhea_descender;
    if (!os2.empty()) {
      // Ascender and descender fall back separately, each only when it is 0: first to the
      // typographic value, then to the Windows one.
      if (m.ascender == 0) {
        m.ascender = typo_ascender.value_or(0);
        if (m.ascender == 0) m.ascender = static_cast<int16_t>(win_ascent.value_or(0));
      }
      if (m.descender == 0) {
        m.descender = typo_descender.value_or(0);
        // The Windows descent counts downwards as a positive number, so 500 becomes -500.
        if (m.descender == 0) m.descender = static_cast<int16_t>(-int32_t{win_descent.value_or(0)});
      }
    }
  }
  if (os2_version && *os2_version >= 2 && os2.size() >= 90) m.cap_height = read_i16(os2, 88);
  return m;
}

std::optional<uint16_t> FontTables::advance(uint16_t glyph) const {
  const auto long_metrics = read_u16(table(tag("hhea")), 34);
  const auto glyphs = read_u16(table(tag("maxp")), 4);
  const std::string_view hmtx = table(tag("hmtx"));
  if (!long_metrics || !glyphs || *long_metrics == 0 || glyph >= *glyphs) return std::nullopt;
  // Glyphs past the last full entry share its advance: with 3 entries, glyph 10 uses index 2, at
  // byte 8. The zero check above keeps the subtraction from going below 0.
  const size_t index = std::min<size_t>(glyph, *long_metrics - 1);
  return read_u16(hmtx, index * 4);
}

}  // namespace tavro::pdf::detail

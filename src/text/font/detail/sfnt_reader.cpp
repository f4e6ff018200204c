// Tested by tests/cpp/text/font/sfnt_reader_test.cpp.
//
// Field offsets are those of the OpenType specification's table layouts; each is named
// where it is read. Strings of the name table are decoded from UTF-16BE (Windows and
// Unicode platforms) or, for the Macintosh platform's Roman encoding, taken as Latin-1
// where they are ASCII; other encodings are skipped.
#include "text/font/detail/sfnt_reader.h"

#include <algorithm>

#include "core/utf8.h"

namespace tavro::text::detail {

namespace {

// Reads one face's names, style and metrics out of a font file through a ByteReader.
// read_sfnt_face finds the face's table directory, collects views of the four tables it uses, and
// combines their fields into an SfntFace that owns its strings, so the views matter only during
// the parse. The plain integer helpers do not check bounds: a reader call or Table::has must have
// proved the length first.
constexpr uint32_t tag(const char (&t)[5]) {
  // The first character lands in the highest byte, as a big-endian read of the file gives it:
  // "true" becomes 0x74727565.
  return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
         uint32_t(uint8_t(t[3]));
}

uint16_t u16(std::string_view b, size_t at) {
  // The casts to uint8_t keep a byte of 0x80 or more from being sign-extended into the other half.
  // Bytes 0x01 0x90 give 400.
  return static_cast<uint16_t>((uint8_t(b[at]) << 8) | uint8_t(b[at + 1]));
}
int16_t s16(std::string_view b, size_t at) { return static_cast<int16_t>(u16(b, at)); }
uint32_t u32(std::string_view b, size_t at) { return (uint32_t(u16(b, at)) << 16) | u16(b, at + 2); }

// A bounded view of one table: reads past its end give nothing.
struct Table {
  std::string_view bytes;
  // The position is checked first, so the subtraction cannot wrap however large the arguments are.
  // In a 10-byte table has(8, 2) holds and has(9, 2) does not.
  bool has(size_t at, size_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
  std::optional<uint16_t> u16_at(size_t at) const { return has(at, 2) ? std::optional(u16(bytes, at)) : std::nullopt; }
  std::optional<int16_t> s16_at(size_t at) const { return has(at, 2) ? std::optional(s16(bytes, at)) : std::nullopt; }
};

struct Directory {
  std::optional<Table> head, hhea, os2, name;
};

constexpr uint32_t kTrueType = 0x00010000;
constexpr uint32_t kOtto = tag("OTTO");
constexpr uint32_t kTrue = tag("true");
constexpr uint32_t kTtcf = tag("ttcf");

bool is_single_font(uint32_t version) { return version == kTrueType || version == kOtto || version == kTrue; }

// The offset of face `index`'s table directory.
std::optional<uint32_t> directory_offset(const ByteReader& read, uint32_t index) {
  auto header = read(0, 12);
  if (!header) return std::nullopt;
  const uint32_t version = u32(*header, 0);
  // A single font has no list of faces, so only index 0 exists.
  if (is_single_font(version)) return index == 0 ? std::optional<uint32_t>(0) : std::nullopt;
  if (version != kTtcf) return std::nullopt;
  const uint32_t count = u32(*header, 8);  // TTC header: tag, version, numFonts, offsets
  if (index >= count || index >= kMaxCollectionFaces) return std::nullopt;
  // The offsets follow the 12-byte header, 4 bytes each: the entry of face 2 is at 20. The offset
  // found is only a claim, which read_directory checks by reading there.
  auto entry = read(12 + uint64_t{4} * index, 4);
  if (!entry) return std::nullopt;
  return u32(*entry, 0);
}

std::optional<Directory> read_directory(const ByteReader& read, uint32_t offset) {
  auto header = read(offset, 12);
  if (!header || !is_single_font(u32(*header, 0))) return std::nullopt;
  const uint16_t tables = u16(*header, 4);  // sfntVersion, numTables, searchRange, ...
  // Each record takes 16 bytes. The whole array must be present, or the directory counts as
  // malformed.
  auto records = read(uint64_t{offset} + 12, uint64_t{16} * tables);
  if (!records) return std::nullopt;
  Directory dir;
  for (uint16_t i = 0; i < tables; ++i) {
    const size_t at = size_t{16} * i;  // tag, checksum, offset, length
    const uint32_t t = u32(*records, at);
    std::optional<Table>* slot = t == tag("head")   ? &dir.head
                                 : t == tag("hhea") ? &dir.hhea
                                 : t == tag("OS/2") ? &dir.os2
                                 : t == tag("name") ? &dir.name
                                                    : nullptr;
    if (!slot || *slot) continue;  // the first record of a tag counts
    // A longer table is cut to the limit, not rejected; the field checks then work on what was
    // read.
    const uint32_t length = std::min(u32(*records, at + 12), kMaxSfntTableBytes);
    // A table that reaches outside the file leaves its slot empty, so it is treated as absent, and
    // a later record with the same tag may still fill it.
    auto bytes = read(u32(*records, at + 8), length);
    if (bytes) *slot = Table{*bytes};
  }
  return dir;
}

std::string from_utf16be(std::string_view b) {
  std::string out;
  // An odd byte at the end is ignored.
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    char32_t c = u16(b, i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < b.size()) {
      const char32_t low = u16(b, i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
        // step of 2 skips the low half, which is already used.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    append_utf8(out, c);  // lone surrogates become U+FFFD
  }
  return out;
}

// Family names: nameID 16 when any record has it, else nameID 1. US English
// (Windows 0x409, Macintosh English 0) first, then the others in table order, each
// distinct name once.
std::vector<std::string> read_families(const Table& name) {
  std::vector<std::string> out;
  const auto count = name.u16_at(2);       // format, count, stringOffset, records
  const auto string_offset = name.u16_at(4);
  if (!count || !string_offset) return out;
  struct Found {
    uint16_t id;
    bool english;
    std::string text;
  };
  std::vector<Found> found;
  for (uint16_t i = 0; i < *count; ++i) {
    const size_t at = 6 + size_t{12} * i;  // platform, encoding, language, nameID, length, offset
    // Later records lie further on still, so the first one that does not fit ends the loop,
    // whatever the count claims.
    if (!name.has(at, 12)) break;
    const uint16_t platform = u16(name.bytes, at), encoding = u16(name.bytes, at + 2);
    const uint16_t language = u16(name.bytes, at + 4), id = u16(name.bytes, at + 6);
    if (id != 1 && id != 16) continue;
    const size_t start = size_t{*string_offset} + u16(name.bytes, at + 10);
    const size_t length = u16(name.bytes, at + 8);
    // A string outside the table costs only its own record; the other names are still read.
    if (!name.has(start, length)) continue;
    const std::string_view raw = name.bytes.substr(start, length);
    std::string text;
    bool english = false;
    if (platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10))) {
      text = from_utf16be(raw);
      english = platform == 3 && language == 0x409;
    } else if (platform == 1 && encoding == 0) {
      // Above 0x7F Mac Roman and Unicode differ, so a name with such a byte is left out instead of
      // being decoded wrongly.
      if (!std::all_of(raw.begin(), raw.end(), [](char c) { return uint8_t(c) < 0x80; })) continue;
      text = std::string(raw);
      english = language == 0;
    } else {
      continue;
    }
    if (!text.empty()) found.push_back({id, english, std::move(text)});
  }
  // Only names that were decoded and are not empty count here, so an unusable nameID 16 does not
  // hide the names under nameID 1. With a usable "Foo" as 16 and "Foo Light" as 1, only "Foo" is
  // returned.
  const bool typographic = std::any_of(found.begin(), found.end(), [](const Found& f) { return f.id == 16; });
  const uint16_t wanted = typographic ? 16 : 1;
  // Two passes put the English names first and keep table order within each group.
  for (const bool english : {true, false}) {
    for (const Found& f : found) {
      if (f.id != wanted || f.english != english) continue;
      if (std::find(out.begin(), out.end(), f.text) == out.end()) out.push_back(f.text);
    }
  }
  return out;
}

}  // namespace

ByteReader memory_reader(std::string_view bytes) {
  // The lambda captures the view, not the bytes, so the caller's memory must outlive the reader
  // and every view it returns.
  return [bytes](uint64_t offset, uint64_t length) -> std::optional<std::string_view> {
    if (offset > bytes.size() || length > bytes.size() - offset) return std::nullopt;
    return bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
  };
}

uint32_t sfnt_face_count(const ByteReader& read) {
  auto header = read(0, 12);
  if (!header) return 0;
  const uint32_t version = u32(*header, 0);
  if (is_single_font(version)) return 1;
  if (version != kTtcf) return 0;
  // The count is the header's claim; reading one of these faces can still fail.
  return std::min(u32(*header, 8), kMaxCollectionFaces);
}

std::optional<SfntFace> read_sfnt_face(const ByteReader& read, uint32_t index, std::string* error) {
  auto fail = [error](const char* why) -> std::optional<SfntFace> {
    if (error) *error = why;
    return std::nullopt;
  };
  const auto offset = directory_offset(read, index);
  if (!offset) return fail("no font face at this index");
  const auto dir = read_directory(read, *offset);
  if (!dir) return fail("malformed table directory");
  // This length check and the one for hhea cover the unchecked reads of both tables below.
  if (!dir->head || !dir->head->has(0, 54)) return fail("missing or truncated head table");
  if (!dir->hhea || !dir->hhea->has(0, 36)) return fail("missing or truncated hhea table");

  SfntFace face;
  const Table& head = *dir->head;
  face.units_per_em = u16(head.bytes, 18);   // head.unitsPerEm
  const uint16_t mac_style = u16(head.bytes, 44);  // head.macStyle: bit 0 bold, bit 1 italic

  const Table& hhea = *dir->hhea;
  const int16_t hhea_ascender = s16(hhea.bytes, 4), hhea_descender = s16(hhea.bytes, 6);
  const int16_t hhea_line_gap = s16(hhea.bytes, 8);

  // OS/2: version 0, ..., usWeightClass 4, usWidthClass 6, ..., fsSelection 62,
  // sTypoAscender 68, sTypoDescender 70, sTypoLineGap 72, usWinAscent 74, usWinDescent 76.
  std::optional<uint16_t> os2_version, weight, width, selection;
  // Zero stands for an absent value, which is what the fallbacks further down test for when OS/2
  // is missing or short.
  int16_t typo_ascender = 0, typo_descender = 0, typo_line_gap = 0, win_ascent = 0, win_descent = 0;
  if (dir->os2) {
    const Table& os2 = *dir->os2;
    // Each field is checked alone, so a short table still gives the weight and width it does hold.
    os2_version = os2.u16_at(0);
    weight = os2.u16_at(4);
    width = os2.u16_at(6);
    selection = os2.u16_at(62);
    // Ten bytes from 68 hold all five values of two bytes each.
    if (os2.has(68, 10)) {
      typo_ascender = s16(os2.bytes, 68);
      typo_descender = s16(os2.bytes, 70);
      typo_line_gap = s16(os2.bytes, 72);
      win_ascent = static_cast<int16_t>(u16(os2.bytes, 74));
      win_descent = static_cast<int16_t>(u16(os2.bytes, 76));
    }
  }

  const bool use_typo = dir->os2 && os2_version && *os2_version >= 4 && selection && (*selection & 0x80) &&
                        dir->os2->has(68, 6);
  if (use_typo) {
    face.ascender = typo_ascender;
    face.descender = typo_descender;
    face.line_gap = typo_line_gap;
  } else {
    face.ascender = hhea_ascender;
    face.descender = hhea_descender;
    face.line_gap = hhea_line_gap;
    // With hhea and typographic values all zero and Windows values 900 and 200, the ascender
    // becomes 900 and the descender -200. The two are replaced independently of each other.
    if (hhea_ascender == 0) face.ascender = typo_ascender != 0 ? typo_ascender : win_ascent;
    if (hhea_descender == 0) {
      // The Windows descent counts downwards as positive, while a descender below the baseline is
      // negative, hence the sign change.
      face.descender = typo_descender != 0 ? typo_descender : static_cast<int16_t>(-win_descent);
    }
    if (hhea_ascender == 0 || hhea_descender == 0) face.line_gap = typo_line_gap;
  }

  // When fsSelection can be read it decides alone, and macStyle is not consulted even if its
  // italic bit is set.
  const bool italic = selection ? (*selection & 0x01) != 0 : (mac_style & 0x02) != 0;
  // The oblique bit is defined from OS/2 version 4 on, so it is ignored in older tables. When set,
  // it wins over italic.
  const bool oblique = selection && os2_version && *os2_version >= 4 && (*selection & 0x200) != 0;
  face.style = oblique ? SfntStyle::Oblique : italic ? SfntStyle::Italic : SfntStyle::Normal;
  // An out-of-range weight falls back to the bold bit of macStyle: weight 0 with that bit set
  // gives 700, without it 400.
  if (weight && *weight >= 1 && *weight <= 1000) {
    face.weight = *weight;
  } else {
    face.weight = (mac_style & 0x01) ? 700 : 400;
  }
  // Anything outside 1..9 becomes 5, the normal width.
  face.stretch = width && *width >= 1 && *width <= 9 ? *width : 5;
  // A face without a name table still loads, with no families.
  if (dir->name) face.families = read_families(*dir->name);
  return face;
}

}  // namespace tavro::text::detail

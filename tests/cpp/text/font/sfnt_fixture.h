// Minimal font files for the font tests: a table directory with head, hhea, OS/2 and
// name tables whose fields the test sets, and nothing else (no glyphs).
#ifndef TAVRO_TESTS_TEXT_FONT_SFNT_FIXTURE_H_
#define TAVRO_TESTS_TEXT_FONT_SFNT_FIXTURE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavro::text::sfnt_fixture {

// The hhea, typographic and Windows metrics all differ by default, so a test can tell from the
// value alone which source a reader used: an ascender of 800, 700 or 900 names its table field.
struct Fields {
  uint16_t units_per_em = 1000;
  int16_t hhea_ascender = 800, hhea_descender = -200, hhea_line_gap = 90;
  // When false, the table is left out of the directory altogether, not written with zeros.
  bool with_os2 = true;
  uint16_t os2_version = 4;
  uint16_t weight = 400, width = 5, fs_selection = 0;
  int16_t typo_ascender = 700, typo_descender = -300, typo_line_gap = 50;
  uint16_t win_ascent = 900, win_descent = 250;
  std::string family = "Fixture Sans";
  std::string typographic_family;  // nameID 16 when set
};

// Font files are big-endian. The bytes are overwritten in place, so the string must already reach
// at + 2. Signed metrics arrive cast to unsigned and keep their two's complement bits: -200 is
// stored as 0xFF38.
inline void put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v >> 8);
  s[at + 1] = static_cast<char>(v & 0xFF);
}
inline void put32(std::string& s, size_t at, uint32_t v) {
  put16(s, at, static_cast<uint16_t>(v >> 16));
  put16(s, at + 2, static_cast<uint16_t>(v & 0xFFFF));
}

// Lays out a 6-byte header, one 12-byte record per name, then the string storage. Storage starts
// at byte 18 with one name and at 30 with two; that start goes in the header, and the records'
// offsets count from it.
inline std::string name_table(const Fields& f) {
  std::vector<std::pair<uint16_t, std::string>> names = {{1, f.family}};
  if (!f.typographic_family.empty()) names.push_back({16, f.typographic_family});
  std::string strings;
  std::string t(6 + 12 * names.size(), '\0');
  put16(t, 2, static_cast<uint16_t>(names.size()));
  put16(t, 4, static_cast<uint16_t>(t.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    std::string utf16;
    // Each byte becomes one big-endian UTF-16 unit by putting a zero before it, which is right for
    // ASCII names only.
    for (char c : names[i].second) {
      utf16 += '\0';
      utf16 += c;
    }
    const size_t at = 6 + 12 * i;
    // Windows platform, Unicode BMP encoding, US English.
    put16(t, at, 3);
    put16(t, at + 2, 1);
    put16(t, at + 4, 0x409);
    put16(t, at + 6, names[i].first);
    put16(t, at + 8, static_cast<uint16_t>(utf16.size()));
    // Taken before the string is appended, so it is where this name begins.
    put16(t, at + 10, static_cast<uint16_t>(strings.size()));
    strings += utf16;
  }
  return t + strings;
}

inline std::string font(const Fields& f) {
  std::string head(54, '\0');
  put32(head, 0, 0x00010000);
  put32(head, 12, 0x5F0F3CF5);
  put16(head, 18, f.units_per_em);
  std::string hhea(36, '\0');
  put32(hhea, 0, 0x00010000);
  put16(hhea, 4, static_cast<uint16_t>(f.hhea_ascender));
  put16(hhea, 6, static_cast<uint16_t>(f.hhea_descender));
  put16(hhea, 8, static_cast<uint16_t>(f.hhea_line_gap));
  std::string os2(96, '\0');
  put16(os2, 0, f.os2_version);
  put16(os2, 4, f.weight);
  put16(os2, 6, f.width);
  put16(os2, 62, f.fs_selection);
  put16(os2, 68, static_cast<uint16_t>(f.typo_ascender));
  put16(os2, 70, static_cast<uint16_t>(f.typo_descender));
  put16(os2, 72, static_cast<uint16_t>(f.typo_line_gap));
  put16(os2, 74, f.win_ascent);
  put16(os2, 76, f.win_descent);
  // OS/2 must stay first, because the erase below removes whichever entry is at the front. Tests
  // that patch the directory also count on head being record 1 and name record 3.
  std::vector<std::pair<const char*, std::string>> tables = {{"OS/2", os2}, {"head", head}, {"hhea", hhea},
                                                             {"name", name_table(f)}};
  if (!f.with_os2) tables.erase(tables.begin());
  std::string out(12 + 16 * tables.size(), '\0');
  put32(out, 0, 0x00010000);
  put16(out, 4, static_cast<uint16_t>(tables.size()));
  for (size_t i = 0; i < tables.size(); ++i) {
    const size_t at = 12 + 16 * i;
    for (int k = 0; k < 4; ++k) out[at + k] = tables[i].first[k];
    // The directory was reserved in full above, so the current size is this table's offset: 76 for
    // the first of four tables. The length excludes padding, so head is declared as 54 bytes
    // though the next table starts 56 later. The checksum field stays zero.
    put32(out, at + 8, static_cast<uint32_t>(out.size()));
    put32(out, at + 12, static_cast<uint32_t>(tables[i].second.size()));
    out += tables[i].second;
    while (out.size() % 4) out += '\0';
  }
  return out;
}

}  // namespace tavro::text::sfnt_fixture

#endif  // TAVRO_TESTS_TEXT_FONT_SFNT_FIXTURE_H_

// FontTables: the tables of one face of an OpenType file (a single font or a member
// of a collection) and the few values the PDF font objects need from them.
// Tested by tests/cpp/pdf/font_tables_test.cpp.
//
// Font files come from documents: every offset, length and count in them is a claim.
// A table whose record points outside the file is absent; a field beyond its table's
// end reads as absent. Parsing is linear in the table directory; nothing is copied.
// The views point into the bytes passed in and live as long as they do.
#ifndef TAVRO_PDF_DETAIL_FONT_TABLES_H_
#define TAVRO_PDF_DETAIL_FONT_TABLES_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavro::pdf::detail {

// Big-endian reads that fail instead of reading past the view.
std::optional<uint16_t> read_u16(std::string_view data, size_t offset);
std::optional<uint32_t> read_u32(std::string_view data, size_t offset);
inline std::optional<int16_t> read_i16(std::string_view data, size_t offset) {
  const auto v = read_u16(data, offset);
  if (!v) return std::nullopt;
  return static_cast<int16_t>(*v);
}

inline constexpr uint32_t tag(const char (&t)[5]) {
  return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) |
         (uint32_t(uint8_t(t[2])) << 8) | uint32_t(uint8_t(t[3]));
}

// Faces of one collection looked at; real collections hold a few dozen.
inline constexpr uint32_t kMaxCollectionFaces = 1024;

struct TableRecord {
  uint32_t tag = 0;
  std::string_view data;
};

// What the font descriptor and the widths read, in font units at the default instance.
struct FaceMetrics {
  uint16_t units_per_em = 0;               // 16..16384
  int16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  double italic_angle = 0;                 // degrees; 0 without post
  int16_t ascender = 0;
  int16_t descender = 0;
  std::optional<int16_t> cap_height;
  uint16_t glyph_count = 0;
};

class FontTables {
 public:
  // The tables of face `face_index`; nothing when the bytes are not an OpenType file,
  // the index is out of range or the directory is truncated.
  static std::optional<FontTables> parse(std::string_view file, uint32_t face_index);

  // The table's bytes; empty when absent.
  std::string_view table(uint32_t tag) const;
  bool has(uint32_t t) const { return !table(t).empty(); }
  const std::vector<TableRecord>& tables() const { return tables_; }

  // Nothing when head, hhea or maxp is missing or too short, or units per em lies
  // outside 16..16384.
  std::optional<FaceMetrics> metrics() const;

  // The horizontal advance of `glyph` in font units; nothing without horizontal
  // metrics or for a glyph beyond the face's glyph count.
  std::optional<uint16_t> advance(uint16_t glyph) const;

 private:
  std::vector<TableRecord> tables_;        // in directory order
};

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_FONT_TABLES_H_

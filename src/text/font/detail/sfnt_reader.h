// Our reader of the few OpenType tables the font database and the font context need:
// the table directory (single fonts and collections), head, hhea, OS/2 and name.
// Tested by tests/cpp/text/font/sfnt_reader_test.cpp.
//
// Font files come from documents and from disk: every offset and length in them is a
// claim. Each read is checked against the bytes there are; a table too short for a
// field reads as absent, never past its end. Linear in the bytes of the tables read.
//
// HarfBuzz reads these tables too, but clamps what we must see: a units-per-em outside
// 16..16384 comes back as 1000, where a face declaring 0 has to fail to load.
#ifndef TAVRO_TEXT_FONT_DETAIL_SFNT_READER_H_
#define TAVRO_TEXT_FONT_DETAIL_SFNT_READER_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::text::detail {

// Reads `length` bytes at `offset` of a font file; nothing when they are not all there.
// The view stays valid for the whole parse that asked for it.
using ByteReader = std::function<std::optional<std::string_view>(uint64_t offset, uint64_t length)>;

// A reader over bytes in memory.
ByteReader memory_reader(std::string_view bytes);

// The largest table read; the tables read here are a few kilobytes in real fonts.
inline constexpr uint32_t kMaxSfntTableBytes = 16u << 20;
// Faces of one collection that are looked at; real collections hold a few dozen.
inline constexpr uint32_t kMaxCollectionFaces = 256;

enum class SfntStyle { Normal, Italic, Oblique };

// What the database records of a face and the context reads when it loads one.
struct SfntFace {
  std::vector<std::string> families;  // typographic family names, else family names; US English first
  SfntStyle style = SfntStyle::Normal;
  uint16_t weight = 400;              // 1..1000
  uint16_t stretch = 5;               // 1 (ultra-condensed) .. 9 (ultra-expanded)
  uint16_t units_per_em = 0;          // as declared: 0 is possible here
  int16_t ascender = 0;               // font units, by the metric rule of `read_sfnt_face`
  int16_t descender = 0;
  int16_t line_gap = 0;
};

// The number of faces in the file: the collection's count (capped at
// kMaxCollectionFaces), 1 for a single font, 0 when the file is neither.
uint32_t sfnt_face_count(const ByteReader& read);

// Reads face `index` of the file. Nothing when its directory, head or hhea table is
// missing or truncated; `error` then says why, for a message.
//
// The metrics: with OS/2 version 4 or later and USE_TYPO_METRICS (fsSelection bit 7)
// set, the OS/2 typographic values; otherwise hhea's, where a zero ascender (descender)
// is replaced by the typographic one or, when that is zero too, by the Windows ascent
// (the negated Windows descent), and the line gap is OS/2's typographic one (or 0)
// when the hhea ascender or descender is zero.
std::optional<SfntFace> read_sfnt_face(const ByteReader& read, uint32_t index, std::string* error);

}  // namespace tavro::text::detail

#endif  // TAVRO_TEXT_FONT_DETAIL_SFNT_READER_H_

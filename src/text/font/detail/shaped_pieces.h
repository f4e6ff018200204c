// ShapedPieces: texts shaped from remembered words. A run's text is usually new, but it
// is made of words that recur all through a document; shaping each space-ended piece
// once and putting a text together from the remembered pieces costs a look-up per word
// instead of an engine run over the whole text.
// Tested by tests/cpp/text/font/detail/shaped_pieces_test.cpp.
//
// The result is always what shaping the whole text gives, which holds only where no
// substitution or positioning can reach across the space that ends a piece. That is
// read once per face and script from the lookups the engine's plan applies (with the
// features of every shaping here): the face qualifies when
// - it maps U+0020 and has no extended (AAT) layout tables, nor, for kerned texts, an
//   old-style kern table;
// - no lookup skips base glyphs (so a rule crosses a space only by matching it);
// - no lookup substitutes, positions or produces the space glyph itself;
// - a lookup that has the space only as context before or after its input has input
//   glyphs that no piece can hold: the substitution closure of the characters allowed
//   in pieces avoids them (a character whose closure does not is not allowed).
// Pieces are cut where a space is followed by another character (piece_end); only left-to-right
// texts of allowed printable ASCII characters and spaces are put together, the others
// are left to the caller to shape whole.
//
// Bounded: at most kMaxShapedPieces pieces and kMaxShapedPieceBytes of estimated size,
// after which every piece is dropped at once; a piece longer than kMaxPieceTextBytes is
// never remembered. A look-up is a hash and a probe or two.
#ifndef TAVRO_TEXT_FONT_DETAIL_SHAPED_PIECES_H_
#define TAVRO_TEXT_FONT_DETAIL_SHAPED_PIECES_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/font_id.h"

struct hb_buffer_t;
struct hb_font_t;

namespace tavro::text::detail {

inline constexpr size_t kMaxShapedPieces = size_t{1} << 15;
inline constexpr uint64_t kMaxShapedPieceBytes = uint64_t{8} << 20;
inline constexpr size_t kMaxPieceTextBytes = 256;

// A 64-bit hash of two key words and a text, eight bytes at a time.
uint64_t shaping_key_hash(uint64_t a, uint64_t b, std::string_view text);

// Where the piece of `text` that starts at `from` ends: after its run of spaces, where
// another character follows; the text's length when none does.
inline size_t piece_end(std::string_view text, size_t from) {
  for (size_t i = from + 1; i < text.size(); ++i) {
    if (text[i - 1] == ' ' && text[i] != ' ') return i;
  }
  return text.size();
}

// How every piece of one text is shaped: the face and the segment properties that the
// whole text was given, and whether it is kerned. The features are those of every
// shaping of the text primitives (detail/shaping_features.h). The script and direction
// are the engine's hb_script_t and hb_direction_t values, kept as integers so that
// this header needs none of the engine's.
struct PieceShaping {
  hb_font_t* font = nullptr;
  FontId id = 0;
  uint32_t script = 0;
  uint32_t direction = 0;
  bool kerning = false;
};

// Which characters pieces of a face and script may hold (bit c for ASCII character c;
// none when the face does not qualify), as described above. Kerning adds the face's
// kerning lookups to those looked at, so a face may qualify unkerned and not kerned.
std::bitset<128> piece_characters(hb_font_t* font, uint32_t script, uint32_t direction, bool kerning = false);

class ShapedPieces {
 public:
  // Appends the glyph ids (modulo 65536) and horizontal advances (font units) of
  // `text` shaped as `how` says, put together from its pieces, and returns true; or
  // returns false, with both lists as they were, when the text cannot be put together
  // (see above). `buffer` is the caller's scratch buffer; its contents are replaced.
  // `piece_glyph_ends`, when given, receives how many glyphs precede the end of each
  // piece, counted from the first appended one.
  bool shape(hb_buffer_t* buffer, const PieceShaping& how, std::string_view text, std::vector<uint16_t>& glyphs,
             std::vector<int32_t>& advances, std::vector<uint32_t>* piece_glyph_ends = nullptr);

  void clear();
  // Drops what was learned of the faces for which `keep` is false.
  void retain_fonts(const std::function<bool(FontId)>& keep);
  size_t piece_count() const { return pieces_.size(); }

 private:
  struct Piece {
    uint64_t hash;
    FontId id;
    uint64_t properties;  // script, direction and kerning
    std::string text;
    std::vector<uint16_t> glyphs;
    std::vector<int32_t> advances;
  };
  struct Face {
    FontId id;
    uint64_t properties;
    std::bitset<128> allowed;  // piece_characters
  };
  // The remembered piece, shaping and remembering it first when it is new.
  const Piece& piece(hb_buffer_t* buffer, const PieceShaping& how, uint64_t properties, std::string_view text);
  const std::bitset<128>& allowed(const PieceShaping& how, uint64_t properties);
  void insert(Piece piece);

  std::vector<Face> faces_;  // what piece_characters gave, per face and properties
  std::vector<Piece> pieces_;
  // Open addressing with linear probing: a slot holds a piece's position plus one (0
  // for an empty slot); twice as many slots as pieces at most, and no deletion but
  // dropping everything. Empty until the first piece: a font context that never
  // shapes pays nothing, and a moved-from memo is an empty one.
  std::vector<uint32_t> index_;
  uint64_t bytes_ = 0;
};

}  // namespace tavro::text::detail

#endif  // TAVRO_TEXT_FONT_DETAIL_SHAPED_PIECES_H_

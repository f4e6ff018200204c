// Type 2 charstrings as the CFF subsetter needs them: whether a glyph is an accented
// character made with the deprecated seac form of endchar (base and accent named by
// standard encoding code, which a CID-keyed subset cannot resolve), and a plain
// charstring that draws a given outline, to stand in for such a glyph.
// Tested by tests/cpp/pdf/cff_charstring_test.cpp.
//
// The walk follows subroutine calls to the nesting limit of the format (10) with an
// explicit stack and bounds the operations it runs, so a hostile charstring costs
// little; it gives up (answers false) at anything it does not follow, such as the
// arithmetic operators, which accented glyphs never need.
#ifndef TAVRO_PDF_DETAIL_CFF_CHARSTRING_H_
#define TAVRO_PDF_DETAIL_CFF_CHARSTRING_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::pdf::detail {

inline constexpr int kMaxCharstringCallDepth = 10;
inline constexpr size_t kMaxCharstringOperations = 65536;

// The subroutines a charstring may call: the font's global ones and its (or its font
// dictionary's) local ones.
struct CharstringSubrs {
  std::span<const std::string_view> global;
  std::span<const std::string_view> local;
};

// Whether `charstring` ends with endchar carrying the four operands of an accented
// character.
bool charstring_uses_seac(std::string_view charstring, const CharstringSubrs& subrs);

// One command of an outline in font units, y upwards.
struct OutlineCommand {
  enum class Kind { Move, Line, Cubic, Close } kind = Kind::Move;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the control points of a cubic
  double x = 0, y = 0;                    // the end point
};

// A charstring without hints or width (the font's default width applies; the PDF gives
// advances of its own) drawing `outline`: rmoveto, rlineto and rrcurveto with 16.16
// fixed-point operands, then endchar. Closing a contour is implicit in the format.
std::string outline_charstring(std::span<const OutlineCommand> outline);

// The outline of glyph `glyph` of the face as the font engine draws it (an accented
// character's base and accent together), in font units; empty when the face cannot be
// read or the glyph draws nothing.
std::vector<OutlineCommand> engine_glyph_outline(std::string_view font_file, uint32_t face_index, uint16_t glyph);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_CFF_CHARSTRING_H_

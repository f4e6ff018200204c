// subset_truetype: a TrueType font program holding only the glyphs a document uses,
// numbered in the order the caller gives them. Glyph k of the result is glyph
// `glyphs[k]` of the face; the components of composite glyphs that the list lacks are
// appended after it, and the composites refer to their new numbers. The program keeps
// the hinting tables, gets full horizontal metrics and long glyph offsets, and leaves
// out every table of variations, so a variable face comes out at its default instance.
// Tested by tests/cpp/pdf/truetype_subset_test.cpp.
//
//   std::optional<std::string> program = subset_truetype(*tables, {0, 36, 37});
//
// Nothing when the face has no TrueType outlines (glyf and loca) or its head, hhea or
// maxp table is unusable. A glyph whose offsets point outside glyf, or whose id is
// beyond the face's glyph count, becomes an empty glyph. Linear in the bytes of the
// glyphs kept.
#ifndef TAVRO_PDF_DETAIL_TRUETYPE_SUBSET_H_
#define TAVRO_PDF_DETAIL_TRUETYPE_SUBSET_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pdf/detail/font_tables.h"

namespace tavro::pdf::detail {

// At most this many glyphs in a program, the limit of the 16-bit glyph ids.
inline constexpr size_t kMaxSubsetGlyphs = 65535;

std::optional<std::string> subset_truetype(const FontTables& face, std::span<const uint16_t> glyphs);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_TRUETYPE_SUBSET_H_

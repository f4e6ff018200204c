// subset_cff: a bare CFF font program (for FontFile3 /CIDFontType0C) holding only the
// glyphs a document uses, numbered in the order the caller gives them, CID-keyed with
// an identity charset so that CID k is glyph k. A name-keyed font becomes CID-keyed
// with one font dictionary holding its private dictionary.
// Tested by tests/cpp/pdf/cff_subset_test.cpp.
//
// Global and local subroutines are kept whole. A glyph built with the deprecated seac
// accent operator names its base and accent by standard encoding, which a CID-keyed
// font does not have: its charstring is replaced by what `accented` returns for it (a
// plain charstring drawing base and accent together, see cff_charstring.h), and is
// kept as it is (drawing nothing of the accent) when there is no such function or it
// returns nothing. Nothing when the table is not a CFF of Type 2 charstrings or any
// structure in it points outside it. Linear in the table's size.
#ifndef TAVRO_PDF_DETAIL_CFF_SUBSET_H_
#define TAVRO_PDF_DETAIL_CFF_SUBSET_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/detail/cff_charstring.h"

namespace tavro::pdf::detail {

// A charstring to stand in for glyph `glyph`, an accented character, or nothing.
using AccentedGlyphCharstring = std::function<std::optional<std::string>(uint16_t glyph)>;

std::optional<std::string> subset_cff(std::string_view cff, std::span<const uint16_t> glyphs,
                                      const AccentedGlyphCharstring& accented = {});

// The outline of a glyph in font units.
using GlyphOutlineSource = std::function<std::vector<OutlineCommand>(uint16_t glyph)>;

// A bare CID-keyed CFF program like subset_cff's, for a face whose own outlines cannot
// be carried over (CFF2, whose charstrings a PDF reader does not take): glyph k draws
// `outline(glyphs[k])`, scaled from `units_per_em` to the format's default 1000 units,
// without hints. Nothing when `units_per_em` is 0. Linear in the outlines' size.
std::optional<std::string> cff_from_outlines(std::span<const uint16_t> glyphs, uint16_t units_per_em,
                                             const GlyphOutlineSource& outline);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_CFF_SUBSET_H_

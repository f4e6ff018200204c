// subset_cff: a bare CFF font program (for FontFile3 /CIDFontType0C) holding only the
// glyphs a document uses, numbered in the order the caller gives them, CID-keyed with
// an identity charset so that CID k is glyph k. A name-keyed font becomes CID-keyed
// with one font dictionary holding its private dictionary.
// Tested by tests/cpp/pdf/cff_subset_test.cpp.
//
// Global and local subroutines are kept whole. Glyphs built with the deprecated seac
// accent operator lose their accent: its components are named by standard encoding,
// which a CID-keyed font does not have. Nothing when the table is not a CFF of Type 2
// charstrings or any structure in it points outside it. Linear in the table's size.
#ifndef TAVRO_PDF_DETAIL_CFF_SUBSET_H_
#define TAVRO_PDF_DETAIL_CFF_SUBSET_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavro::pdf::detail {

std::optional<std::string> subset_cff(std::string_view cff, std::span<const uint16_t> glyphs);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_CFF_SUBSET_H_

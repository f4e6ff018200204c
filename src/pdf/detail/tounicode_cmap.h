// build_tounicode_cmap: the ToUnicode CMap of an embedded font, mapping the CID of
// every glyph with a recorded character to that character, in blocks of at most 100
// lines, in the order of the face's glyph ids.
// Tested by tests/cpp/pdf/tounicode_cmap_test.cpp.
#ifndef TAVRO_PDF_DETAIL_TOUNICODE_CMAP_H_
#define TAVRO_PDF_DETAIL_TOUNICODE_CMAP_H_

#include <cstdint>
#include <string>

#include "pdf/detail/font_usage.h"

namespace tavro::pdf::detail {

inline constexpr int32_t kMaxBfcharLines = 100;

struct CmapBuilder {
  std::string text;         // header and finished blocks
  std::string pending;      // lines of the block being filled
  int32_t pending_count = 0;
};

CmapBuilder begin_tounicode_cmap();
void flush_bfchar_block(CmapBuilder& builder);
// Linear in the recorded characters; never fails.
std::string build_tounicode_cmap(const FontUsage& usage);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_TOUNICODE_CMAP_H_

// Tested by tests/cpp/pdf/tounicode_cmap_test.cpp.
#include "pdf/detail/tounicode_cmap.h"

#include "pdf/detail/pdf_syntax.h"

namespace tavro::pdf::detail {
namespace {

// The one codespace range covers two-byte codes, so every source code below it must be exactly
// four hex digits. Two dictionaries are still open where this text ends; the two "end" lines of
// kTrailer close them.
constexpr std::string_view kHeader =
    "%!PS-Adobe-3.0 Resource-CMap\n"
    "%%DocumentNeededResources: procset CIDInit\n"
    "%%IncludeResource: procset CIDInit\n"
    "%%BeginResource: CMap Adobe\n"
    "%%Title: (Adobe Adobe Identity 0)\n"
    "%%Version: 1\n"
    "%%EndComments\n"
    "/CIDInit /ProcSet findresource begin\n"
    "12 dict begin\n"
    "begincmap\n"
    "/CIDSystemInfo 3 dict dup begin\n"
    "    /Registry (Adobe) def\n"
    "    /Ordering (Identity) def\n"
    "    /Supplement 0 def\n"
    "end def\n"
    "/CMapName /Adobe def\n"
    "/CMapVersion 1 def\n"
    "/CMapType 0 def\n"
    "/WMode 0 def\n"
    "1 begincodespacerange\n"
    "<0000> <FFFF>\n"
    "endcodespacerange\n";

constexpr std::string_view kTrailer =
    "endcmap\n"
    "CMapName currentdict /CMap defineresource pop\n"
    "end\n"
    "end\n"
    "%%EndResource\n"
    "%%EOF";

}  // namespace

CmapBuilder begin_tounicode_cmap() {
  CmapBuilder builder;
  builder.text = kHeader;
  return builder;
}

// The count has to stand before "beginbfchar", so lines gather in `pending` until their number is
// known. An empty block writes nothing, which makes the last flush harmless after exactly 100
// lines; 250 lines give blocks of 100, 100 and 50.
void flush_bfchar_block(CmapBuilder& builder) {
  if (builder.pending_count > 0) {
    append_int(builder.text, builder.pending_count);
    builder.text += " beginbfchar\n";
    builder.text += builder.pending;
    builder.text += "endbfchar\n";
  }
  builder.pending.clear();
  builder.pending_count = 0;
}

std::string build_tounicode_cmap(const FontUsage& usage) {
  CmapBuilder builder = begin_tounicode_cmap();
  for (const auto& [glyph, c] : usage.glyph_chars) {
    const std::optional<uint16_t> cid = usage.cid_map.cid(glyph);
    // Skipped before anything reaches `pending`, so no half-written line remains.
    if (!cid) continue;
    std::string& line = builder.pending;
    line += '<';
    append_hex4(line, *cid);
    line += "> <";
    // A recorded string replaces the single character: CID 5 standing for "fi" gives <0005>
    // <00660069>. A glyph found only in `glyph_strings` gets no line, since the loop walks
    // `glyph_chars`.
    if (const auto several = usage.glyph_strings.find(glyph); several != usage.glyph_strings.end()) {
      for (const char32_t each : several->second) append_utf16_hex(line, each);
    } else {
      append_utf16_hex(line, c);
    }
    line += ">\n";
    if (++builder.pending_count == kMaxBfcharLines) flush_bfchar_block(builder);
  }
  flush_bfchar_block(builder);
  builder.text += kTrailer;
  // A member of a local is not moved implicitly; without std::move the text would be copied.
  return std::move(builder.text);
}

}  // namespace tavro::pdf::detail

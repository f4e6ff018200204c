// The embedded fonts of one document: for every face the pages use, a Type0 font over
// a CIDFont whose program is the face's subset, with a font descriptor, the widths and
// a ToUnicode map. The CIDs are the positions in the face's CidMap.
// Tested by tests/cpp/pdf/font_registry_test.cpp.
//
// TrueType faces are embedded as CIDFontType2 with a TrueType subset (FontFile2);
// faces with CFF outlines as CIDFontType0 with a bare CFF subset (FontFile3 of
// subtype CIDFontType0C), and so are faces with CFF2 outlines, redrawn at their default
// instance from the font engine's outlines. A face that cannot be subset or
// whose metrics cannot be read is left out whole: it gets no object numbers, so
// nothing refers to objects that are not written, and its text is left out of the
// pages.
#ifndef TAVRO_PDF_DETAIL_FONT_REGISTRY_H_
#define TAVRO_PDF_DETAIL_FONT_REGISTRY_H_

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/shared_bytes.h"
#include "pdf/detail/font_usage.h"
#include "pdf/detail/object_writer.h"
#include "text/font/font_context.h"

namespace tavro::pdf::detail {

struct FontObjectNumbers {
  ObjectNumber type0 = 0;
  ObjectNumber cid_font = 0;
  ObjectNumber descriptor = 0;
  ObjectNumber font_file = 0;
  ObjectNumber to_unicode = 0;
};

enum class FontProgramKind : uint8_t { TrueType, Cff };

struct EmbeddedFont {
  std::string name;                           // BaseFont with its subset tag
  text::FontId font_id = 0;
  bool bold = false;
  bool italic = false;
  FontProgramKind kind = FontProgramKind::TrueType;
  std::string program;                        // the subset font program
  CidMap cid_map;
  std::string to_unicode;
  std::vector<std::pair<uint16_t, double>> widths;  // (CID, 1/1000 em), by CID
  std::vector<double> cid_widths;                   // the same by CID, 0 where unlisted
  // Descriptor values, already in 1/1000 em.
  double bbox[4] = {0, 0, 0, 0};
  double italic_angle = 0;
  double ascent = 0;
  double descent = 0;
  double cap_height = 0;

  // The width of a CID, 0 when unlisted.
  double width(uint16_t cid) const { return cid < cid_widths.size() ? cid_widths[cid] : 0.0; }
};

struct FontRegistry {
  std::map<text::FontId, EmbeddedFont> fonts;
  std::map<text::FontId, FontObjectNumbers> refs;

  // The font of an id when it is in both maps.
  const EmbeddedFont* find(text::FontId id) const;
};

// The font name: the ASCII letters, digits and hyphens of the family ("Font" when none
// is left), then "-BoldItalic", "-Bold" or "-Italic" as requested.
std::string pdf_font_name(std::string_view family, bool bold, bool italic);

// Six capital letters that name one subset, made from the face and its glyph list,
// the same for the same input on every run.
std::string subset_tag(text::FontId id, std::span<const uint16_t> glyphs);

// Subsets every used face of `fonts` (the first handle of an id counts) and allocates
// five consecutive numbers per embedded face from `next_number`.
FontRegistry prepare_embedded_fonts(std::span<const text::LayoutFont> fonts, const FontUsageMap& usage,
                                    ObjectNumber& next_number);

void write_font_objects(ObjectWriter& w, const FontRegistry& registry);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_FONT_REGISTRY_H_

// Tested by tests/cpp/pdf/font_registry_test.cpp.
#include "pdf/detail/font_registry.h"

#include <algorithm>
#include <cmath>

#include "core/fnv1a.h"
#include "pdf/detail/cff_charstring.h"
#include "pdf/detail/cff_subset.h"
#include "pdf/detail/compress.h"
#include "pdf/detail/font_tables.h"
#include "pdf/detail/tounicode_cmap.h"
#include "pdf/detail/truetype_subset.h"

namespace tavro::pdf::detail {
namespace {

// Turns the glyph usage of each face into an embedded subset and writes the PDF objects for it, in
// two passes. prepare_embedded_fonts parses and subsets the faces, scales their metrics and
// reserves object numbers; write_font_objects then works from the finished registry alone. The
// glyph order of the CidMap ties the parts together: the subset program is built from that list,
// and the widths are keyed by positions in it. A face that fails on the way leaves no trace in the
// registry, so the second pass needs no error path.
bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Scales advances to 1/1000 em: with 2048 units per em an advance of 1024 becomes 500. The
// division relies on metrics() having refused a units per em below 16. Only glyphs with a recorded
// character get an entry.
std::vector<std::pair<uint16_t, double>> build_widths(const FontTables& face, const FaceMetrics& metrics,
                                                      const FontUsage& usage) {
  std::vector<std::pair<uint16_t, double>> widths;
  const double scale = 1000.0 / metrics.units_per_em;
  for (const auto& entry : usage.glyph_chars) {
    const uint16_t glyph = entry.first;
    const std::optional<uint16_t> cid = usage.cid_map.cid(glyph);
    // A full CidMap turns new glyphs away, so a glyph can have a character but no CID.
    if (!cid) continue;
    widths.emplace_back(*cid, face.advance(glyph).value_or(0) * scale);
  }
  // glyph_chars is keyed by glyph, not by CID; write_widths finds its runs only in ascending CID
  // order.
  std::sort(widths.begin(), widths.end());
  return widths;
}

// Groups consecutive CIDs under their first one: CIDs 1, 2, 3 and 7 give 1 [w1 w2 w3] 7 [w7]. An
// empty list gives an empty array.
void write_widths(ObjectWriter& w, const std::vector<std::pair<uint16_t, double>>& widths) {
  w.begin_array();
  for (size_t i = 0; i < widths.size();) {
    size_t end = i + 1;
    while (end < widths.size() && widths[end].first == widths[end - 1].first + 1) ++end;
    w.integer(widths[i].first);
    w.begin_array();
    for (size_t k = i; k < end; ++k) w.real(widths[k].second);
    w.end_array();
    i = end;
  }
  w.end_array();
}

}  // namespace

// Requires the object numbers as well as the font, so a caller never gets a font that has nothing
// to refer to.
const EmbeddedFont* FontRegistry::find(text::FontId id) const {
  if (!refs.contains(id)) return nullptr;
  const auto it = fonts.find(id);
  return it == fonts.end() ? nullptr : &it->second;
}

// Keeps only characters that need no escaping in a PDF name; the bytes of non-ASCII letters drop
// out one by one. "My Font 2" in bold gives "MyFont2-Bold".
std::string pdf_font_name(std::string_view family, bool bold, bool italic) {
  std::string name;
  for (const char c : family) {
    if (is_name_char(c)) name += c;
  }
  if (name.empty()) name = "Font";
  if (bold && italic) {
    name += "-BoldItalic";
  } else if (bold) {
    name += "-Bold";
  } else if (italic) {
    name += "-Italic";
  }
  return name;
}

// Runs FNV-1a over the id and then the glyphs in list order, so the same glyphs in another order
// generally give another tag.
std::string subset_tag(text::FontId id, std::span<const uint16_t> glyphs) {
  uint64_t hash = kFnv1a64OffsetBasis;
  const auto mix = [&](uint32_t v) {
    // Feeds each value as four bytes, lowest first, by shifting, which keeps the tag independent
    // of the machine's byte order.
    for (int i = 0; i < 4; ++i) {
      hash ^= (v >> (8 * i)) & 0xFF;
      hash *= kFnv1a64Prime;
    }
  };
  mix(id);
  for (const uint16_t g : glyphs) mix(g);
  std::string tag(6, 'A');
  // Takes base-26 digits of the hash, the least significant first: a hash of 27 would give
  // "BBAAAA".
  for (char& c : tag) {
    c = static_cast<char>('A' + hash % 26);
    hash /= 26;
  }
  return tag;
}

FontRegistry prepare_embedded_fonts(std::span<const text::LayoutFont> fonts, const FontUsageMap& usage,
                                    ObjectNumber& next_number) {
  FontRegistry registry;
  for (const text::LayoutFont& font : fonts) {
    const auto used = usage.find(font.id);
    // Only an embedded face blocks later handles of its id; if the first handle failed, the next
    // one is tried.
    if (used == usage.end() || registry.fonts.contains(font.id)) continue;
    const FontUsage& u = used->second;
    const std::optional<FontTables> face = FontTables::parse(std::string_view(font.data), font.face_index);
    if (!face) continue;
    const std::optional<FaceMetrics> metrics = face->metrics();
    if (!metrics) continue;
    // The tests exclude one another in this order: glyf outlines win over both CFF forms, and "CFF
    // " wins over CFF2. An empty table counts as absent.
    const bool glyf = face->has(tag("glyf"));
    const bool cff1 = !glyf && face->has(tag("CFF "));
    // CFF2 charstrings (variable, without widths or endchar) are no PDF font program:
    // such a face is drawn anew, at its default instance, as a plain CFF.
    const bool cff2 = !glyf && !cff1 && face->has(tag("CFF2"));
    const bool cff = cff1 || cff2;
    const std::string_view file(font.data);
    const auto engine_outline = [&](uint16_t glyph) { return engine_glyph_outline(file, font.face_index, glyph); };
    // Redraws one glyph from the engine's outline as a charstring. An empty outline is reported as
    // nothing, not as an empty charstring.
    const auto accented = [&](uint16_t glyph) -> std::optional<std::string> {
      const std::vector<OutlineCommand> outline = engine_outline(glyph);
      if (outline.empty()) return std::nullopt;
      return outline_charstring(outline);
    };
    // All three subsetters get the same glyph list in CID order. A face without any of the three
    // outline tables also ends up in subset_truetype.
    std::optional<std::string> program =
        cff1   ? subset_cff(face->table(tag("CFF ")), u.cid_map.glyphs(), accented)
        : cff2 ? cff_from_outlines(u.cid_map.glyphs(), metrics->units_per_em, engine_outline)
               : subset_truetype(*face, u.cid_map.glyphs());
    if (!program) continue;

    EmbeddedFont e;
    e.name = subset_tag(font.id, u.cid_map.glyphs()) + "+" + pdf_font_name(font.family, font.bold, font.italic);
    e.font_id = font.id;
    e.bold = font.bold;
    e.italic = font.italic;
    e.kind = cff ? FontProgramKind::Cff : FontProgramKind::TrueType;
    e.program = std::move(*program);
    e.cid_map = u.cid_map;
    e.to_unicode = build_tounicode_cmap(u);
    e.widths = build_widths(*face, *metrics, u);
    // Every CID in widths is a position in this same glyph list, so sizing by the list keeps the
    // index below in range. Glyphs without a listed width stay at 0.
    e.cid_widths.assign(e.cid_map.glyphs().size(), 0.0);
    for (const auto& [cid, width] : e.widths) e.cid_widths[cid] = width;
    const double scale = 1000.0 / metrics->units_per_em;
    e.bbox[0] = metrics->x_min * scale;
    e.bbox[1] = metrics->y_min * scale;
    e.bbox[2] = metrics->x_max * scale;
    e.bbox[3] = metrics->y_max * scale;
    e.italic_angle = metrics->italic_angle;
    e.ascent = metrics->ascender * scale;
    e.descent = metrics->descender * scale;
    // Falls back to the ascent, which must therefore be set first.
    e.cap_height = metrics->cap_height ? *metrics->cap_height * scale : e.ascent;

    FontObjectNumbers numbers;
    // Numbers are taken only after the last check that can skip the face, so a skipped face leaves
    // no gap in the numbering.
    numbers.type0 = next_number++;
    numbers.cid_font = next_number++;
    numbers.descriptor = next_number++;
    numbers.font_file = next_number++;
    numbers.to_unicode = next_number++;
    registry.refs.emplace(font.id, numbers);
    registry.fonts.emplace(font.id, std::move(e));
  }
  return registry;
}

// Goes through the fonts by id, while the numbers were given out in the order of the layout fonts,
// so objects need not appear in numeric order.
void write_font_objects(ObjectWriter& w, const FontRegistry& registry) {
  for (const auto& entry : registry.fonts) {
    const EmbeddedFont& font = entry.second;  // a plain reference: the stream entries capture it
    const auto numbers_it = registry.refs.find(entry.first);
    if (numbers_it == registry.refs.end()) continue;
    const FontObjectNumbers& n = numbers_it->second;
    const bool cff = font.kind == FontProgramKind::Cff;

    w.begin_object(n.type0);
    w.begin_dict();
    w.key("Type"); w.name("Font");
    w.key("Subtype"); w.name("Type0");
    w.key("BaseFont"); w.name(font.name);
    w.key("Encoding"); w.name("Identity-H");
    w.key("DescendantFonts"); w.begin_array(); w.ref(n.cid_font); w.end_array();
    w.key("ToUnicode"); w.ref(n.to_unicode);
    w.end_dict();
    w.end_object();

    w.begin_object(n.cid_font);
    w.begin_dict();
    w.key("Type"); w.name("Font");
    w.key("Subtype"); w.name(cff ? "CIDFontType0" : "CIDFontType2");
    w.key("BaseFont"); w.name(font.name);
    w.key("CIDSystemInfo");
    w.begin_dict();
    w.key("Registry"); w.byte_string("Adobe");
    w.key("Ordering"); w.byte_string("Identity");
    w.key("Supplement"); w.integer(0);
    w.end_dict();
    w.key("FontDescriptor"); w.ref(n.descriptor);
    // A CID missing from W thus has width 0, the same answer EmbeddedFont::width gives.
    w.key("DW"); w.integer(0);
    if (!cff) {
      // Identity takes the CID as the glyph index in the font program, so the TrueType subset must
      // number its glyphs in CidMap order.
      w.key("CIDToGIDMap"); w.name("Identity");
    }
    if (!font.widths.empty()) {
      w.key("W");
      write_widths(w, font.widths);
    }
    w.end_dict();
    w.end_object();

    w.begin_object(n.descriptor);
    w.begin_dict();
    w.key("Type"); w.name("FontDescriptor");
    w.key("FontName"); w.name(font.name);
    // 32 marks the font nonsymbolic and 64 italic; 96 is both.
    w.key("Flags"); w.integer(font.italic ? 96 : 32);
    w.key("FontBBox");
    w.begin_array();
    for (const double v : font.bbox) w.real(v);
    w.end_array();
    w.key("ItalicAngle"); w.real(font.italic_angle);
    w.key("Ascent"); w.real(font.ascent);
    w.key("Descent"); w.real(font.descent);
    w.key("CapHeight"); w.real(font.cap_height);
    // Chosen from the bold flag alone; no stem width is read from the face.
    w.key("StemV"); w.integer(font.bold ? 120 : 80);
    w.key(cff ? "FontFile3" : "FontFile2"); w.ref(n.font_file);
    w.end_dict();
    w.end_object();

    const std::string program = compress_stream_data(font.program);
    w.stream_object(n.font_file, program, [&] {
      w.key("Filter"); w.name("FlateDecode");
      if (cff) {
        w.key("Subtype"); w.name("CIDFontType0C");
      } else {
        // Length1 is the size before compression, hence font.program and not the compressed local.
        w.key("Length1"); w.integer(static_cast<int64_t>(font.program.size()));
      }
    });
    const std::string cmap = compress_stream_data(font.to_unicode);
    w.stream_object(n.to_unicode, cmap, [&] {
      w.key("Filter"); w.name("FlateDecode");
    });
  }
}

}  // namespace tavro::pdf::detail

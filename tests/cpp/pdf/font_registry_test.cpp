#include "pdf/detail/font_registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "pdf/detail/cff_charstring.h"
#include "pdf/detail/cff_subset.h"
#include "pdf/detail/font_tables.h"
#include "pdf/detail/font_usage.h"
#include "pdf/detail/sfnt_builder.h"
#include "pdf/detail/tounicode_cmap.h"
#include "pdf/document_writer.h"
#include "pdf_test_support.h"
#include "text/font/builtin_fonts.h"
#include "text/font/glyph_run_rules.h"

namespace font_registry_test {

using namespace tavro;
using namespace tavro::pdf::detail;
using namespace pdf_test_support;

TEST(FontRegistry, Names) {
  EXPECT_EQ(pdf_font_name("Liberation Sans", true, false), "LiberationSans-Bold");
  EXPECT_EQ(pdf_font_name("Noto Sans SC", false, false), "NotoSansSC");
  EXPECT_EQ(pdf_font_name("\xCE\x91\xCE\xB2", false, true), "Font-Italic");
  EXPECT_EQ(pdf_font_name("A_b-1", true, true), "Ab-1-BoldItalic");
  const std::vector<uint16_t> glyphs = {0, 5, 9};
  const std::string tag = subset_tag(3, glyphs);
  EXPECT_EQ(tag.size(), 6u);
  for (const char c : tag) EXPECT_TRUE(c >= 'A' && c <= 'Z');
  EXPECT_EQ(tag, subset_tag(3, glyphs));
  EXPECT_NE(tag, subset_tag(4, glyphs));
}

TEST(FontRegistry, UsageKeepsFirstUseOrderAndFirstCharacter) {
  const text::FontId sans = font("Liberation Sans");
  FontUsageMap usage;
  text::RichText ligature = rich_text(sans, "fi", 0, 0);
  // One glyph for both characters: it stands for the first.
  ligature.glyph_ids = {ligature.glyph_ids[1]};
  ligature.x_advances.resize(1);
  ligature.y_advances.resize(1);
  ligature.x_offsets.resize(1);
  ligature.y_offsets.resize(1);
  ligature.clusters = {{0, 1, 0, 2}};
  collect_font_usage(usage, text::PageItem(ligature));
  text::PlainText later = plain_text(sans, "x", 0, 0);
  later.glyph_ids = ligature.glyph_ids;  // the same glyph for another character
  collect_font_usage(usage, text::PageItem(later));
  const FontUsage& u = usage.at(sans);
  EXPECT_EQ(u.cid_map.glyphs().size(), 2u);
  EXPECT_EQ(u.cid_map.cid(0), 0);
  EXPECT_EQ(u.cid_map.cid(ligature.glyph_ids[0]), 1);
  EXPECT_EQ(u.glyph_chars.at(ligature.glyph_ids[0]), U'f');
  // An inconsistent run adds nothing.
  text::RichText broken = rich_text(sans, "ab", 0, 0);
  broken.clusters.clear();
  FontUsageMap none;
  collect_font_usage(none, text::PageItem(broken));
  EXPECT_TRUE(none.empty());
}

// The index from glyph ids to CIDs grows with the ids it meets: ids far apart, the
// highest id of all, and ids beyond the index so far are all answered right.
TEST(FontRegistry, CidMapAcrossItsWholeRange) {
  CidMap map;
  for (const uint16_t glyph : {uint16_t{7}, uint16_t{65535}, uint16_t{300}, uint16_t{7}, uint16_t{1000}}) map.add(glyph);
  EXPECT_EQ(map.glyphs(), (std::vector<uint16_t>{0, 7, 65535, 300, 1000}));
  const struct {
    uint16_t glyph;
    std::optional<uint16_t> cid;
  } cases[] = {{0, 0}, {7, 1}, {65535, 2}, {300, 3}, {1000, 4}, {8, std::nullopt}, {65534, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(map.cid(c.glyph), c.cid) << c.glyph;
  CidMap fresh;
  EXPECT_EQ(fresh.cid(40000), std::nullopt);  // beyond the index of a new map
  EXPECT_EQ(fresh.cid(0), 0);
}

// Former fault: a right-to-left plain run, whose glyphs come in drawing order,
// mapped its first glyph to its first character, so every glyph of the file read
// back as another letter.
TEST(FontRegistry, PlainTextPairsGlyphsWithCharactersByDirection) {
  const text::FontId sans = font("Liberation Sans");
  struct Case {
    const char* text;
    size_t glyphs;
    PlainPairing pairing;
  };
  const Case cases[] = {
      {"abc", 3, PlainPairing::InOrder},
      {"", 0, PlainPairing::InOrder},
      {"\u05E9\u05DC\u05D5\u05DD", 4, PlainPairing::Reversed},        // Hebrew
      {"\u0645\u0631\u062D\u0628\u0627", 5, PlainPairing::Reversed},  // Arabic
      {"\uFEFB", 1, PlainPairing::Reversed},                          // a presentation form
      {"\u05E9\u05DC ", 3, PlainPairing::Reversed},                    // a word and its space
      {"\u05E9\u05DC 12", 5, PlainPairing::None},                      // digits
      {"a\u05E9", 2, PlainPairing::None},                              // mixed directions
      {"\u0644\u0627", 1, PlainPairing::None},                         // lam-alef: one glyph
      {"tex", 2, PlainPairing::None},                                  // a ligature
  };
  for (const Case& c : cases) {
    text::PlainText run = plain_text(sans, "x", 0, 0);
    run.text = c.text;
    run.glyph_ids.resize(c.glyphs);
    for (size_t k = 0; k < c.glyphs; ++k) run.glyph_ids[k] = static_cast<uint16_t>(10 + k);
    EXPECT_EQ(plain_glyph_pairing(run), c.pairing) << c.text;
  }
  text::PlainText hebrew = plain_text(sans, "x", 0, 0);
  hebrew.text = "\u05E9\u05DC\u05D5";
  hebrew.glyph_ids = {30, 20, 10};  // drawn left to right: the last letter first
  FontUsageMap usage;
  collect_font_usage(usage, text::PageItem(hebrew));
  const FontUsage& u = usage.at(sans);
  EXPECT_EQ(u.glyph_chars.at(30), U'\u05D5');
  EXPECT_EQ(u.glyph_chars.at(20), U'\u05DC');
  EXPECT_EQ(u.glyph_chars.at(10), U'\u05E9');
  EXPECT_EQ(u.cid_map.cid(30), 1);
  // Right-to-left letters beside digits record glyphs without characters.
  text::PlainText spaced = hebrew;
  spaced.text = "\u05E9 1";
  spaced.glyph_ids = {40, 41, 42};
  collect_font_usage(usage, text::PageItem(spaced));
  EXPECT_TRUE(u.cid_map.cid(41).has_value());
  EXPECT_FALSE(u.glyph_chars.contains(41));
}

std::string document(const std::vector<text::PageItem>& items) {
  pdf::PdfInput input;
  input.pages.push_back({items, 300, 300});
  input.fonts = font_context().collect_loaded_font_handles();
  return pdf::write_document_pdf(input);
}

TEST(FontRegistry, FontObjects) {
  const text::FontId bold_italic = font("Liberation Sans", true, true);
  const std::string file = document({plain_text(bold_italic, "AAB", 10, 50)});
  // One face: objects 7 to 11 (after page 5 and contents 6) in the order Type0,
  // CIDFont, descriptor, program, ToUnicode.
  const std::string type0 = object_text(file, 7);
  EXPECT_NE(type0.find("/Subtype /Type0"), std::string::npos);
  EXPECT_NE(type0.find("-BoldItalic\n  /Encoding /Identity-H\n  /DescendantFonts [8 0 R]\n  /ToUnicode 11 0 R"),
            std::string::npos)
      << type0;
  const std::string cid = object_text(file, 8);
  EXPECT_NE(cid.find("/CIDSystemInfo <<\n    /Registry (Adobe)\n    /Ordering (Identity)\n    /Supplement 0\n  >>"),
            std::string::npos)
      << cid;
  EXPECT_NE(cid.find("/DW 0\n  /CIDToGIDMap /Identity\n  /W [1 [722.16797 722.16797]]"), std::string::npos) << cid;
  const std::string descriptor = object_text(file, 9);
  EXPECT_NE(descriptor.find("/Flags 96"), std::string::npos);
  EXPECT_NE(descriptor.find("/StemV 120"), std::string::npos);
  EXPECT_NE(descriptor.find("/FontFile2 10 0 R"), std::string::npos);
  const std::string program = object_text(file, 10);
  EXPECT_NE(program.find("/Length1 "), std::string::npos);
  const std::string cmap = stream_data(object_text(file, 11));
  EXPECT_NE(cmap.find("<0001> <0041>\n<0002> <0042>\n"), std::string::npos) << cmap;
}

TEST(FontRegistry, CffFacesAreEmbeddedAsCff) {
  const text::FontId cjk = font("Noto Sans SC");
  const text::FontId sans = font("Liberation Sans");
  const std::string file = document({plain_text(cjk, "\xE4\xB8\xAD\xE6\x96\x87", 10, 50),
                                     plain_text(sans, "Latin", 10, 80)});
  if (have_tool("qpdf")) {
    int status = 0;
    const std::string out = run("qpdf --check " + write_temp(file, "cff.pdf"), &status);
    EXPECT_EQ(status, 0) << out;
  }
  EXPECT_NE(file.find("/Subtype /CIDFontType0\n"), std::string::npos);
  EXPECT_NE(file.find("/Subtype /CIDFontType0C"), std::string::npos);
  EXPECT_NE(file.find("/FontFile3 "), std::string::npos);
  if (have_tool("pdftotext")) {
    const std::string text = run("pdftotext " + write_temp(file, "cff.pdf") + " -");
    EXPECT_NE(text.find("\xE4\xB8\xAD\xE6\x96\x87"), std::string::npos) << text;
    EXPECT_NE(text.find("Latin"), std::string::npos) << text;
  }
  if (have_tool("pdffonts")) {
    const std::string out = run("pdffonts " + write_temp(file, "cff.pdf"));
    EXPECT_NE(out.find("+NotoSansSC"), std::string::npos) << out;
    EXPECT_NE(out.find("CID Type 0C"), std::string::npos) << out;
  }
}

// A face with CFF2 outlines: the built-in CJK face's tables with its CFF table
// replaced by a CFF2 table in which every glyph is a 500-unit square from (100, 100).
std::string cff2_face() {
  std::string_view source;
  for (size_t i = 0; i < text::kBuiltinFonts.size(); ++i) {
    if (text::kBuiltinFonts[i].file == "NotoSansSC-Subset.otf") source = text::builtin_font_bytes(i);
  }
  const auto face = pdf::detail::FontTables::parse(source, 0);
  if (!face) return {};
  const uint16_t glyphs = face->metrics()->glyph_count;
  // 100 100 rmoveto 500 0 rlineto 0 500 rlineto -500 0 rlineto, no endchar in CFF2.
  const std::string square("\xEF\xEF\x15\xF8\x88\x8B\x05\x8B\xF8\x88\x05\xFC\x88\x8B\x05", 15);
  const auto put_u32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
  };
  const auto int5 = [&](std::string& out, uint32_t v) {
    out += '\x1D';
    put_u32(out, v);
  };
  const auto index = [&](const std::vector<std::string>& items) {  // 32-bit count, 4-byte offsets
    std::string out;
    put_u32(out, static_cast<uint32_t>(items.size()));
    if (items.empty()) return out;
    out += '\x04';
    uint32_t offset = 1;
    put_u32(out, offset);
    for (const std::string& item : items) put_u32(out, offset += static_cast<uint32_t>(item.size()));
    for (const std::string& item : items) out += item;
    return out;
  };
  const std::string charstrings = index(std::vector<std::string>(glyphs, square));
  const std::string private_dict("\xBD\x0A", 2);  // StdHW 50
  constexpr uint32_t kTopSize = 13;                  // two five-byte offsets and their operators
  const uint32_t global_at = 5 + kTopSize;
  const uint32_t charstrings_at = global_at + 4;
  const uint32_t fd_array_at = charstrings_at + static_cast<uint32_t>(charstrings.size());
  std::string font_dict;
  int5(font_dict, static_cast<uint32_t>(private_dict.size()));
  const uint32_t fd_array_size = static_cast<uint32_t>(index({std::string(11, ' ')}).size());
  int5(font_dict, fd_array_at + fd_array_size);
  font_dict += '\x12';
  std::string cff2("\x02\x00\x05\x00", 4);
  cff2 += static_cast<char>(kTopSize);
  int5(cff2, charstrings_at);
  cff2 += '\x11';
  int5(cff2, fd_array_at);
  cff2 += "\x0C\x24";
  cff2 += index({});
  cff2 += charstrings;
  cff2 += index({font_dict});
  cff2 += private_dict;
  std::vector<std::pair<uint32_t, std::string>> tables;
  for (const pdf::detail::TableRecord& t : face->tables()) {
    if (t.tag == pdf::detail::tag("CFF ")) {
      tables.emplace_back(pdf::detail::tag("CFF2"), cff2);
    } else {
      tables.emplace_back(t.tag, std::string(t.data));
    }
  }
  return pdf::detail::build_sfnt(0x4F54544F, std::move(tables));  // 'OTTO'
}

TEST(FontRegistry, Cff2FacesAreRedrawnAsCff) {
  const std::string face = cff2_face();
  ASSERT_FALSE(face.empty());
  ASSERT_FALSE(pdf::detail::engine_glyph_outline(face, 0, 1).empty()) << "the font engine reads the fixture";
  text::LayoutFont layout_font;
  layout_font.family = "Squares";
  layout_font.data = SharedBytes(std::string(face));
  layout_font.id = 900;
  text::PlainText t;
  t.glyph_ids = {1, 2};
  t.advances = {10, 10};
  t.text = "AB";
  t.x = 20;
  t.baseline = 50;
  t.size = 10;
  t.font = 900;
  const std::vector<text::PageItem> items = {t};  // the page borrows them
  pdf::PdfInput input;
  input.pages.push_back({items, 300, 300});
  input.fonts = {layout_font};
  const std::string file = pdf::write_document_pdf(input);
  EXPECT_NE(file.find("/Subtype /CIDFontType0\n"), std::string::npos) << "the face is embedded";
  EXPECT_NE(file.find("/Subtype /CIDFontType0C"), std::string::npos);
  const size_t program_at = file.find("/Subtype /CIDFontType0C");
  ASSERT_NE(program_at, std::string::npos);
  const size_t begin = file.find("stream\n", program_at) + 7;
  const std::string program = inflate(std::string_view(file).substr(begin, file.find("\nendstream", begin) - begin));
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program[0], '\x01') << "a CFF, not the CFF2 table";
  const uint16_t all[] = {0, 1, 2};
  EXPECT_TRUE(pdf::detail::subset_cff(program, all).has_value());
  if (have_tool("qpdf")) {
    int status = 0;
    const std::string out = run("qpdf --check " + write_temp(file, "cff2.pdf"), &status);
    EXPECT_EQ(status, 0) << out;
  }
  if (have_tool("pdffonts")) {
    const std::string out = run("pdffonts " + write_temp(file, "cff2.pdf"));
    EXPECT_NE(out.find("+Squares"), std::string::npos) << out;
    EXPECT_NE(out.find("CID Type 0C"), std::string::npos) << out;
  }
  if (have_tool("pdftotext")) {
    std::string text = run("pdftotext " + write_temp(file, "cff2.pdf") + " -");
    std::erase(text, ' ');  // the squares' advances differ from the text's, which may read as a space
    EXPECT_NE(text.find("AB"), std::string::npos) << text;
  }
}

}  // namespace font_registry_test

namespace font_registry_test {

// A right-to-left glyph run carries its text through its glyphs: in logical order each
// glyph of a cluster stands for one character and the cluster's last glyph for the
// rest (a ligature, marks shaped as one), so a reader needs no replacement span, which
// it would read reversed. Clusters with more glyphs than characters, and left-to-right
// runs, keep the span.
TEST(FontRegistry, RightToLeftRichTextChartsClustersInLogicalOrder) {
  const text::FontId sans = font("Liberation Sans");
  const text::PlainText letters = plain_text(sans, "abcde", 0, 0);
  const uint16_t a = letters.glyph_ids[0], d = letters.glyph_ids[3], e = letters.glyph_ids[4];
  text::RichText run = rich_text(sans, "abcde", 0, 0);
  run.bidi_level = 1;
  run.glyph_ids = {e, d, a};  // drawing order: "cde" as two glyphs, then "ab" as one
  run.x_advances.assign(3, 5);
  run.y_advances.assign(3, 0);
  run.x_offsets.assign(3, 0);
  run.y_offsets.assign(3, 0);
  run.clusters = {{0, 2, 2, 5}, {2, 3, 0, 2}};
  ASSERT_TRUE(text::glyph_run_is_consistent(run));
  EXPECT_TRUE(rich_glyphs_carry_text(run));
  FontUsageMap usage;
  collect_font_usage(usage, text::PageItem(run));
  const FontUsage& u = usage.at(sans);
  EXPECT_EQ(u.glyph_chars.at(d), U'c');
  EXPECT_EQ(u.glyph_chars.at(e), U'd');
  EXPECT_EQ(u.glyph_strings.at(e), U"de");
  EXPECT_EQ(u.glyph_strings.at(a), U"ab");
  EXPECT_FALSE(u.glyph_strings.contains(d));
  const std::string cmap = build_tounicode_cmap(u);
  EXPECT_NE(cmap.find("<00640065>"), std::string::npos) << cmap;
  EXPECT_NE(cmap.find("<00610062>"), std::string::npos) << cmap;

  text::RichText left_to_right = run;
  left_to_right.bidi_level = 0;
  EXPECT_FALSE(rich_glyphs_carry_text(left_to_right));
  text::RichText more_glyphs = run;  // two glyphs for "e"
  more_glyphs.clusters = {{0, 2, 4, 5}, {2, 3, 0, 4}};
  ASSERT_TRUE(text::glyph_run_is_consistent(more_glyphs));
  EXPECT_FALSE(rich_glyphs_carry_text(more_glyphs));
}

}  // namespace font_registry_test

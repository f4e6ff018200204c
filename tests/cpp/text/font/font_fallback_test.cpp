#include "text/font/font_fallback.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <string>

#include "text/font/builtin_fonts.h"
#include "text/font/installed_fonts.h"

namespace tavro::text {
namespace font_fallback_test {

// Built-in rows.
constexpr FaceId kCarlito = 0, kArabic = 20, kDevanagari = 21, kThai = 22, kChinese = 23;

const char* const kArabicText = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // five letters
const char* const kDevanagariText = "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8";  // three letters

FaceId face_of(FontContext& c, const Result<FontId, TextLayoutError>& id) {
  EXPECT_TRUE(id);
  return c.find_loaded(*id)->face_id;
}

TEST(ResolveFontForText, Table) {
  struct Case {
    const char* what;
    std::string text;
    FaceId face;
  } cases[] = {
      {"Latin in Carlito", "Hello, world", kCarlito},
      {"white space and controls never fall back", "a\tb\n\xC2\xA0\xE3\x80\x80\x01\xC2\x85", kCarlito},
      {"Arabic", std::string("x ") + kArabicText, kArabic},
      {"Devanagari", kDevanagariText, kDevanagari},
      {"Thai", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5", kThai},
      {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87\xEF\xBC\x8C", kChinese},
      // No face maps both scripts: the higher score wins, the earlier on a tie.
      {"more Arabic than Devanagari", std::string(kArabicText) + " " + "\xE0\xA4\xA8", kArabic},
      {"more Devanagari than Arabic", std::string(kDevanagariText) + " \xD8\xA8", kDevanagari},
      {"a tie", "\xE0\xA4\xA8 \xD8\xA8", kArabic},
      {"unmappable: the requested face", "\xF3\xA0\x80\x80", kCarlito},
  };
  for (const Case& c : cases) {
    FontContext context(load_builtin_fonts());
    EXPECT_EQ(face_of(context, resolve_font_for_text(context, "Calibri", false, false, c.text)), c.face) << c.what;
  }
}

TEST(ResolveFontForText, AFallbackIsRememberedForItsStyle) {
  FontContext context(load_builtin_fonts());
  const FontId first = *resolve_font_for_text(context, "Calibri", false, false, kArabicText);
  EXPECT_EQ(*resolve_font_for_text(context, "Calibri", false, false, "\xD8\xAA\xD8\xAB"), first);
  EXPECT_EQ(context.loaded_fonts().size(), 2u);  // Carlito and Noto Sans Arabic, each once
  // Bold asks again: another entry of the memo, the same face under a new id.
  const FontId bold = *resolve_font_for_text(context, "Calibri", true, false, kArabicText);
  EXPECT_NE(bold, first);
  EXPECT_EQ(context.find_loaded(bold)->face_id, kArabic);
}

// Resolving every candidate name to score it would load and record each one: a single
// character that no face maps would load every candidate (every installed face in the
// output mode, 236 faces on the test machine) and put all their ids into the layout's
// font list.
TEST(ResolveFontForText, AnUnmappableCharacterLoadsNoCandidate) {
  FontContext context(load_builtin_fonts());
  context.begin_font_usage_log();
  const FontId id = *resolve_font_for_text(context, "Calibri", false, false, "a\xF3\xA0\x80\x80");
  EXPECT_EQ(context.find_loaded(id)->face_id, kCarlito);
  EXPECT_EQ(context.loaded_fonts().size(), 1u);
  EXPECT_EQ(context.take_font_usage_log(), std::vector<FontId>{id});
  EXPECT_EQ(context.used_font_ids(), std::vector<FontId>{id});
  EXPECT_EQ(context.unmappable_char_count(), 1u);
  // The next run of only such characters ends at once, without a search.
  EXPECT_EQ(find_script_fallback(context, std::vector<char32_t>{0xE0000}, false, false), std::nullopt);
}

// The same in the output mode, over every face installed on this machine.
TEST(ResolveFontForText, OutputModeLoadsOnlyTheChosenFace) {
  FontContext context(process_font_database());
  const FontId plain = *resolve_font_for_text(context, "Calibri", false, false, "a\xF3\xA0\x80\x80");
  EXPECT_EQ(context.loaded_fonts().size(), 1u);
  const FontId arabic = *resolve_font_for_text(context, "Calibri", false, false, kArabicText);
  EXPECT_EQ(context.find_loaded(arabic)->face_id, kArabic);  // the first candidate maps all
  EXPECT_EQ(context.loaded_fonts().size(), 2u);
  EXPECT_EQ(context.used_font_ids(), (std::vector<FontId>{plain, arabic}));
}

TEST(UnmappedCharacters, EachMissingCharacterOnceInOrder) {
  FontContext context(load_builtin_fonts());
  const LoadedFont& carlito = *context.find_loaded(*context.resolve_font_family("Carlito", false, false, false));
  EXPECT_EQ(unmapped_characters(carlito, "a\xD8\xA8 b\xD8\xAA\xD8\xA8\xFF"), (std::vector<char32_t>{0x628, 0x62A}));
  EXPECT_TRUE(unmapped_characters(carlito, "").empty());
}

// The ASCII coverage read at load answers as the face's own character map does.
TEST(UnmappedCharacters, AsciiCoverageAsTheCharacterMap) {
  FontContext context(load_builtin_fonts());
  for (const char* family : {"Carlito", "Noto Sans Arabic", "Noto Sans Thai"}) {
    const LoadedFont& face = *context.find_loaded(*context.resolve_font_family(family, false, false, false));
    ASSERT_TRUE(face.ascii_known) << family;
    for (char32_t c = 0x21; c < 0x7F; ++c) {
      hb_codepoint_t glyph = 0;
      const bool maps = hb_font_get_nominal_glyph(face.shaper_data.get(), c, &glyph) && glyph != 0;
      const std::string text(1, static_cast<char>(c));
      EXPECT_EQ(unmapped_characters(face, text).empty(), maps) << family << " " << static_cast<int>(c);
    }
  }
}

TEST(ScriptFallbackFamilies, Order) {
  const auto families = script_fallback_families();
  ASSERT_EQ(families.size(), 30u);
  EXPECT_EQ(families[0], "Noto Sans Arabic");
  EXPECT_EQ(families[3], "Noto Sans SC");
  EXPECT_EQ(families[29], "DejaVu Sans");
}

}  // namespace font_fallback_test
}  // namespace tavro::text

#include "pdf/detail/truetype_subset.h"

#include <gtest/gtest.h>

#include "pdf/detail/font_tables.h"
#include "text/font/builtin_fonts.h"

namespace truetype_subset_test {

using namespace tavro;
using namespace tavro::pdf::detail;

std::string_view builtin(std::string_view file) {
  for (size_t i = 0; i < text::kBuiltinFonts.size(); ++i) {
    if (text::kBuiltinFonts[i].file == file) return text::builtin_font_bytes(i);
  }
  return {};
}

// The bytes of glyph `g` in a face, through its loca table.
std::string_view glyph_bytes(const FontTables& t, uint16_t g) {
  const bool long_offsets = read_i16(t.table(tag("head")), 50).value_or(0) != 0;
  const std::string_view loca = t.table(tag("loca"));
  const uint32_t b = long_offsets ? *read_u32(loca, g * 4u) : *read_u16(loca, g * 2u) * 2u;
  const uint32_t e = long_offsets ? *read_u32(loca, g * 4u + 4) : *read_u16(loca, g * 2u + 2) * 2u;
  return t.table(tag("glyf")).substr(b, e - b);
}

TEST(TrueTypeSubset, KeepsTheGivenGlyphOrder) {
  const std::string_view file = builtin("LiberationSans-Regular.ttf");
  const auto face = FontTables::parse(file, 0);
  ASSERT_TRUE(face);
  const std::vector<uint16_t> glyphs = {0, 40, 3, 36};
  const auto program = subset_truetype(*face, glyphs);
  ASSERT_TRUE(program);
  const auto subset = FontTables::parse(*program, 0);
  ASSERT_TRUE(subset);
  const auto metrics = subset->metrics();
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->glyph_count, 4);
  EXPECT_EQ(metrics->units_per_em, face->metrics()->units_per_em);
  for (uint16_t k = 0; k < glyphs.size(); ++k) {
    const std::string_view old_bytes = glyph_bytes(*face, glyphs[k]);
    const std::string_view new_bytes = glyph_bytes(*subset, k);
    EXPECT_EQ(new_bytes.substr(0, old_bytes.size()), old_bytes) << k;  // padded to four bytes
    EXPECT_EQ(subset->advance(k), face->advance(glyphs[k])) << k;
  }
  EXPECT_FALSE(subset->has(tag("cmap")));
  EXPECT_EQ(read_u32(subset->table(tag("post")), 0), 0x00030000u);
}

TEST(TrueTypeSubset, CompositesBringTheirComponents) {
  const std::string_view file = builtin("LiberationSans-Regular.ttf");
  const auto face = FontTables::parse(file, 0);
  ASSERT_TRUE(face);
  // Find a composite glyph.
  uint16_t composite = 0;
  for (uint16_t g = 1; g < face->metrics()->glyph_count && composite == 0; ++g) {
    const std::string_view bytes = glyph_bytes(*face, g);
    if (bytes.size() >= 10 && *read_i16(bytes, 0) < 0) composite = g;
  }
  ASSERT_NE(composite, 0);
  const auto program = subset_truetype(*face, std::vector<uint16_t>{0, composite});
  ASSERT_TRUE(program);
  const auto subset = FontTables::parse(*program, 0);
  const uint16_t count = subset->metrics()->glyph_count;
  EXPECT_GT(count, 2);
  // The composite's components now name glyphs of the subset, all after it.
  const std::string_view bytes = glyph_bytes(*subset, 1);
  const uint16_t component = *read_u16(bytes, 12);
  EXPECT_GE(component, 2);
  EXPECT_LT(component, count);
}

TEST(TrueTypeSubset, RefusesWhatItCannotSubset) {
  EXPECT_FALSE(FontTables::parse("not a font at all", 0));
  const auto cff = FontTables::parse(builtin("NotoSansSC-Subset.otf"), 0);
  ASSERT_TRUE(cff);
  EXPECT_FALSE(subset_truetype(*cff, std::vector<uint16_t>{0, 1}));
  EXPECT_FALSE(FontTables::parse(builtin("LiberationSans-Regular.ttf"), 1));  // no such face
  // A directory whose tables point past the end reads them as absent.
  std::string truncated(builtin("LiberationSans-Regular.ttf").substr(0, 2000));
  const auto cut = FontTables::parse(truncated, 0);
  if (cut) {
    EXPECT_FALSE(subset_truetype(*cut, std::vector<uint16_t>{0}));
  }
}

}  // namespace truetype_subset_test

namespace truetype_subset_test {

// Hostile fonts: damaged copies of a real face (bytes of the directory, the head,
// loca and glyf tables overwritten) must read as absent or subset within their
// bounds, never past them; the sanitizer build watches the reads.
TEST(TrueTypeSubset, DamagedFontsStayInBounds) {
  const std::string original(builtin("LiberationSans-Regular.ttf"));
  const auto face = FontTables::parse(original, 0);
  ASSERT_TRUE(face);
  uint64_t seed = 12345;
  const auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 33;
  };
  for (int round = 0; round < 300; ++round) {
    std::string damaged = original;
    // Damage within the first 64 KiB, where the directory and the small tables lie,
    // and inside the glyph data.
    for (int k = 0; k < 8; ++k) {
      const size_t at = round % 2 == 0 ? next() % std::min<size_t>(damaged.size(), 65536) : next() % damaged.size();
      damaged[at] = static_cast<char>(next());
    }
    const auto broken = FontTables::parse(damaged, 0);
    if (!broken) continue;
    (void)broken->metrics();
    (void)broken->advance(static_cast<uint16_t>(next()));
    const std::vector<uint16_t> glyphs = {0, static_cast<uint16_t>(next()), 36, 68, static_cast<uint16_t>(next() % 3000)};
    const auto program = subset_truetype(*broken, glyphs);
    if (program) {
      EXPECT_TRUE(FontTables::parse(*program, 0));
    }
  }
}

}  // namespace truetype_subset_test

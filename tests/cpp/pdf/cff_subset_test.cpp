/*
 * Checks the CFF subsetter on the table of a built-in font, and the function that makes a CFF
 * table from outlines alone. A small INDEX reader takes the resulting tables apart so that glyph
 * programs can be compared byte for byte. That reader checks no bounds, so it is meant for intact
 * tables only; cut and damaged ones go to the subsetter itself.
 */
#include "pdf/detail/cff_subset.h"

#include <gtest/gtest.h>

#include "pdf/detail/font_tables.h"
#include "text/font/builtin_fonts.h"

namespace cff_subset_test {

using namespace tavro;
using namespace tavro::pdf::detail;

std::string_view cff_table() {
  for (size_t i = 0; i < text::kBuiltinFonts.size(); ++i) {
    if (text::kBuiltinFonts[i].file == "NotoSansSC-Subset.otf") {
      // The face is static, so it is parsed once and outlives the view returned here. If the font
      // is missing or does not parse, the view is empty, which the tests assert against first.
      static const auto face = FontTables::parse(text::builtin_font_bytes(i), 0);
      return face ? face->table(tag("CFF ")) : std::string_view();
    }
  }
  return {};
}

// The items of the INDEX at `offset` (offsets of any size).
std::vector<std::string_view> index_items(std::string_view data, size_t offset, size_t* end = nullptr) {
  std::vector<std::string_view> items;
  const uint16_t count = *read_u16(data, offset);
  if (count == 0) {
    if (end) *end = offset + 2;
    return items;
  }
  const auto off_size = static_cast<unsigned char>(data[offset + 2]);
  // Reads entry i of the offset array, high byte first, at whatever width the INDEX uses.
  const auto at = [&](size_t i) {
    uint64_t v = 0;
    for (size_t k = 0; k < off_size; ++k) v = (v << 8) | static_cast<unsigned char>(data[offset + 3 + i * off_size + k]);
    return v;
  };
  // Offsets count from 1, so base is the byte before the data. With two items and one-byte offsets
  // at position 0, base is 0 + 3 + 3 - 1 = 5 and the first item starts at 5 + 1 = 6.
  const size_t base = offset + 3 + (size_t{count} + 1) * off_size - 1;
  for (size_t i = 0; i < count; ++i) items.push_back(data.substr(base + at(i), at(i + 1) - at(i)));
  if (end) *end = base + at(count);
  return items;
}

// The CharStrings INDEX, found through the five-byte offset the subsetter writes
// before the CharStrings operator (17) at the end of the top dictionary.
std::vector<std::string_view> subset_charstrings(std::string_view cff) {
  size_t end = 0;
  // The name INDEX follows the four-byte header that the subsetter writes; it is read only to
  // learn where the top dictionary INDEX begins.
  index_items(cff, 4, &end);
  const std::string_view top = index_items(cff, end)[0];
  // The last byte is the operator and the four before it are the offset, so the value starts five
  // bytes from the end.
  const uint32_t offset = *read_u32(top, top.size() - 5);
  return index_items(cff, offset);
}

TEST(CffSubset, KeepsTheGivenGlyphOrder) {
  const std::string_view cff = cff_table();
  ASSERT_FALSE(cff.empty());
  size_t end = 0;
  // For the font's own table the header size is taken from its third byte, not assumed to be four.
  index_items(cff, static_cast<unsigned char>(cff[2]), &end);
  const auto top = index_items(cff, end);
  ASSERT_FALSE(top.empty());
  // The order is neither rising nor complete: new glyph 1 must be old glyph 7, new glyph 2 old
  // glyph 3.
  const std::vector<uint16_t> glyphs = {0, 7, 3, 5};
  const auto subset = subset_cff(cff, glyphs);
  ASSERT_TRUE(subset);
  const auto charstrings = subset_charstrings(*subset);
  ASSERT_EQ(charstrings.size(), glyphs.size());
  // The original CharStrings, found through a subset of every glyph in order.
  const auto all = subset_cff(cff, std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7});
  ASSERT_TRUE(all);
  const auto original = subset_charstrings(*all);
  for (size_t k = 0; k < glyphs.size(); ++k) EXPECT_EQ(charstrings[k], original[glyphs[k]]) << k;
}

TEST(CffSubset, RefusesBrokenTables) {
  const std::string_view cff = cff_table();
  ASSERT_FALSE(cff.empty());
  EXPECT_FALSE(subset_cff("", std::vector<uint16_t>{0}));
  EXPECT_FALSE(subset_cff("\x01\x00\x04\x04\xFF\xFF", std::vector<uint16_t>{0}));
  // The cuts leave the start of the table readable but take away data that it points to.
  for (const size_t cut : {size_t{10}, size_t{100}, cff.size() / 2}) {
    EXPECT_FALSE(subset_cff(cff.substr(0, cut), std::vector<uint16_t>{0, 1})) << cut;
  }
}

}  // namespace cff_subset_test

namespace cff_subset_test {

// Passes if the subsetter returns at all, with or without a table. The results are dropped, so a
// stray read shows up only as a crash or under a memory checker.
TEST(CffSubset, DamagedTablesStayInBounds) {
  const std::string original(cff_table());
  ASSERT_FALSE(original.empty());
  // A fixed seed makes the damage the same on each run, so a failing round can be repeated.
  uint64_t seed = 777;
  const auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of such a generator repeat after short periods, so only the high ones are used.
    return seed >> 33;
  };
  for (int round = 0; round < 300; ++round) {
    std::string damaged = original;
    // Damage is kept to the first 4096 bytes, where the header and the first indexes lie.
    for (int k = 0; k < 4; ++k) damaged[next() % std::min<size_t>(damaged.size(), 4096)] = static_cast<char>(next());
    (void)subset_cff(damaged, std::vector<uint16_t>{0, static_cast<uint16_t>(next()), 3});
  }
}

// A square of side 100 * (glyph + 1) font units, from (10, 20).
std::vector<OutlineCommand> square(uint16_t glyph) {
  const double side = 100.0 * (glyph + 1);
  using K = OutlineCommand::Kind;
  // The fourth side is left to Close, which returns to the start point.
  return {{K::Move, 0, 0, 0, 0, 10, 20}, {K::Line, 0, 0, 0, 0, 10 + side, 20},
          {K::Line, 0, 0, 0, 0, 10 + side, 20 + side}, {K::Close}};
}

TEST(CffFromOutlines, DrawsEachGlyphOnceInTheGivenOrderAtThousandUnits) {
  const std::vector<uint16_t> glyphs = {0, 5, 3, 5};
  // At 2000 units per em, coordinates are scaled by 1000 / 2000. Glyph 5, with side 600 from (10,
  // 20), must come out with side 300 from (5, 10).
  const std::optional<std::string> cff = cff_from_outlines(glyphs, 2000, square);
  ASSERT_TRUE(cff.has_value());
  const std::vector<std::string_view> charstrings = subset_charstrings(*cff);
  ASSERT_EQ(charstrings.size(), 3u);  // the repeated glyph once
  const uint16_t order[] = {0, 5, 3};
  for (size_t k = 0; k < 3; ++k) {
    std::vector<OutlineCommand> halved = square(order[k]);
    for (OutlineCommand& c : halved) {
      c.x /= 2;
      c.y /= 2;
    }
    EXPECT_EQ(charstrings[k], outline_charstring(halved)) << k;
  }
  // Our own reader takes the program whole, as any CFF subset.
  const uint16_t all[] = {0, 1, 2};
  EXPECT_TRUE(subset_cff(*cff, all).has_value());
  EXPECT_FALSE(cff_from_outlines(glyphs, 0, square).has_value()) << "no units per em";
  // No glyphs and no drawing function still give a valid table, because glyph 0 must exist in a
  // font.
  const std::optional<std::string> empty = cff_from_outlines({}, 1000, {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(subset_charstrings(*empty).size(), 1u) << "glyph 0 alone, drawing nothing";
}

}  // namespace cff_subset_test

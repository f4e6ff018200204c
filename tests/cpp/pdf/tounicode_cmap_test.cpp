/*
 * Fills a FontUsage by hand, with glyphs in its CID map and a character for some of them, and
 * checks the CMap text built from it: the fixed frame, the split into blocks and the order of the
 * lines.
 */
#include "pdf/detail/tounicode_cmap.h"

#include <gtest/gtest.h>

namespace tounicode_cmap_test {

using namespace tavro::pdf::detail;

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(ToUnicodeCmap, EmptyMapIsHeaderAndTrailer) {
  const std::string cmap = build_tounicode_cmap(FontUsage{});
  EXPECT_EQ(cmap.substr(0, 29), "%!PS-Adobe-3.0 Resource-CMap\n");
  EXPECT_NE(cmap.find("%%Title: (Adobe Adobe Identity 0)\n"), std::string::npos);
  EXPECT_NE(cmap.find("endcodespacerange\nendcmap\n"), std::string::npos);
  // The 19 characters are 13, a newline and 5, so the text ends without a final newline.
  EXPECT_EQ(cmap.substr(cmap.size() - 19), "%%EndResource\n%%EOF");
}

TEST(ToUnicodeCmap, BlocksOfAHundred) {
  for (const auto& [mappings, blocks] : std::vector<std::pair<int, std::vector<int>>>{
           {100, {100}}, {101, {100, 1}}, {250, {100, 100, 50}}}) {
    FontUsage usage;
    for (int g = 1; g <= mappings; ++g) {
      usage.cid_map.add(static_cast<uint16_t>(g));
      usage.glyph_chars.emplace(static_cast<uint16_t>(g), U'a');
    }
    const std::string cmap = build_tounicode_cmap(usage);
    EXPECT_EQ(count(cmap, "beginbfchar"), blocks.size());
    // The leading newline keeps a count of 1 from matching inside a longer number such as 101.
    for (const int b : blocks) EXPECT_NE(cmap.find("\n" + std::to_string(b) + " beginbfchar\n"), std::string::npos);
  }
}

TEST(ToUnicodeCmap, LinesFollowFaceGlyphIds) {
  FontUsage usage;
  for (uint16_t g : {900, 5, 6, 7, 8, 9, 40}) usage.cid_map.add(g);  // 900 gets CID 1, 40 CID 7
  // Lines run by glyph id, so 40 comes before 900 although its CID is higher. The five glyphs
  // without a character get no line, and U+1F600 becomes a surrogate pair.
  usage.glyph_chars = {{900, U'\u00E9'}, {40, U'\U0001F600'}};
  const std::string cmap = build_tounicode_cmap(usage);
  EXPECT_NE(cmap.find("2 beginbfchar\n<0007> <D83DDE00>\n<0001> <00E9>\nendbfchar\n"), std::string::npos) << cmap;
}

}  // namespace tounicode_cmap_test

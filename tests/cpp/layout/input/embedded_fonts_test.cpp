#include "layout/input/embedded_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/font/builtin_fonts.h"
#include "text/font/font_context.h"

namespace tavro::layout {
namespace embedded_fonts_test {

// An sfnt head of 64 bytes: version, numTables, searchRange, entrySelector,
// rangeShift, then table records whose first two tags are "cmap" and "glyf".
std::string font_head(std::uint16_t tables, std::uint16_t search, std::uint16_t selector, std::uint16_t shift,
                      std::string version = std::string("\0\1\0\0", 4)) {
  // The default version is built with an explicit length because it contains zero bytes, which
  // would otherwise end the string early.
  std::string d = version;
  for (const std::uint16_t v : {tables, search, selector, shift}) {
    // sfnt numbers are big-endian, so the high byte goes first.
    d.push_back(static_cast<char>(v >> 8));
    d.push_back(static_cast<char>(v & 0xFF));
  }
  // Each record is a 4-byte tag and 12 more bytes, which puts the tags at offsets 12 and 28, after
  // the 12-byte header.
  d += "cmap" + std::string(12, '\x01') + "glyf" + std::string(12, '\x02');
  d.resize(64, '\x03');
  return d;
}
// The search fields agree with three tables: the largest power of two not above 3 is 2, so
// searchRange is 2 x 16 = 32, entrySelector is 1 and rangeShift is 3 x 16 - 32 = 16.
std::string consistent_font() { return font_head(3, 32, 1, 16); }

using Key = std::array<std::uint8_t, 16>;
// Both arrays give, for each data position, the index of the key byte to XOR with it. They agree
// in the first eight positions and differ in the last eight, so the wrong order still recovers the
// version, numTables and searchRange but can damage what follows.
constexpr std::array<std::uint8_t, 16> kStandard = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
constexpr std::array<std::uint8_t, 16> kStoredGuid = {15, 14, 13, 12, 11, 10, 9, 8, 6, 7, 4, 5, 0, 1, 2, 3};

// Reads the hex digits in pairs and ignores braces and hyphens, in either letter case. The key
// must hold at least 32 hex digits, or the conversion throws.
Key key_bytes(const std::string& key) {
  std::string digits;
  for (const char c : key) {
    // The cast matters because isxdigit is undefined for negative char values.
    if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
  }
  Key k{};
  for (std::size_t i = 0; i < 16; ++i) {
    k[i] = static_cast<std::uint8_t>(std::stoi(digits.substr(2 * i, 2), nullptr, 16));
  }
  return k;
}

// XOR is its own inverse: obfuscating is the same operation as recovering.
std::string obfuscate(std::string data, const std::string& key, const std::array<std::uint8_t, 16>& order) {
  // Only the first 32 bytes change, as two blocks of 16 under the same key bytes, so the data must
  // be at least that long.
  const Key k = key_bytes(key);
  for (std::size_t i = 0; i < 16; ++i) {
    data[i] = static_cast<char>(static_cast<unsigned char>(data[i]) ^ k[order[i]]);
    data[16 + i] = static_cast<char>(static_cast<unsigned char>(data[16 + i]) ^ k[order[i]]);
  }
  return data;
}

const std::string kKey = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";

TEST(IsPlausibleFontData, Headers) {
  std::string bad_tag = consistent_font();
  // Offset 13 is the second character of the first tag, and offset 29 below is the second
  // character of the second one.
  bad_tag[13] = '\x1F';
  std::string bad_second_tag = consistent_font();
  bad_second_tag[29] = '\x7F';
  std::string one_table = font_head(1, 16, 0, 0);
  one_table[29] = '\x7F';  // the second tag is not looked at with one table
  struct Case {
    const char* name;
    std::string data;
    bool plausible;
  };
  // Plausibility looks at the magic, a table count from 1 to 512 and printable tags, not at the
  // search fields: 512 tables pass with all of those at zero. A collection passes on its four-byte
  // tag alone. Cutting the data to 31 bytes removes the last byte of the second tag.
  const Case cases[] = {
      {"empty", "", false},
      {"three bytes", "ttc", false},
      {"a collection, unchecked", "ttcf", true},
      {"sfnt 1.0", consistent_font(), true},
      {"OTTO", font_head(3, 32, 1, 16, "OTTO"), true},
      {"true", font_head(3, 32, 1, 16, "true"), true},
      {"other magic", font_head(3, 32, 1, 16, "wOFF"), false},
      {"numTables 0", font_head(0, 0, 0, 0), false},
      {"numTables 512", font_head(512, 0, 0, 0), true},
      {"numTables 513", font_head(513, 0, 0, 0), false},
      {"first tag unprintable", bad_tag, false},
      {"second tag unprintable", bad_second_tag, false},
      {"one table, second tag ignored", one_table, true},
      {"31 bytes", consistent_font().substr(0, 31), false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_plausible_font_data(c.data), c.plausible) << c.name;
}

// Both key orders are tried. A result whose search fields match its table count is preferred;
// failing that, the first plausible one is taken, with the standard order, called A in the case
// names, ahead of the stored-GUID order.
TEST(DeobfuscateEmbeddedFont, KeyOrdersAndRejections) {
  const std::string font = consistent_font();
  // Key bytes with K0 = K3, K1 = K2 and K4 = K5, K6 != K7: both orders give the same
  // tags and differ only in entrySelector.
  const std::string twin_key = "{11222211-4444-6677-8899-AABBCCDDEEFF}";
  // Three tables call for an entrySelector of 1, so 5 makes the font inconsistent even when it is
  // recovered correctly.
  const std::string inconsistent = font_head(3, 32, 5, 16);
  // Both orders recover the ttcf tag, since they share their first eight positions, so only the
  // order of trying decides between them.
  std::string collection = "ttcf" + font.substr(4);
  struct Case {
    const char* name;
    std::string data;
    std::string key;
    std::optional<std::string> result;
  };
  // The letter case does not change the key's value, so a rejection can only come from the strict
  // check of its form.
  std::string lower = kKey;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const Case cases[] = {
      {"standard order", obfuscate(font, kKey, kStandard), kKey, font},
      {"stored-GUID order", obfuscate(font, kKey, kStoredGuid), kKey, font},
      {"lower-case key", obfuscate(font, kKey, kStandard), lower, std::nullopt},
      {"key without braces", obfuscate(font, kKey, kStandard), kKey.substr(1, 36), std::nullopt},
      {"hyphen misplaced", obfuscate(font, kKey, kStandard), "{3F2504E04-F89-11D3-9A0C-0305E82C3301}", std::nullopt},
      {"31 bytes", obfuscate(font, kKey, kStandard).substr(0, 31), kKey, std::nullopt},
      {"nothing plausible", std::string(64, '\x55'), kKey, std::nullopt},
      {"both plausible, neither consistent: A", obfuscate(inconsistent, twin_key, kStandard), twin_key, inconsistent},
      {"a collection only through the fallback, A first", obfuscate(collection, kKey, kStandard), kKey, collection},
  };
  for (const Case& c : cases) EXPECT_EQ(deobfuscate_embedded_font(c.data, c.key), c.result) << c.name;
  // Plain bytes are never de-obfuscated into something else by accident.
  EXPECT_EQ(deobfuscate_embedded_font(obfuscate(font, twin_key, kStoredGuid), twin_key), font);
}

constexpr std::string_view kFontRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";

document::WordDocument with_parts(std::vector<std::pair<std::string, std::string>> parts) {
  document::WordDocument d;
  // The parts are stored without relationships or a font table; a test that needs these adds them
  // itself.
  for (auto& [name, bytes] : parts) d.package.parts[name] = SharedBytes(std::move(bytes));
  return d;
}

oxml::CT_Font table_font(std::string name, std::vector<std::pair<std::string, std::string>> faces) {
  oxml::CT_Font f;
  f.name = std::move(name);
  for (auto& [rid, key] : faces) {
    oxml::CT_FontRel rel;
    rel.relationship_id = rid;
    rel.font_key = key;
    f.embedded_fonts.push_back(rel);
  }
  return f;
}

std::vector<std::pair<std::string, std::string>> names_and_data(const std::vector<EmbeddedFont>& fonts) {
  std::vector<std::pair<std::string, std::string>> out;
  // Copies the bytes out so that the comparison is by content.
  for (const EmbeddedFont& f : fonts) out.emplace_back(f.name, std::string(f.data.view()));
  return out;
}

TEST(GatherEmbeddedFonts, FontTableRoute) {
  const std::string font = consistent_font();
  // The loose plain.ttf is there to show that a document with a font table is not scanned: it must
  // not turn up in the result.
  document::WordDocument d = with_parts({{"/word/fonts/font1.odttf", obfuscate(font, kKey, kStandard)},
                                         {"/word/fonts/font2.odttf", obfuscate(font, kKey, kStoredGuid)},
                                         {"/word/fonts/plain.ttf", "loose"}});
  oxml::CT_FontsList table;
  // Of Alpha's four faces only rId1 yields a font: rId9 has no relationship, rId3 has another type
  // and rId4 points to a part that does not exist.
  table.fonts.push_back(table_font("Alpha", {{"rId1", kKey}, {"rId9", kKey}, {"rId3", kKey}, {"rId4", kKey}}));
  // Beta's second face names a good part but has an empty key, so it is skipped.
  table.fonts.push_back(table_font("Beta", {{"rId2", kKey}, {"rId1", ""}}));
  d.font_table = table;
  d.font_table_part_name = "/word/fontTable.xml";
  opc::RelationshipSet rels;
  rels.relationships = {{"rId1", std::string(kFontRel), "fonts/font1.odttf", ""},
                        {"rId2", std::string(kFontRel), "fonts/font2.odttf", ""},
                        {"rId3", "http://example.org/other", "fonts/font1.odttf", ""},  // not a font
                        {"rId4", std::string(kFontRel), "fonts/missing.odttf", ""}};
  d.package.relationships_by_part["/word/fontTable.xml"] = rels;
  EXPECT_EQ(names_and_data(gather_embedded_fonts(d)),
            (std::vector<std::pair<std::string, std::string>>{{"Alpha", font}, {"Beta", font}}));

  // A font table without relationships: nothing, and the package is not scanned.
  d.package.relationships_by_part.clear();
  EXPECT_TRUE(gather_embedded_fonts(d).empty());
}

TEST(GatherEmbeddedFonts, PackageScanWithoutAFontTable) {
  const std::string font = consistent_font();
  // Without a font table the file name supplies the key. The key check accepts upper case only, so
  // the scan has to convert this name for the key, yet the reported family name keeps its lower
  // case.
  const std::string guid = "{3f2504e0-4f89-11d3-9a0c-0305e82c3301}";  // lower case in the name
  document::WordDocument d = with_parts({{"/word/fonts/Plain.ttf", "unchecked bytes"},
                                         {"/word/fonts/" + guid + ".odttf", obfuscate(font, kKey, kStandard)},
                                         {"/word/fonts/NotAGuid.odttf", obfuscate(font, kKey, kStandard)},
                                         {"/word/fonts/Short.odttf", "too short"},
                                         {"/word/fontTable.xml", "<w:fonts/>"},
                                         {"/word/media/Other.ttf", "elsewhere"},
                                         {"/WORD/FONTS/Upper.OTF", "otf"}});
  // Folder and extension match in either letter case, and .ttf and .otf parts are taken unchecked
  // under their base names. The .odttf parts without a GUID name or with too few bytes are
  // dropped, as is the font outside the fonts folder.
  auto gathered = names_and_data(gather_embedded_fonts(d));
  // Both sides are sorted because the test does not rely on the order of the scan.
  std::sort(gathered.begin(), gathered.end());
  std::vector<std::pair<std::string, std::string>> expected{
      {"Plain", "unchecked bytes"}, {"Upper", "otf"}, {guid, font}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(gathered, expected);
}

// A font that does not parse is absent: the family falls back, nothing fails.
TEST(GatherEmbeddedFonts, AFontThatDoesNotParseIsAbsent) {
  text::FontContext fonts(text::load_builtin_fonts());
  static constexpr char kBroken[] = "\0\1\0\0 not really a font";
  // sizeof minus one keeps the zero bytes inside the data and drops only the terminator.
  fonts.set_embedded_fonts({{"Broken", SharedBytes(std::string(kBroken, sizeof kBroken - 1))}});
  auto id = fonts.resolve_font_family("Broken", false, false, false);
  ASSERT_TRUE(id) << id.error().message;
  const text::LoadedFont* face = fonts.find_loaded(*id);
  ASSERT_NE(face, nullptr);
  // Resolving still succeeds, but with a face of some other family.
  EXPECT_NE(face->family, "Broken");
}

}  // namespace embedded_fonts_test
}  // namespace tavro::layout

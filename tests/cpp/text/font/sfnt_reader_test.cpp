/*
 * Checks what read_sfnt_face reports for synthetic fonts, two built-in faces and damaged files.
 * Most cases set a few Fields, have sfnt_fixture::font turn them into bytes and pass those through
 * read, which opens face 0 from memory. The damaged files are made by cutting or patching such
 * bytes at fixed positions, so they depend on the fixture's table order and record sizes. The
 * expectations cover the choice between competing metric fields, the defaults for values out of
 * range, and the error messages.
 */
#include "text/font/detail/sfnt_reader.h"

#include <gtest/gtest.h>

#include "sfnt_fixture.h"
#include "text/font/builtin_fonts.h"

namespace tavro::text::detail {
namespace sfnt_reader_test {

using sfnt_fixture::Fields;

// Without an error pointer a failure shows only as an empty optional.
std::optional<SfntFace> read(const std::string& bytes, std::string* error = nullptr) {
  return read_sfnt_face(memory_reader(bytes), 0, error);
}

TEST(SfntReader, MetricRule) {
  struct Case {
    const char* what;
    Fields fields;
    int16_t ascender, descender, line_gap;
  };
  // Each case starts from fresh default Fields, so a row lists only what differs and no change
  // carries over to the next.
  auto with = [](auto change) {
    Fields f;
    change(f);
    return f;
  };
  // Ascender and descender are chosen separately. With only the hhea ascender zero, the ascender
  // becomes the typographic 700 while the descender stays at hhea's -200; the line gap moves to
  // OS/2's 50 as soon as either one falls back. 0x80 is the USE_TYPO_METRICS bit of fsSelection.
  const Case cases[] = {
      {"hhea values without USE_TYPO_METRICS", Fields{}, 800, -200, 90},
      {"typographic values with USE_TYPO_METRICS", with([](Fields& f) { f.fs_selection = 0x80; }), 700, -300, 50},
      {"USE_TYPO_METRICS counts from OS/2 version 4 only",
       with([](Fields& f) { f.fs_selection = 0x80; f.os2_version = 3; }), 800, -200, 90},
      {"zero hhea ascender: typographic one, and OS/2's gap",
       with([](Fields& f) { f.hhea_ascender = 0; }), 700, -200, 50},
      {"zero hhea and typographic ascender: Windows ascent",
       with([](Fields& f) { f.hhea_ascender = 0; f.typo_ascender = 0; }), 900, -200, 50},
      {"zero hhea and typographic descender: negated Windows descent",
       with([](Fields& f) { f.hhea_descender = 0; f.typo_descender = 0; }), 800, -250, 50},
      {"no OS/2: hhea values", with([](Fields& f) { f.with_os2 = false; }), 800, -200, 90},
      {"no OS/2, zero hhea ascender: 0 and no gap",
       with([](Fields& f) { f.with_os2 = false; f.hhea_ascender = 0; }), 0, -200, 0},
  };
  for (const Case& c : cases) {
    const std::optional<SfntFace> face = read(sfnt_fixture::font(c.fields));
    ASSERT_TRUE(face) << c.what;
    EXPECT_EQ(face->ascender, c.ascender) << c.what;
    EXPECT_EQ(face->descender, c.descender) << c.what;
    EXPECT_EQ(face->line_gap, c.line_gap) << c.what;
  }
}

// The same Fields object is altered step by step, so later reads keep the earlier settings unless
// they are overwritten.
TEST(SfntReader, StyleWeightAndFamilies) {
  Fields f;
  f.fs_selection = 0x01;
  f.weight = 700;
  f.width = 3;
  f.typographic_family = "Fixture";
  std::optional<SfntFace> face = read(sfnt_fixture::font(f));
  ASSERT_TRUE(face);
  EXPECT_EQ(face->style, SfntStyle::Italic);
  EXPECT_EQ(face->weight, 700);
  EXPECT_EQ(face->stretch, 3);
  EXPECT_EQ(face->families, std::vector<std::string>{"Fixture"});  // the typographic family wins
  f.fs_selection = 0x200;                                           // OBLIQUE
  f.weight = 0;                                                     // out of range: regular
  f.width = 12;                                                     // out of range: normal
  face = read(sfnt_fixture::font(f));
  ASSERT_TRUE(face);
  EXPECT_EQ(face->style, SfntStyle::Oblique);
  EXPECT_EQ(face->weight, 400);
  EXPECT_EQ(face->stretch, 5);
  f.units_per_em = 0;  // read as declared; loading is what refuses it
  EXPECT_EQ(read(sfnt_fixture::font(f))->units_per_em, 0);
}

TEST(SfntReader, RealFacesReadAsTheirFilesDeclare) {
  const std::optional<SfntFace> carlito = read(std::string(builtin_font_bytes(0)));
  ASSERT_TRUE(carlito);
  EXPECT_EQ(carlito->families, std::vector<std::string>{"Carlito"});
  EXPECT_EQ(carlito->units_per_em, 2048);
  // The descender is negative below the baseline, so it is negated to add its depth; 2500 / 2048
  // gives about 1.2207.
  EXPECT_EQ(carlito->ascender + -carlito->descender + carlito->line_gap, 2500);  // 1.221 em
  const std::optional<SfntFace> sc = read(std::string(builtin_font_bytes(23)));
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->families, std::vector<std::string>{"Noto Sans SC"});
}

// Hostile files: every prefix of a font, offsets past the end, absurd counts. None
// may crash (the sanitizer build reads past nothing); all that fails is reported.
TEST(SfntReader, HostileFilesFailCleanly) {
  const std::string whole = sfnt_fixture::font(Fields{});
  for (size_t n = 0; n < whole.size(); ++n) {
    // Declared inside the loop so that a message left by a shorter prefix cannot satisfy the
    // check. A prefix may also read successfully; only a failure without a message is an error
    // here.
    std::string error;
    const std::optional<SfntFace> face = read(whole.substr(0, n), &error);
    if (!face) {
      EXPECT_FALSE(error.empty()) << n;
    }
  }
  std::string error;
  EXPECT_FALSE(read("", &error));
  EXPECT_EQ(error, "no font face at this index");

  std::string far = whole;
  // 12 bytes of header, 16 for the OS/2 record and 8 to the offset field of head's record. The
  // value is chosen near the 32-bit limit: adding head's length of 54 in 32 bits would wrap to 38,
  // which lies inside the file.
  sfnt_fixture::put32(far, 12 + 16 + 8, 0xFFFFFFF0);  // head's offset past the end
  EXPECT_FALSE(read(far, &error));
  EXPECT_EQ(error, "missing or truncated head table");

  std::string collection(16, '\0');
  collection.replace(0, 4, "ttcf");
  sfnt_fixture::put32(collection, 8, 0xFFFFFFFF);  // numFonts
  // The count is capped, not taken from the file. The 16 bytes hold just one face offset, which is
  // zero and so points back at the collection header; the slot for index 300 would lie at byte
  // 1212, far past the end.
  EXPECT_EQ(sfnt_face_count(memory_reader(collection)), kMaxCollectionFaces);
  EXPECT_FALSE(read_sfnt_face(memory_reader(collection), 0, &error));
  EXPECT_FALSE(read_sfnt_face(memory_reader(collection), 300, &error));

  std::string names = whole;  // a name table whose count claims more records than there are
  // The name table's directory record is the fourth, and its offset field starts 8 bytes in. The
  // bytes are cast to unsigned before shifting, since a negative char would spread its sign over
  // the higher bits.
  const size_t name_offset = 12 + 16 * 3 + 8;
  const uint32_t at = (uint8_t(names[name_offset]) << 24) | (uint8_t(names[name_offset + 1]) << 16) |
                      (uint8_t(names[name_offset + 2]) << 8) | uint8_t(names[name_offset + 3]);
  // The count sits 2 bytes into the table. Only one record is real, and its family must still be
  // found although 65535 are claimed.
  sfnt_fixture::put16(names, at + 2, 0xFFFF);
  const std::optional<SfntFace> face = read(names);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->families, std::vector<std::string>{"Fixture Sans"});
}

}  // namespace sfnt_reader_test
}  // namespace tavro::text::detail

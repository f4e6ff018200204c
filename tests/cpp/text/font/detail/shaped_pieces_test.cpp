/*
 * Compares ShapedPieces, which puts a text's glyphs together from remembered pieces, with HarfBuzz
 * shaping the whole text at once. The fixture supplies the fonts and a buffer, and describes a
 * face, script and direction as a PieceShaping; both ways of shaping take that same description.
 * ShapedPieces may refuse a text by returning false, so the tests check which texts it refuses as
 * well as what it produces. They also count the pieces it remembers.
 */
#include "text/font/detail/shaped_pieces.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <string>
#include <vector>

#include "text/font/builtin_fonts.h"
#include "text/font/detail/shaping_features.h"
#include "text/font/font_context.h"

namespace tavro::text::detail {
namespace shaped_pieces_test {

// Advances stay as HarfBuzz's integers, so equality is exact and needs no tolerance.
struct Shaped {
  std::vector<uint16_t> glyphs;
  std::vector<int32_t> advances;
  friend bool operator==(const Shaped&, const Shaped&) = default;
};

// The reference result. The buffer is cleared first because it is shared with ShapedPieces::shape
// and may hold earlier text.
Shaped shape_whole(hb_buffer_t* buffer, const PieceShaping& how, std::string_view text) {
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  // Script and direction are set from `how`, not guessed from the text, so digits or punctuation
  // alone are shaped under the script being tested.
  hb_buffer_set_script(buffer, static_cast<hb_script_t>(how.script));
  hb_buffer_set_direction(buffer, static_cast<hb_direction_t>(how.direction));
  hb_shape(how.font, buffer, kerning_feature(how.kerning), 1);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  Shaped out;
  for (unsigned i = 0; i < count; ++i) {
    // After shaping, `codepoint` holds a glyph index, no longer a character.
    out.glyphs.push_back(static_cast<uint16_t>(info[i].codepoint & 0xFFFF));
    out.advances.push_back(pos[i].x_advance);
  }
  return out;
}

// Owns what a PieceShaping points to: the font pointer from how() is borrowed from `context`, so
// it must not be used once the fixture is gone.
struct Fixture {
  FontContext context{load_builtin_fonts()};
  hb_buffer_t* buffer = hb_buffer_create();
  ~Fixture() { hb_buffer_destroy(buffer); }
  // The family must resolve, as the result is dereferenced unchecked. Direction is left to right
  // and kerning keeps its default; tests that need something else change the returned value.
  PieceShaping how(const char* family, hb_script_t script, bool bold = false, bool italic = false) {
    const FontId id = *context.resolve_font_family(family, bold, italic, false);
    return {context.find_loaded(id)->shaper_data.get(), id, static_cast<uint32_t>(script),
            static_cast<uint32_t>(HB_DIRECTION_LTR)};
  }
};

// Whatever is put together must be what the whole text gives, in every built-in Latin
// face: ligatures inside words and words that would make one across a space, digits
// and punctuation under a script their own text would not guess, one-letter words,
// runs of spaces. A deterministic stream of words made of every printable character
// runs through each face too, kerned and not; one memo serves both, so a kerned piece
// must never answer for an unkerned one.
TEST(ShapedPieces, PutTogetherAsTheWholeTextShapes) {
  Fixture f;
  std::vector<std::string> texts = {
      "The office staff filed the final fluffy affidavit.",
      "  leading and   inner spaces, trailing too  ",
      "12 345 6,789.00 (a) [b] {c} \"d\" 'e' - f -- g",
      "a I o f i fi fl ffi ff T. V. A, W; Y: Th ft ct st",
      "of fish, off iffy; f f i i l l",
  };
  std::string stream;
  // A fixed seed and unsigned wraparound give the same words on every run.
  uint32_t state = 12345;
  for (int word = 0; word < 400; ++word) {
    state = state * 1103515245u + 12345u;
    // Lengths run from 1 to 7. The high bits are used because the low bits of such a generator
    // repeat quickly. The first state is 3554416254; shifted it is 54236, a multiple of 7, so the
    // first word has one character.
    const int length = 1 + static_cast<int>((state >> 16) % 7);
    for (int k = 0; k < length; ++k) {
      state = state * 1103515245u + 12345u;
      // Gives 0x21 to 0x7E, the printable ASCII characters without the space, so a word never
      // splits itself.
      stream += static_cast<char>(0x21 + (state >> 16) % 94);
    }
    stream += (state >> 8) % 5 == 0 ? "  " : " ";
  }
  texts.push_back(stream);
  // One or two styles from each of the five Latin families.
  const struct {
    const char* family;
    bool bold, italic;
  } faces[] = {{"Carlito", false, false},        {"Carlito", true, true},         {"Caladea", false, false},
               {"Caladea", true, false},         {"Liberation Sans", false, true}, {"Liberation Serif", false, false},
               {"Liberation Mono", false, false}};
  size_t put_together[2] = {0, 0};  // unkerned, kerned
  for (const auto& face : faces) {
    for (const hb_script_t script : {HB_SCRIPT_LATIN, HB_SCRIPT_COMMON}) {
      // Shared by all texts and both kerning settings. Unkerned runs come first, so the kerned
      // ones meet a memo already full of unkerned pieces.
      ShapedPieces pieces;
      for (const bool kerning : {false, true}) {
        PieceShaping how = f.how(face.family, script, face.bold, face.italic);
        how.kerning = kerning;
        for (const std::string& text : texts) {
          const Shaped whole = shape_whole(f.buffer, how, text);
          for (int round = 0; round < 2; ++round) {  // shaped, then remembered
            Shaped put;
            // A refusal is allowed here and merely skips the comparison; the counters make sure
            // that not every call was refused.
            if (pieces.shape(f.buffer, how, text, put.glyphs, put.advances)) {
              ++put_together[kerning];
              EXPECT_EQ(put, whole) << face.family << " " << text << " round " << round << " kerning " << kerning;
            }
          }
        }
      }
    }
  }
  // Some face qualifies either way, or this test shows nothing.
  EXPECT_GT(put_together[0], 0u);
  EXPECT_GT(put_together[1], 0u);
}

TEST(ShapedPieces, RemembersEachWordOnce) {
  Fixture f;
  const PieceShaping how = f.how("Liberation Serif", HB_SCRIPT_LATIN);
  // If this face did not qualify, the counts below would say nothing about remembering.
  ASSERT_TRUE(piece_characters(how.font, how.script, how.direction).test('q'));
  ShapedPieces pieces;
  std::vector<uint16_t> glyphs;
  std::vector<int32_t> advances;
  ASSERT_TRUE(pieces.shape(f.buffer, how, "the quick brown fox", glyphs, advances));
  // A piece carries the spaces after it: "the ", "quick ", "brown " and "fox".
  EXPECT_EQ(pieces.piece_count(), 4u);
  glyphs.clear();
  advances.clear();
  ASSERT_TRUE(pieces.shape(f.buffer, how, "the fox ", glyphs, advances));
  EXPECT_EQ(pieces.piece_count(), 5u);  // "fox " is new, "the " is not
  // The predicate keeps no font, so every piece has to go.
  pieces.retain_fonts([](FontId) { return false; });
  EXPECT_EQ(pieces.piece_count(), 0u);
}

TEST(ShapedPieces, LeavesOtherTextsToTheCaller) {
  Fixture f;
  ShapedPieces pieces;
  // Marker values that show whether a refused call wrote anything.
  std::vector<uint16_t> glyphs{7};
  std::vector<int32_t> advances{9};
  PieceShaping rtl = f.how("Noto Sans Arabic", HB_SCRIPT_ARABIC);
  rtl.direction = HB_DIRECTION_RTL;
  const PieceShaping ltr = f.how("Liberation Serif", HB_SCRIPT_LATIN);
  EXPECT_FALSE(pieces.shape(f.buffer, rtl, "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", glyphs, advances));
  // The overlong word comes second, so a refusal must leave no glyphs of "short " behind.
  EXPECT_FALSE(pieces.shape(f.buffer, ltr, "short " + std::string(kMaxPieceTextBytes + 1, 'x'), glyphs, advances));
  // A single letter outside ASCII is enough for the whole text to be refused.
  EXPECT_FALSE(pieces.shape(f.buffer, ltr, "caf\xC3\xA9 au lait", glyphs, advances));
  EXPECT_FALSE(pieces.shape(f.buffer, ltr, "tab\there", glyphs, advances));
  EXPECT_EQ(glyphs, std::vector<uint16_t>{7});  // untouched on refusal
  EXPECT_EQ(advances, std::vector<int32_t>{9});
}

// A piece, its spaces included, may hold kMaxPieceTextBytes and no more, wherever it
// stands in the text.
TEST(ShapedPieces, RefusesTextsWithAPieceTooLong) {
  Fixture f;
  const PieceShaping ltr = f.how("Liberation Serif", HB_SCRIPT_LATIN);
  const std::string most(kMaxPieceTextBytes, 'x');
  const std::string beyond(kMaxPieceTextBytes + 1, 'x');
  const std::string most_less_one(kMaxPieceTextBytes - 1, 'x');
  // Trailing spaces count towards a word's piece: the limit less one plus one space just fits, and
  // a second space is too much. Leading spaces do not count towards the word after them: two
  // spaces and a word of the limit less one are accepted, though together they exceed the limit by
  // one.
  const struct {
    std::string text;
    bool put_together;
  } cases[] = {
      {most, true},
      {beyond, false},
      {"a " + most, true},
      {"a " + beyond, false},
      {most_less_one + " y", true},
      {most_less_one + "  y", false},
      {"  " + std::string(kMaxPieceTextBytes - 2, 'x'), true},
      {"  " + std::string(kMaxPieceTextBytes - 1, 'x'), true},
      {"  " + beyond, false},
  };
  for (const auto& c : cases) {
    // New for each case, so no piece remembered from an earlier one can answer.
    ShapedPieces pieces;
    std::vector<uint16_t> glyphs;
    std::vector<int32_t> advances;
    EXPECT_EQ(pieces.shape(f.buffer, ltr, c.text, glyphs, advances), c.put_together) << c.text.size();
    EXPECT_EQ(glyphs.empty(), !c.put_together);
  }
}

}  // namespace shaped_pieces_test
}  // namespace tavro::text::detail

/*
 * Builds tiny CFF fonts byte by byte to check how accented glyphs are found and subset. Small
 * helpers pack numbers and operators into glyph programs, and others pack those programs into
 * indexes, dictionaries and a whole CFF table. HarfBuzz then wraps the table as a font file, so
 * that the outlines it draws can be compared before and after subsetting. The remaining tests need
 * no font: they check the search for the accented form and the exact bytes written for an outline.
 */
#include "pdf/detail/cff_charstring.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <string>
#include <vector>

#include "pdf/detail/cff_subset.h"

namespace cff_charstring_test {

using namespace tavro::pdf::detail;

// Type 2 operands and operators, written as the format packs them.
std::string cs_num(int v) {
  std::string out;
  if (v >= -107 && v <= 107) {
    // One byte covers -107 to 107: 100 is written as 239.
    out += static_cast<char>(v + 139);
  } else if (v >= 108 && v <= 1131) {
    // Two bytes cover 108 to 1131. For 500, 500 - 108 = 392, which gives 248 and 136; a reader
    // gets back (248 - 247) * 256 + 136 + 108 = 500.
    out += static_cast<char>((v - 108) / 256 + 247);
    out += static_cast<char>((v - 108) % 256);
  } else if (v <= -108 && v >= -1131) {
    // The negative range mirrors the positive one: -500 gives 252 and 136.
    out += static_cast<char>((-v - 108) / 256 + 251);
    out += static_cast<char>((-v - 108) % 256);
  } else {
    // The marker 28 is followed by 16 bits, high byte first, so v must lie within -32768 to 32767.
    out += static_cast<char>(28);
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
  }
  return out;
}
std::string cs(std::initializer_list<int> operands, int op) {
  std::string out;
  for (const int v : operands) out += cs_num(v);
  // Two-byte operators are passed as 1200 plus their second byte: kAdd, 1210, is written as 12 and
  // 10.
  if (op >= 1200) {
    out += static_cast<char>(12);
    out += static_cast<char>(op - 1200);
  } else {
    out += static_cast<char>(op);
  }
  return out;
}
constexpr int kRmoveto = 21, kRlineto = 5, kEndchar = 14, kCallsubr = 10, kReturn = 11, kHstem = 1, kHintmask = 19;
constexpr int kAdd = 1210;

// Glyphs of the test font: .notdef, A (a box), acute (a triangle above it) and Aacute,
// which is "A" with "acute" moved by (50, 20), made with seac: 65 and 194 are their
// standard encoding codes.
const std::string kNotdef = cs({}, kEndchar);
// Operands are steps from the current point: the pen starts at (100, 0) and goes to (600, 0),
// (600, 600) and (100, 600).
const std::string kA = cs({100, 0}, kRmoveto) + cs({500, 0, 0, 600, -500, 0}, kRlineto) + cs({}, kEndchar);
// From (250, 700) the lines go to (350, 700) and then to the apex at (300, 800).
const std::string kAcute = cs({250, 700}, kRmoveto) + cs({100, 0, -50, 100}, kRlineto) + cs({}, kEndchar);
const std::string kAacute = cs({50, 20, 65, 194}, kEndchar);

TEST(CffCharstring, FindsTheAccentedForm) {
  // With so few subroutines the format adds 107 to the number in a call, so -107 calls the first
  // body, -106 the second and -105 the third.
  const std::vector<std::string> subr_bodies = {
      cs({65, 194}, kEndchar),                     // the end of an accented glyph
      cs({100, 0}, kRmoveto) + cs({}, kReturn),    // an ordinary piece
      cs({-107 + 2}, kCallsubr),                   // calls itself, without end
  };
  // These are views into subr_bodies, which must outlive them and stay unchanged.
  const std::vector<std::string_view> local(subr_bodies.begin(), subr_bodies.end());
  const CharstringSubrs subrs{{}, local};
  // An endchar with four operands, or five when a width comes first, is the accented form.
  // Operands may be left by the caller and completed in a subroutine. In the hint case, one hstem
  // pair and one implied vstem pair make two hints, so the mask after kHintmask is one byte; if it
  // were not skipped, 0xFF would be taken for the start of a number. Recursion without end and bad
  // calls must give false.
  const struct {
    const char* what;
    std::string charstring;
    bool seac;
  } cases[] = {
      {"plain glyph", kA, false},
      {"empty glyph", kNotdef, false},
      {"accented glyph", kAacute, true},
      {"accented glyph with a width", cs({320, 50, 20, 65, 194}, kEndchar), true},
      {"a width alone", cs({320}, kEndchar), false},
      {"accent in a subroutine", cs({50, 20, -107}, kCallsubr), true},
      {"after a called piece and hints",
       cs({10, 20}, kHstem) + cs({30, 40}, kHintmask) + "\xFF" + cs({-107 + 1}, kCallsubr) + kAacute, true},
      {"endless recursion", cs({-107 + 2}, kCallsubr), false},
      {"subroutine out of range", cs({50, 20, 5}, kCallsubr), false},
      {"arithmetic is not followed", cs({1, 2}, kAdd) + kAacute, false},
      {"truncated operand", std::string("\xFF\x00", 2), false},
      {"no end", cs({100, 0}, kRmoveto), false},
  };
  for (const auto& c : cases) EXPECT_EQ(charstring_uses_seac(c.charstring, subrs), c.seac) << c.what;
}

TEST(CffCharstring, OutlineCharstringBytes) {
  const std::vector<OutlineCommand> outline = {
      {OutlineCommand::Kind::Move, 0, 0, 0, 0, 1, 2},
      {OutlineCommand::Kind::Line, 0, 0, 0, 0, 1.5, 2},
      {OutlineCommand::Kind::Cubic, 2, 3, 4, 5, 6, 7},
      {OutlineCommand::Kind::Close},
  };
  // A 16.16 fixed-point number after the marker 0xFF: 0.5 becomes 32768, the bytes 00 00 80 00.
  const auto fixed = [](double v) {
    const auto u = static_cast<uint32_t>(static_cast<int32_t>(v * 65536));
    return std::string{'\xFF', static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                       static_cast<char>(u)};
  };
  // Points become steps from the previous point: the line from (1, 2) to (1.5, 2) is 0.5 and 0,
  // and the curve is 0.5 1, 2 2, 2 2. Close writes no bytes, as the format closes contours by
  // itself.
  const std::string expected = fixed(1) + fixed(2) + "\x15" + fixed(0.5) + fixed(0) + "\x05" + fixed(0.5) +
                               fixed(1) + fixed(2) + fixed(2) + fixed(2) + fixed(2) + "\x08" + "\x0E";
  EXPECT_EQ(outline_charstring(outline), expected);
  EXPECT_EQ(outline_charstring({}), "\x0E");
}

// A CFF table of name-keyed glyphs, in the layout a font compiler gives it.
std::string index_of(const std::vector<std::string>& items) {
  std::string out;
  out += static_cast<char>(items.size() >> 8);
  out += static_cast<char>(items.size() & 0xFF);
  // An empty INDEX is its two-byte count alone, without an offset size.
  if (items.empty()) return out;
  out += '\x02';  // offset size
  // Offsets start at 1 and there is one more than there are items. For "Accents", seven bytes
  // long, they are 1 and 8. Being 16 bits wide, they limit the data to less than 64 KB.
  uint16_t offset = 1;
  const auto put = [&](uint16_t v) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
  };
  put(offset);
  for (const std::string& item : items) put(offset = static_cast<uint16_t>(offset + item.size()));
  for (const std::string& item : items) out += item;
  return out;
}
std::string dict_int5(int32_t v) {
  // The five-byte form is used even for small values, so the size of the top dictionary does not
  // depend on the offsets put in it.
  return {'\x1D', static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string name_keyed_cff(const std::vector<std::string>& charstrings, const std::vector<uint16_t>& sids) {
  // The length is given because the header holds a zero byte, which would end the string early.
  const std::string header("\x01\x00\x04\x02", 4);
  const std::string names = index_of({"Accents"});
  const std::string strings = index_of({"Aacute"});
  const std::string global_subrs = index_of({});
  const std::string private_dict = std::string("\x8B\x14", 2);  // defaultWidthX 0
  // Charset format 0: a zero byte, then one string id per glyph. Glyph 0 is implied, so sids has
  // one entry fewer than charstrings.
  std::string charset(1, '\x00');
  for (const uint16_t sid : sids) {
    charset += static_cast<char>(sid >> 8);
    charset += static_cast<char>(sid & 0xFF);
  }
  const std::string charstring_index = index_of(charstrings);
  // The top dictionary has a fixed size: three offsets of five bytes each.
  const size_t top_size = index_of({std::string(5 + 1 + 5 + 1 + 5 + 5 + 1, 'x')}).size();
  // The offsets follow the order in which the parts are joined in the return statement, so the two
  // must change together. With the font used below this is 4 + 14 + 30 + 13 + 2 = 63, and the
  // charset of 7 bytes puts the CharStrings at 70.
  const size_t charset_at = header.size() + names.size() + top_size + strings.size() + global_subrs.size();
  const size_t charstrings_at = charset_at + charset.size();
  const size_t private_at = charstrings_at + charstring_index.size();
  const std::string top = dict_int5(static_cast<int32_t>(charset_at)) + "\x0F" +
                          dict_int5(static_cast<int32_t>(charstrings_at)) + "\x11" +
                          dict_int5(static_cast<int32_t>(private_dict.size())) +
                          dict_int5(static_cast<int32_t>(private_at)) + "\x12";
  return header + names + index_of({top}) + strings + global_subrs + charset + charstring_index + private_dict;
}

// An OpenType file around a CFF table, put together by the font engine.
std::string font_file_of(const std::string& cff, uint16_t glyph_count) {
  hb_face_t* builder = hb_face_builder_create();
  hb_blob_t* cff_blob = hb_blob_create(cff.data(), static_cast<unsigned>(cff.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
  // Version 0.5 of this table holds only the version and the glyph count, six bytes in all.
  const char maxp[6] = {0, 0, 0x50, 0, static_cast<char>(glyph_count >> 8), static_cast<char>(glyph_count & 0xFF)};
  hb_blob_t* maxp_blob = hb_blob_create(maxp, 6, HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
  hb_face_builder_add_table(builder, HB_TAG('C', 'F', 'F', ' '), cff_blob);
  hb_face_builder_add_table(builder, HB_TAG('m', 'a', 'x', 'p'), maxp_blob);
  hb_blob_t* file = hb_face_reference_blob(builder);
  unsigned size = 0;
  const char* data = hb_blob_get_data(file, &size);
  // The bytes are copied while the blob is still alive; data points into it and is gone after the
  // destroy call.
  std::string out(data, size);
  hb_blob_destroy(file);
  hb_blob_destroy(maxp_blob);
  hb_blob_destroy(cff_blob);
  hb_face_destroy(builder);
  return out;
}

size_t contours(const std::vector<OutlineCommand>& outline) {
  size_t n = 0;
  // Each contour starts with one Move, so counting those counts contours.
  for (const OutlineCommand& c : outline) n += c.kind == OutlineCommand::Kind::Move;
  return n;
}

// Former fault: an accented glyph of a name-keyed font lost its accent in the subset.
TEST(CffCharstring, AccentedGlyphsKeepTheirAccentInTheSubset) {
  // 34 and 125 are the standard string ids of "A" and "acute", and 391 is the first id after the
  // standard ones, here "Aacute". The engine needs these names to find the two parts of the
  // accented glyph.
  const std::string cff = name_keyed_cff({kNotdef, kA, kAcute, kAacute}, {34, 125, 391});
  const std::string file = font_file_of(cff, 4);
  const std::vector<OutlineCommand> drawn = engine_glyph_outline(file, 0, 3);
  ASSERT_EQ(contours(drawn), 2u);  // the engine draws base and accent
  double top = 0;
  for (const OutlineCommand& c : drawn) top = std::max(top, c.y);
  EXPECT_EQ(top, 820);  // the accent's apex, 800, moved up by 20

  // Returns the glyph as one plain outline with base and accent drawn in it, so that the result no
  // longer refers to other glyphs.
  const auto accented = [&](uint16_t glyph) -> std::optional<std::string> {
    return outline_charstring(engine_glyph_outline(file, 0, glyph));
  };
  // Glyph 2, the accent, is left out on purpose, so the subset cannot find it by name. Old glyph 3
  // becomes 1 and old glyph 1 becomes 2.
  const std::vector<uint16_t> glyphs = {0, 3, 1};
  const std::optional<std::string> subset = subset_cff(cff, glyphs, accented);
  ASSERT_TRUE(subset);
  // The subset draws glyph 1 (Aacute) as the original font draws it, and glyph 2 (A)
  // as before.
  const std::string subset_file = font_file_of(*subset, 3);
  const std::vector<OutlineCommand> redrawn = engine_glyph_outline(subset_file, 0, 1);
  ASSERT_EQ(redrawn.size(), drawn.size());
  for (size_t k = 0; k < drawn.size(); ++k) {
    EXPECT_EQ(redrawn[k].kind, drawn[k].kind) << k;
    EXPECT_EQ(redrawn[k].x, drawn[k].x) << k;
    EXPECT_EQ(redrawn[k].y, drawn[k].y) << k;
  }
  EXPECT_EQ(contours(engine_glyph_outline(subset_file, 0, 2)), 1u);
  // Without the function the accent is lost as it always was, and nothing else breaks.
  const std::optional<std::string> bare = subset_cff(cff, glyphs);
  ASSERT_TRUE(bare);
  EXPECT_LT(contours(engine_glyph_outline(font_file_of(*bare, 3), 0, 1)), 2u);
}

}  // namespace cff_charstring_test

#include "text/font/font_database.h"

#include <gtest/gtest.h>

#include "text/font/builtin_fonts.h"

namespace tavro::text {
namespace font_database_test {

TEST(FontDatabase, QueryTable) {
  const FontDatabase db = load_builtin_fonts();
  struct Case {
    std::vector<FamilyName> families;
    uint16_t weight;
    FontStyle style;
    std::optional<FaceId> want;
  };
  const Case cases[] = {
      {{std::string("Carlito")}, 400, FontStyle::Normal, 0},
      {{std::string("Carlito")}, 700, FontStyle::Normal, 1},
      {{std::string("Carlito")}, 400, FontStyle::Italic, 2},
      {{std::string("Carlito")}, 700, FontStyle::Italic, 3},
      {{std::string("Carlito")}, 400, FontStyle::Oblique, 2},  // oblique asks italic next
      {{std::string("Liberation Serif")}, 700, FontStyle::Italic, 15},
      // The only face of a family serves every request.
      {{std::string("Noto Sans SC")}, 700, FontStyle::Italic, 23},
      // Names match exactly, case and all; the first family that has faces answers.
      {{std::string("carlito")}, 400, FontStyle::Normal, std::nullopt},
      {{std::string("Nope"), std::string("Caladea")}, 700, FontStyle::Normal, 5},
      // Generic families stand for the names the database was made with, absent here.
      {{GenericFamily::SansSerif}, 400, FontStyle::Normal, std::nullopt},
      {{}, 400, FontStyle::Normal, std::nullopt},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(db.query(cases[i].families, cases[i].weight, kStretchNormal, cases[i].style), cases[i].want) << i;
  }
}

// CSS weight and stretch matching over faces copied under one name.
TEST(FontDatabase, CssMatching) {
  const FontDatabase builtin = load_builtin_fonts();
  const FaceRecord& regular = builtin.faces()[0];
  auto family = [&](std::vector<std::pair<uint16_t, uint16_t>> weight_stretch) {
    FontDatabase db;
    for (auto [weight, stretch] : weight_stretch) {
      FaceRecord r = regular;
      r.weight = weight;
      r.stretch = stretch;
      db.add_face_record(r, {"W"});
    }
    return db;
  };
  const FamilyName w[] = {std::string("W")};
  struct Case {
    std::vector<std::pair<uint16_t, uint16_t>> faces;
    uint16_t weight, stretch;
    FaceId want;
  };
  const Case cases[] = {
      {{{300, 5}, {500, 5}, {600, 5}}, 400, 5, 1},  // 400: up to 500 first
      {{{300, 5}, {600, 5}}, 400, 5, 0},            // then below, descending
      {{{600, 5}, {900, 5}}, 400, 5, 0},            // then above 500, ascending
      {{{300, 5}, {500, 5}, {900, 5}}, 700, 5, 2},  // above 500: heavier first
      {{{100, 5}, {300, 5}, {500, 5}}, 350, 5, 1},  // below 400: lighter first
      {{{700, 3}, {400, 7}}, 400, 5, 0},            // stretch before weight; normal asks narrower first
      {{{400, 3}, {400, 6}}, 400, 7, 1},            // wider request: wider first, then narrower
      {{{400, 5}, {400, 5}}, 400, 5, 0},            // a tie keeps the face added first
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(family(cases[i].faces).query(w, cases[i].weight, cases[i].stretch, FontStyle::Normal), cases[i].want)
        << i;
  }
}

TEST(FontDatabase, DataThatIsNoFontAddsNoFaces) {
  FontDatabase db;
  EXPECT_EQ(db.add_font_data(SharedBytes(std::string("not a font at all"))), 0u);
  EXPECT_EQ(db.add_font_data(SharedBytes()), 0u);
  EXPECT_EQ(db.add_font_file("/nonexistent/font.ttf"), 0u);
  EXPECT_TRUE(db.faces().empty());
}

TEST(FontDatabase, NextFaceFamilyNamesListsTheFacesAdded) {
  FontDatabase db = load_builtin_fonts();
  db.add_font_data(SharedBytes(builtin_font_bytes(4)));
  const auto added = next_face_family_names(db, kBuiltinFontCount);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].first, kBuiltinFontCount);
  EXPECT_EQ(added[0].second, std::vector<std::string>{"Caladea"});
}

}  // namespace font_database_test
}  // namespace tavro::text

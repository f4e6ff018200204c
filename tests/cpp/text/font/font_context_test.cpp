#include "text/font/font_context.h"

#include <gtest/gtest.h>

#include "sfnt_fixture.h"
#include "text/font/builtin_fonts.h"
#include "text/font/family_aliases.h"
#include "text/font/shaping_cache.h"

namespace tavro::text {
namespace font_context_test {

FontContext builtin() { return FontContext(load_builtin_fonts()); }

TEST(FontContext, FamilyResolutionInABuiltinContext) {
  struct Case {
    std::optional<std::string_view> family;
    bool bold, italic;
    FaceId face;  // row of the built-in table
  };
  const Case cases[] = {
      {"Calibri", false, false, 0},              // Calibri -> Carlito
      {"calibri", false, false, 0},              // not in the table: the chain starts with Carlito
      {"Calibri Light", true, false, 1},
      {"Times New Roman", true, true, 15},       // Liberation Serif Bold Italic
      {"Times New Roman", false, false, 12},
      {"Courier New", false, true, 18},          // Liberation Mono Italic
      {"Arial", true, false, 9},                 // Liberation Sans Bold
      {std::nullopt, false, false, 8},           // no family: Arial's list, Liberation Sans
      {"Georgia", false, true, 6},               // Caladea Italic
      {"Noto Sans SC", true, false, 23},         // the only face of its family
      {"Unheard Of", false, false, 0},           // the chain: Carlito
      {"", false, false, 0},
  };
  FontContext context = builtin();
  for (const Case& c : cases) {
    const auto id = context.resolve_font_family(c.family, c.bold, c.italic, false);
    ASSERT_TRUE(id) << c.family.value_or("(none)");
    const LoadedFont* f = context.find_loaded(*id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->face_id, c.face) << c.family.value_or("(none)");
    EXPECT_EQ(f->bold, c.bold);  // as requested
    EXPECT_EQ(f->italic, c.italic);
  }
  const LoadedFont* serif = context.find_loaded(*context.resolve_font_family("Times New Roman", true, true, false));
  EXPECT_EQ(serif->family, "Liberation Serif");
}

TEST(FontContext, SubstitutionLists) {
  using L = std::vector<std::string_view>;
  EXPECT_EQ(family_substitution_list("Calibri"),
            (L{"Calibri", "Carlito", "Arial", "Liberation Sans", "Helvetica", "DejaVu Sans", "Noto Sans"}));
  EXPECT_EQ(family_substitution_list("Impact"),
            (L{"Impact", "Liberation Sans", "Arial", "Carlito", "Helvetica", "DejaVu Sans", "Noto Sans"}));
  EXPECT_EQ(family_substitution_list("x"),
            (L{"Carlito", "Arial", "Liberation Sans", "Helvetica", "DejaVu Sans", "Noto Sans"}));
}

TEST(FontContext, RepeatedRequestsReuseTheLoadedFace) {
  FontContext context = builtin();
  const FontId a = *context.resolve_font_family("Calibri", false, false, false);
  EXPECT_EQ(*context.resolve_font_family("Calibri", false, false, false), a);
  // Another name for the same face loads it again, sharing its bytes.
  const FontId b = *context.resolve_font_family("Carlito", false, false, false);
  EXPECT_NE(a, b);
  EXPECT_TRUE(context.find_loaded(a)->data.shares_bytes_with(context.find_loaded(b)->data));
  EXPECT_EQ(context.loaded_fonts().size(), 2u);
}

// Past 256 cached requests, a new name that resolves to a face already loaded with the
// same requested style reuses it instead of loading it again without bound.
TEST(FontContext, AFullFaceCacheReusesLoadedFaces) {
  FontContext context = builtin();
  for (size_t i = 0; i < kFaceCacheMaxEntries; ++i) {
    ASSERT_TRUE(context.resolve_font_family("Unknown " + std::to_string(i), false, false, false));
  }
  EXPECT_EQ(context.loaded_fonts().size(), kFaceCacheMaxEntries);  // one load per name so far
  const FontId reused = *context.resolve_font_family("One more", false, false, false);
  EXPECT_EQ(context.loaded_fonts().size(), kFaceCacheMaxEntries);
  EXPECT_EQ(reused, context.loaded_fonts().front().id);
  // Another requested style is another face: it loads.
  ASSERT_TRUE(context.resolve_font_family("One more", true, false, false));
  EXPECT_EQ(context.loaded_fonts().size(), kFaceCacheMaxEntries + 1);
}

TEST(FontContext, MetricsAtSize) {
  FontContext context = builtin();
  const FontId id = *context.resolve_font_family("Calibri", false, false, false);
  const FontMetrics m = *context.font_metrics_at_size(id, 2048.0 / 100);  // 1 unit = 0.01 pt
  EXPECT_DOUBLE_EQ(m.ascent, 15.36);
  EXPECT_DOUBLE_EQ(m.descent, 5.12);
  EXPECT_DOUBLE_EQ(m.line_gap, 4.52);
  EXPECT_EQ(m.units_per_em, 2048);
  // 1.221 em from ascent, descent and gap together.
  const FontMetrics at_one = *context.font_metrics_at_size(id, 1.0);
  EXPECT_NEAR(at_one.ascent + at_one.descent + at_one.line_gap, 1.2207, 1e-4);
}

TEST(FontContext, LookupsOfIdsNeverLoaded) {
  const FontContext context = builtin();
  auto m = context.font_metrics_at_size(7, 12);
  ASSERT_FALSE(m);
  EXPECT_EQ(document::error_text(m.error()), "font not found: FontId(7) not loaded");
  auto h = context.loaded_font_handle(7);
  ASSERT_FALSE(h);
  EXPECT_EQ(h.error(), m.error());
}

// A face declaring units per em 0 fails to load; its id is used up all the same.
TEST(FontContext, ZeroUnitsPerEmFailsAndIdsStillAdvance) {
  FontContext context = builtin();
  sfnt_fixture::Fields zero;
  zero.units_per_em = 0;
  zero.family = "Zero";
  context.set_embedded_fonts({{"Zero", SharedBytes(sfnt_fixture::font(zero))}});
  auto failed = context.resolve_font_family("Zero", false, false, true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, document::TextLayoutErrorKind::FontParse);
  EXPECT_EQ(document::error_text(failed.error()), "font parsing error: font 'Zero' declares zero units per em");
  const FontId next = *context.resolve_font_family("Calibri", false, false, true);
  EXPECT_EQ(next, 1u);
  EXPECT_FALSE(context.font_ids_match_positions());  // ids 1 at position 0
  // A face HarfBuzz finds no glyphs in: the fixture has none.
  sfnt_fixture::Fields empty;
  empty.family = "Empty";
  context.set_embedded_fonts({{"Empty", SharedBytes(sfnt_fixture::font(empty))}});
  auto no_glyphs = context.resolve_font_family("Empty", false, false, false);
  ASSERT_FALSE(no_glyphs);
  EXPECT_EQ(no_glyphs.error().message, "failed to read font face: HarfBuzz found no glyphs");
  EXPECT_EQ(*context.resolve_font_family("Calibri", false, false, false), 1u);  // ids restart after a rebuild
}

TEST(FontContext, EmbeddedFonts) {
  FontContext context = builtin();
  // Carlito's file under the document's own name: found by that name in any case.
  // A bold face of Caladea declaring "Caladea": it wins over the built-in Caladea faces
  // even for a regular request, as the only embedded face of the family.
  context.set_embedded_fonts({{"House Font", SharedBytes(builtin_font_bytes(0))},
                              {"Caladea", SharedBytes(builtin_font_bytes(5))}});
  ASSERT_EQ(context.database().faces().size(), kBuiltinFontCount + 2);
  for (const char* name : {"House Font", "house font", "HOUSE FONT"}) {
    EXPECT_EQ(context.find_loaded(*context.resolve_font_family(name, false, false, false))->face_id, 24u) << name;
  }
  EXPECT_EQ(context.find_loaded(*context.resolve_font_family("Caladea", false, false, false))->face_id, 25u);
  // The embedded file declares "Carlito" itself: under that name too it wins over the built-in face.
  EXPECT_EQ(context.find_loaded(*context.resolve_font_family("Carlito", false, false, false))->face_id, 24u);
  EXPECT_EQ(context.find_loaded(*context.resolve_font_family("Liberation Sans", false, false, false))->face_id, 8u);
  // The same fonts again change nothing; others rebuild from the base.
  const size_t loaded = context.loaded_fonts().size();
  context.set_embedded_fonts({{"House Font", SharedBytes(builtin_font_bytes(0))},
                              {"Caladea", SharedBytes(builtin_font_bytes(5))}});
  EXPECT_EQ(context.loaded_fonts().size(), loaded);
  context.set_embedded_fonts({});
  EXPECT_EQ(context.database().faces().size(), kBuiltinFontCount);
  EXPECT_TRUE(context.loaded_fonts().empty());
}

TEST(FontContext, UsageLog) {
  FontContext context = builtin();
  EXPECT_EQ(context.take_font_usage_log(), std::nullopt);  // not recording
  context.begin_font_usage_log();
  const FontId a = *context.resolve_font_family("Calibri", false, false, true);
  const FontId b = *context.resolve_font_family("Arial", false, false, true);
  context.record_font_id(a);
  EXPECT_EQ(context.take_font_usage_log(), (std::vector<FontId>{a, b, a}));
  EXPECT_EQ(context.used_font_ids(), (std::vector<FontId>{a, b}));
  EXPECT_TRUE(context.font_ids_match_positions());
  // The 4097th record overflows the log.
  context.begin_font_usage_log();
  for (size_t i = 0; i < kUsageLogMaxEntries; ++i) context.record_font_id(a);
  context.record_font_id(b);
  EXPECT_EQ(context.take_font_usage_log(), std::nullopt);
  context.begin_font_usage_log();
  for (size_t i = 0; i < kUsageLogMaxEntries; ++i) context.record_font_id(a);
  EXPECT_EQ(context.take_font_usage_log()->size(), kUsageLogMaxEntries);
}

TEST(FontContext, SortByRankKeepsTheFaceCacheRight) {
  FontContext context = builtin();
  const FontId a = *context.resolve_font_family("Calibri", false, false, false);
  const FontId b = *context.resolve_font_family("Arial", false, false, false);
  const FontId c = *context.resolve_font_family("Georgia", false, false, false);
  context.sort_loaded_fonts_by_rank({{c, 0}, {a, 1}});
  std::vector<FontId> order;
  for (const LoadedFont& f : context.loaded_fonts()) order.push_back(f.id);
  EXPECT_EQ(order, (std::vector<FontId>{c, a, b}));  // unranked last
  EXPECT_EQ(*context.resolve_font_family("Arial", false, false, false), b);
  EXPECT_EQ(context.collect_loaded_font_handles()[0].family, "Caladea");
}

// After a layout only the faces it used stay loaded, in the order of first use, with
// their ids, face-cache entries and shaped texts; the others are unloaded.
TEST(FontContext, RetainUsedFontsUnloadsTheRest) {
  FontContext context = builtin();
  const FontId a = *context.resolve_font_family("Calibri", false, false, false);
  const FontId b = *context.resolve_font_family("Arial", false, false, false);
  const FontId c = *context.resolve_font_family("Georgia", false, false, false);
  for (const FontId id : {a, b, c}) ASSERT_TRUE(shape_text_run(context, id, "text", 11));
  context.clear_used_font_ids();
  context.record_font_id(c);
  context.record_font_id(a);
  context.retain_used_fonts();
  std::vector<FontId> order;
  for (const LoadedFont& f : context.loaded_fonts()) order.push_back(f.id);
  EXPECT_EQ(order, (std::vector<FontId>{c, a}));
  EXPECT_EQ(context.shaping_cache().entry_count(), 2u);
  // The kept faces still answer from the face cache; the unloaded one loads anew.
  EXPECT_EQ(*context.resolve_font_family("Georgia", false, false, false), c);
  EXPECT_EQ(*context.resolve_font_family("Calibri", false, false, false), a);
  EXPECT_EQ(context.loaded_fonts().size(), 2u);
  const FontId again = *context.resolve_font_family("Arial", false, false, false);
  EXPECT_GT(again, c);
  EXPECT_FALSE(context.font_metrics_at_size(b, 11));
  EXPECT_FALSE(shape_text_run(context, b, "text", 11));
}

}  // namespace font_context_test
}  // namespace tavro::text

// Tests of src/text/detail/run_style.cpp.
#include "text/detail/run_style.h"

#include <gtest/gtest.h>

namespace tavro::text::detail {
namespace run_style_test {

// Every field set away from its default: a field that the copy forgot shows as a
// difference once the arrays are put back.
TEST(CopyRunStyle, KeepsEveryFieldButTheArrays) {
  ShapedRun run;
  run.text = "word ";
  run.glyph_ids = {1, 2, 3, 4, 5};
  run.advances = {1, 2, 3, 4, 5};
  run.width = 15;
  run.font_size = 11;
  run.ascent = 9;
  run.descent = 3;
  run.line_gap = 1;
  run.char_range = std::make_pair(4u, 9u);
  run.font_id = 7;
  run.bold = true;
  run.italic = true;
  run.kerning = true;
  run.embedding_direction = BaseDirection::RightToLeft;
  run.color = Color{0.5, 0.25, 0.125, 0.75};
  run.baseline_shift = 2;
  run.highlight = Color{1, 1, 0, 1};
  run.underline = UnderlineKind::Double;
  run.strike = true;
  run.double_strike = true;
  run.direction_mark = DirectionMark::LeftToRight;
  run.link_target = "https://example.org/";
  run.note_reference = NoteReference{3, 1};
  run.dynamic_number = KeyedPage{12};
  run.source = 5;
  run.source_start = 10;
  run.source_end = 20;

  ShapedRun copy = copy_run_style(run);
  EXPECT_TRUE(copy.text.empty());
  EXPECT_TRUE(copy.glyph_ids.empty());
  EXPECT_TRUE(copy.advances.empty());
  copy.text = run.text;
  copy.glyph_ids = run.glyph_ids;
  copy.advances = run.advances;
  EXPECT_EQ(copy, run);

  // Assigned onto a run of other style and arrays: the arrays stay, and every other
  // field, an empty optional included, comes from the source.
  ShapedRun plain;
  plain.text = "xy";
  plain.glyph_ids = {7, 8};
  plain.advances = {1.5, 2.5};
  ShapedRun target = run;
  assign_run_style(plain, target);
  EXPECT_EQ(target.text, run.text);
  EXPECT_EQ(target.glyph_ids, run.glyph_ids);
  EXPECT_EQ(target.advances, run.advances);
  target.text = plain.text;
  target.glyph_ids = plain.glyph_ids;
  target.advances = plain.advances;
  EXPECT_EQ(target, plain);
}

}  // namespace run_style_test
}  // namespace tavro::text::detail

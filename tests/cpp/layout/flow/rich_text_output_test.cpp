#include "layout/flow/rich_text_output.h"

#include <gtest/gtest.h>

namespace rich_text_output_test {

using namespace tavro::layout;
using namespace tavro::text;

// A run of `text` with one 10 pt glyph per character.
LineItem run_of(const std::string& text) {
  ShapedRun run;
  run.text = text;
  run.glyph_ids.assign(text.size(), 1);
  run.advances.assign(text.size(), 10);
  run.width = 10.0 * static_cast<double>(text.size());
  run.font_size = 12;
  run.ascent = 9;
  run.descent = 3;
  return line_item::Text{run};
}

LayoutLine line_of(std::vector<LineItem> items, double available, bool final_line = true) {
  LayoutLine line;
  line.items = std::move(items);
  line.available_width = available;
  line.ascent = 9;
  line.height = 14;
  line.x = 5;
  line.final_line = final_line;
  return line;
}

TEST(RichTextOutput, AlignmentPlacesTheLine) {
  struct Case {
    std::optional<ParagraphAlignment> alignment;
    double x;
  };
  // A line 100 pt wide holding 40 pt, drawn at x 72 with a 5 pt offset.
  const Case cases[] = {{std::nullopt, 77}, {ParagraphAlignment::Left, 77}, {ParagraphAlignment::Center, 107},
                        {ParagraphAlignment::Right, 137}, {ParagraphAlignment::Both, 77}};
  for (const Case& c : cases) {
    LaidOutParagraph p;
    p.alignment = c.alignment;
    p.extra_height = 2;
    std::vector<LayoutLine> lines = {line_of({run_of("abcd")}, 100)};
    std::vector<PageItem> items;
    emit_rich_text_lines(lines, p, ImageTable{}, 72, 100, 0, items);
    ASSERT_EQ(items.size(), 1u);
    const auto& text = std::get<PlainText>(items[0]);
    EXPECT_DOUBLE_EQ(text.x, c.x);
    EXPECT_DOUBLE_EQ(text.baseline, 100 + 2 + 9);
  }
}

TEST(RichTextOutput, JustificationWidensSpaces) {
  LaidOutParagraph p;
  p.alignment = ParagraphAlignment::Both;
  // "a b c d" is 70 pt on a 82 pt line: 12 pt shared by three spaces.
  std::vector<LayoutLine> lines = {line_of({run_of("a b c d")}, 82, false), line_of({run_of("a b")}, 82, true)};
  std::vector<PageItem> items;
  emit_rich_text_lines(lines, p, ImageTable{}, 0, 0, 0, items);
  ASSERT_EQ(items.size(), 2u);
  const auto& first = std::get<PlainText>(items[0]);
  EXPECT_EQ(first.advances, (std::vector<double>{10, 14, 10, 14, 10, 14, 10}));
  const auto& last = std::get<PlainText>(items[1]);  // the last line is not justified
  EXPECT_EQ(last.advances, (std::vector<double>{10, 10, 10}));
  EXPECT_DOUBLE_EQ(last.baseline, 14 + 9);
}

TEST(RichTextOutput, DecorationsAndImages) {
  LaidOutParagraph p;
  LineItem underlined = run_of("ab");
  auto& run = std::get<line_item::Text>(underlined).run;
  run.underline = UnderlineKind::Thick;
  run.baseline_shift = 3;
  run.highlight = Color{1, 1, 0, 1};
  run.link_target = "https://example.org";
  std::vector<LayoutLine> lines = {line_of({underlined, line_item::InlineImage{50, 20, 77}}, 200)};
  std::vector<PageItem> items;
  ImageTable images;
  images.images_by_key[77] = {tavro::SharedBytes(std::string("png")), "image/png"};
  emit_rich_text_lines(lines, p, images, 72, 100, 0, items);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(std::get<FilledRect>(items[0]).rect, (Rect{77, 100, 20, 14}));
  EXPECT_DOUBLE_EQ(std::get<PlainText>(items[1]).baseline, 100 + 9 - 3);
  const auto& underline = std::get<Line>(items[2]);
  EXPECT_DOUBLE_EQ(underline.width, 1);  // size 12 / 12
  EXPECT_DOUBLE_EQ(underline.from.y, 106 + 3 * 0.3);
  EXPECT_EQ(std::get<Link>(items[3]).rect, (Rect{77, 100, 20, 14}));
  const auto& image = std::get<Image>(items[4]);
  EXPECT_EQ(image.rect, (Rect{97, 100, 50, 20}));
  EXPECT_EQ(image.format_hint, "image/png");
  EXPECT_EQ(image.data.size(), 3u);
}

// A multilingual run widens the last glyph of each cluster that holds spaces, and
// draws one strike-through or the other, never both.
TEST(RichTextOutput, GlyphRunsUnderJustification) {
  GlyphRun glyphs;
  glyphs.run.text = "a b";
  glyphs.run.glyph_ids = {1, 2, 3};
  glyphs.run.advances = {10, 10, 10};
  glyphs.run.width = 30;
  glyphs.run.font_size = 12;
  glyphs.run.strike = true;
  glyphs.run.double_strike = true;
  glyphs.x_advances = {10, 10, 10};
  glyphs.y_advances = glyphs.x_offsets = glyphs.y_offsets = {0, 0, 0};
  glyphs.clusters = {{0, 1, 0, 1}, {1, 2, 1, 2}, {2, 3, 2, 3}};
  glyphs.bidi_level = 1;
  LaidOutParagraph p;
  p.alignment = ParagraphAlignment::Both;
  std::vector<LayoutLine> lines = {line_of({line_item::Shaped{glyphs}}, 40, false)};
  std::vector<PageItem> items;
  emit_rich_text_lines(lines, p, ImageTable{}, 0, 0, 0, items);
  ASSERT_EQ(items.size(), 3u);  // the text and the two lines of the double strike
  const auto& rich = std::get<RichText>(items[0]);
  EXPECT_EQ(rich.x_advances, (std::vector<double>{10, 20, 10}));
  EXPECT_EQ(rich.bidi_level, 1);
  EXPECT_EQ(rich.clusters.size(), 3u);
}

TEST(RichTextOutput, ChangeBarSides) {
  PageGeometry g;
  std::vector<PageItem> items;
  draw_change_bar(g, 3, items, 100, 20);
  draw_change_bar(g, 4, items, 100, 20);
  draw_change_bar(g, 4, items, 100, 0);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_DOUBLE_EQ(std::get<Line>(items[0]).from.x, 576);
  EXPECT_DOUBLE_EQ(std::get<Line>(items[1]).from.x, 36);
}

}  // namespace rich_text_output_test

// Which floats a paragraph's lines may meet: those of its page, its own, and those of
// the items expected below it on the page; and when nothing is broken again.
#include "layout/float/float_wrap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "layout/paragraph/line_building.h"
#include "text/font/builtin_fonts.h"
#include "text/font/shaping_cache.h"

namespace float_wrap_test {

using namespace tavro;
using namespace tavro::layout;
using oxml::WrapType;

// A paragraph of `lines` 12-point lines, holding the given objects.
LaidOutParagraph wrap_test_paragraph(std::size_t lines, std::vector<AnchorRecord> anchored = {}) {
  LaidOutParagraph p;
  p.lines.resize(lines);
  for (text::LayoutLine& line : p.lines) line.height = 12;
  p.anchored = std::move(anchored);
  return p;
}

AnchorRecord wrap_test_anchor(oxml::ST_RelFromV from, double y, WrapType wrap = WrapType::Square) {
  AnchorRecord r;
  r.relative_v = from;
  r.offset_y = y;
  r.width = 10;
  r.height = 10;
  r.wrap = wrap;
  return r;
}

FlowItem wrap_test_item(LaidOutParagraph p) {
  return FlowParagraph{std::make_shared<const LaidOutParagraph>(std::move(p)), false, 0, 0};
}

TEST(CollectWrapExclusions, PageOwnAndFollowingFloats) {
  using oxml::ST_RelFromV;
  const PageGeometry geometry;  // body 648 high from 72
  LaidOutParagraph own = wrap_test_paragraph(2, {wrap_test_anchor(ST_RelFromV::Paragraph, 5),
                                                 wrap_test_anchor(ST_RelFromV::Page, 0, WrapType::None)});
  LaidOutParagraph below = wrap_test_paragraph(3, {wrap_test_anchor(ST_RelFromV::Paragraph, 0),
                                                   wrap_test_anchor(ST_RelFromV::Margin, 7)});
  LaidOutParagraph next_page = wrap_test_paragraph(1, {wrap_test_anchor(ST_RelFromV::Page, 300)});
  next_page.page_break_before = true;
  std::vector<FlowItem> items{wrap_test_item(wrap_test_paragraph(1)), wrap_test_item(own), wrap_test_item(below),
                              wrap_test_item(next_page)};
  // The earlier pass put the paragraph-relative object below on page 3 at y 500.
  AnchorMap earlier;
  earlier[AnchorKey{2, 0}] = {3, FloatRect{1, 500, 2, 3, 0, 0, 0, 0, WrapType::Square}};
  const FloatRect on_page{0, 40, 5, 5, 0, 0, 0, 0, WrapType::TopAndBottom};
  const FloatRect unwrapped{0, 60, 5, 5, 0, 0, 0, 0, WrapType::None};
  const std::vector<FloatRect> page_floats{on_page, unwrapped};
  const text::FontContext fonts(text::load_builtin_fonts());
  struct Case {
    std::string name;
    std::uint64_t page;
    std::vector<double> ys;  // of the exclusions, in order
  };
  const Case cases[] = {
      // page float; own at 72 + 100 + 6 + 5; the margin-relative one below; the map's
      // entry only on its page; nothing past the page break.
      {"on another page than the map's", 2, {40, 183, 79}},
      {"on the map's page", 3, {40, 183, 500, 79}},
  };
  for (const Case& c : cases) {
    const FloatWrapContext context{geometry, items, 1, 100, 6, c.page, page_floats, &earlier, fonts};
    std::vector<double> ys;
    for (const FloatRect& f : collect_wrap_exclusions(*std::get<FlowParagraph>(items[1]).paragraph, context)) {
      ys.push_back(f.y);
    }
    EXPECT_EQ(ys, c.ys) << c.name;
  }
}

TEST(WrapParagraphAroundFloats, NothingToBreakOrNothingMet) {
  const PageGeometry geometry;
  const text::FontContext fonts(text::load_builtin_fonts());
  const FloatRect beside{72, 72, 100, 24, 0, 0, 0, 0, WrapType::Square};
  const FloatRect far_below{72, 600, 100, 24, 0, 0, 0, 0, WrapType::Square};
  const std::vector<FlowItem> items{wrap_test_item(wrap_test_paragraph(2))};
  const LaidOutParagraph without_settings = wrap_test_paragraph(2);
  const std::vector<FloatRect> near{beside};
  const FloatWrapContext met{geometry, items, 0, 0, 0, 1, near, nullptr, fonts};
  EXPECT_FALSE(wrap_paragraph_around_floats(without_settings, met));  // its items were dropped
  LaidOutParagraph with_settings = without_settings;
  with_settings.line_settings->items.push_back(text::rich_item::Text{});
  const std::vector<FloatRect> far{far_below};
  const FloatWrapContext missed{geometry, items, 0, 0, 0, 1, far, nullptr, fonts};
  EXPECT_FALSE(wrap_paragraph_around_floats(with_settings, missed));
}

}  // namespace float_wrap_test

namespace float_wrap_test {

// The items of each piece between page and column breaks, with a later piece's first
// line indented like the paragraph's other lines.
TEST(PieceLineInput, ItemsBetweenBreaks) {
  const auto word = [](const char* t) {
    text::ShapedRun run;
    run.text = t;
    return text::RichTextItem(text::rich_item::Text{run});
  };
  ParagraphLineInput whole;
  whole.items = {word("a"), text::rich_item::LineBreak{}, word("b"), text::rich_item::PageBreak{},
                 word("c"), text::rich_item::ColumnBreak{}, text::rich_item::PageBreak{}, word("d")};
  whole.settings.lines.first_line_indent = 20;
  whole.settings.lines.hanging_indent = 10;
  whole.settings.lines.line_left_insets = {5};
  whole.bidi_lines = true;
  struct Case {
    std::size_t piece;
    std::vector<std::string> texts;  // "|" for the line break
  };
  const std::vector<Case> cases = {
      {0, {"a", "|", "b"}}, {1, {"c"}}, {2, {}}, {3, {"d"}}, {4, {}},
  };
  for (const Case& c : cases) {
    const ParagraphLineInput piece = piece_line_input(whole, c.piece);
    std::vector<std::string> texts;
    for (const text::RichTextItem& item : piece.items) {
      if (const auto* t = std::get_if<text::rich_item::Text>(&item)) texts.push_back(t->run.text);
      if (std::holds_alternative<text::rich_item::LineBreak>(item)) texts.push_back("|");
    }
    EXPECT_EQ(texts, c.texts) << c.piece;
    EXPECT_DOUBLE_EQ(piece.settings.lines.first_line_indent, c.piece == 0 ? 20 : 0) << c.piece;
    EXPECT_DOUBLE_EQ(piece.settings.lines.hanging_indent, c.piece == 0 ? 10 : 0) << c.piece;
    EXPECT_TRUE(piece.settings.lines.line_left_insets.empty());
    EXPECT_TRUE(piece.bidi_lines);
  }
}

}  // namespace float_wrap_test

namespace float_wrap_test {

// A paragraph of Carlito words, as the line breaker gets it.
ParagraphLineInput words_input(text::FontContext& fonts, const PageGeometry& geometry) {
  std::string words;
  for (int i = 0; i < 120; ++i) words += "word" + std::to_string(i) + " ";
  const text::FontId id = *fonts.resolve_font_family("Carlito", false, false, false);
  auto shaped = text::shape_text_run(fonts, id, words, 10);
  text::ShapedRun run;
  run.text = words;
  run.glyph_ids = shaped->glyph_ids;
  run.advances = shaped->advances;
  run.width = shaped->width;
  run.font_size = 10;
  run.font_id = id;
  run.ascent = 8;
  run.descent = 2;
  ParagraphLineInput input;
  input.items.push_back(text::rich_item::Text{run});
  input.settings.lines.width = geometry.text_width();
  input.settings.lines.wrap = true;
  return input;
}

// The continued lines of a paragraph, its first two on an earlier page, broken again
// around a float at the top of the new page: the placed lines come out as they were
// (their insets kept) and the next ones are narrowed; nothing when the float meets
// none of them, or when the placed lines cannot come out as they were.
TEST(WrapContinuedLines, KeepsThePlacedLinesAndNarrowsTheRest) {
  const PageGeometry geometry;
  text::FontContext fonts(text::load_builtin_fonts());
  ParagraphLineInput input = words_input(fonts, geometry);
  input.settings.lines.line_left_insets = {30, 30};  // as the first page broke them
  const std::vector<text::LayoutLine> lines = *break_paragraph_lines(input, fonts);
  ASSERT_GE(lines.size(), 5u);
  const std::vector<FlowItem> items{wrap_test_item(wrap_test_paragraph(1))};
  const FloatRect beside{geometry.left, geometry.top, 100, 20, 0, 0, 0, 0, WrapType::Square};
  const FloatRect far_below{geometry.left, geometry.top + 600, 100, 20, 0, 0, 0, 0, WrapType::Square};
  std::vector<text::LayoutLine> altered = lines;
  altered[1].width += 5;

  const std::vector<FloatRect> near{beside};
  const FloatWrapContext met{geometry, items, 0, 0, 0, 2, near, nullptr, fonts};
  const auto continued = wrap_continued_lines(input, lines, 2, 0, 0, met);
  ASSERT_TRUE(continued);
  ASSERT_GT(continued->lines.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_NEAR(continued->lines[k].x, 30, 0.01) << k;
    EXPECT_NEAR(continued->lines[k].width, lines[k].width, 0.01) << k;
  }
  const std::vector<double>& left = continued->input.settings.lines.line_left_insets;
  ASSERT_GE(left.size(), 3u);
  EXPECT_EQ(std::vector<double>(left.begin(), left.begin() + 2), (std::vector<double>{30, 30}));
  EXPECT_NEAR(left[2], 100, 0.01);  // the first continued line, beside the float
  EXPECT_NEAR(continued->lines[2].x, 100, 0.01);
  EXPECT_DOUBLE_EQ(continued->push_down, 0);

  const std::vector<FloatRect> far{far_below};
  const FloatWrapContext missed{geometry, items, 0, 0, 0, 2, far, nullptr, fonts};
  EXPECT_FALSE(wrap_continued_lines(input, lines, 2, 0, 0, missed));
  EXPECT_FALSE(wrap_continued_lines(input, altered, 2, 0, 0, met));
  EXPECT_FALSE(wrap_continued_lines(input, lines, 0, 0, 0, met));  // nothing was placed
}

}  // namespace float_wrap_test

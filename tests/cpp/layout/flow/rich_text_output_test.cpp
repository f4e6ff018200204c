#include "layout/flow/rich_text_output.h"

#include <gtest/gtest.h>

namespace rich_text_output_test {

using namespace tavro::layout;
using namespace tavro::text;
using tavro::Box;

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

// A run of `text` from source `source`, characters [start, start + size).
LineItem sourced(const std::string& text, std::uint32_t source, std::uint32_t start) {
  LineItem item = run_of(text);
  auto& run = std::get<line_item::Text>(item).run;
  run.source = source;
  run.source_start = start;
  run.source_end = start + static_cast<std::uint32_t>(text.size());
  return item;
}

// The texts of the text items, groups opened, in list order.
std::vector<std::string> texts_of(const std::vector<PageItem>& items) {
  std::vector<std::string> out;
  for (const PageItem& item : items) {
    const PageItem* current = &item;
    if (const auto* g = std::get_if<Group>(current); g && g->children.size() == 1) current = &g->children[0];
    if (const auto* t = std::get_if<PlainText>(current)) out.push_back(t->text);
    if (const auto* r = std::get_if<RichText>(current)) out.push_back(r->text);
  }
  return out;
}

TEST(RichTextOutput, TextItemsReadInSourceOrder) {
  struct Case {
    const char* name;
    std::vector<LineItem> line;       // in visual order
    std::vector<std::string> texts;   // the items' order afterwards
  };
  LineItem mark = run_of("1");
  std::get<line_item::Text>(mark).run.note_reference = NoteReference{1, 0};
  const Case cases[] = {
      {"pieces of a run in order are joined", {sourced("ab ", 1, 0), sourced("cd", 1, 3)}, {"ab cd"}},
      // Drawn right to left: the pieces are not joined (the pen went backwards) and
      // come back in source order.
      {"drawn in reverse", {sourced("ef", 1, 6), sourced("cd ", 1, 3), sourced("ab ", 1, 0)},
       {"ab ", "cd ", "ef"}},
      {"items without a source follow the group before them",
       {sourced("cd", 2, 3), mark, sourced("ab ", 2, 0)}, {"ab ", "cd", "1"}},
      {"items without a source before any group stay first",
       {run_of("*"), sourced("cd", 1, 3), sourced("ab ", 1, 0)}, {"*", "ab ", "cd"}},
      {"lower source ids first", {sourced("x", 7, 0), sourced("y", 3, 0)}, {"y", "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LaidOutParagraph p;
    std::vector<LayoutLine> lines = {line_of(c.line, 500)};
    std::vector<PageItem> items;
    emit_rich_text_lines(lines, p, ImageTable{}, 0, 0, 0, items);
    EXPECT_EQ(texts_of(items), c.texts);
  }
}

// When an item lacks a source and the paragraph kept the items it was broken from,
// each text item is matched to its paragraph item; one that matches nothing leaves
// the order to source grouping.
TEST(RichTextOutput, MatchingFollowsTheParagraphItems) {
  auto paragraph_item = [](const LineItem& item) -> RichTextItem {
    return rich_item::Text{std::get<line_item::Text>(item).run};
  };
  LineItem note = run_of("2");
  std::get<line_item::Text>(note).run.note_reference = NoteReference{2, 0};
  LineItem word = sourced("word", 4, 0);
  LaidOutParagraph p;
  p.line_settings->items = {paragraph_item(note), paragraph_item(word)};
  std::vector<PageItem> items;
  // Visually the word first; the paragraph holds the note mark first.
  std::vector<LayoutLine> lines = {line_of({word, note}, 500)};
  emit_rich_text_lines(lines, p, ImageTable{}, 0, 0, 0, items);
  EXPECT_EQ(texts_of(items), (std::vector<std::string>{"2", "word"}));
  // A mark the paragraph does not hold: grouping keeps it with the word before it.
  LineItem stray = run_of("9");
  std::get<line_item::Text>(stray).run.note_reference = NoteReference{9, 0};
  items.clear();
  lines = {line_of({word, stray, note}, 500)};
  emit_rich_text_lines(lines, p, ImageTable{}, 0, 0, 0, items);
  EXPECT_EQ(texts_of(items), (std::vector<std::string>{"word", "9", "2"}));
}

// A tab's leader has no source: it takes the paragraph's tab that lies between the
// items on either side of it, so a line drawn right to left reads "a", the leader,
// "b"; source grouping would have kept the leader with the "b" drawn before it.
TEST(RichTextOutput, TabLeadersTakeTheTabBetweenTheirNeighbours) {
  LineItem a = sourced("a", 1, 0);
  LineItem b = sourced("b", 1, 2);
  ShapedRun dots = std::get<line_item::Text>(run_of("...")).run;
  LineItem tab = line_item::Tab{40, dots};
  LaidOutParagraph p;
  p.line_settings->items = {rich_item::Text{std::get<line_item::Text>(a).run}, rich_item::Tab{},
                            rich_item::Text{std::get<line_item::Text>(b).run}};
  std::vector<LayoutLine> lines = {line_of({b, tab, a}, 500)};
  std::vector<PageItem> items;
  emit_rich_text_lines(lines, p, RichTextContext{std::nullopt, 2}, ImageTable{}, 0, 0, 0, items);
  EXPECT_EQ(texts_of(items), (std::vector<std::string>{"a", "...", "b"}));
  // Without a tab in the paragraph to take, matching gives way to grouping.
  p.line_settings->items.erase(p.line_settings->items.begin() + 1);
  items.clear();
  emit_rich_text_lines(lines, p, RichTextContext{std::nullopt, 2}, ImageTable{}, 0, 0, 0, items);
  EXPECT_EQ(texts_of(items), (std::vector<std::string>{"a", "b", "..."}));
}

// A leader with a text item on one side only reads in the paragraph's direction: the
// tab before "a" in a left-to-right paragraph, the one after it in a right-to-left one,
// also when the caller passes no context.
TEST(RichTextOutput, ALoneLeaderReadsInTheParagraphsDirection) {
  LineItem a = sourced("a", 1, 0);
  ShapedRun dots = std::get<line_item::Text>(run_of("...")).run;
  LineItem tab = line_item::Tab{40, dots};
  const struct {
    BaseDirection direction;
    std::vector<std::string> texts;
  } cases[] = {
      {BaseDirection::LeftToRight, {"...", "a"}},
      {BaseDirection::RightToLeft, {"a", "..."}},
  };
  for (const auto& c : cases) {
    LaidOutParagraph p;
    p.line_settings->direction = c.direction;
    p.line_settings->items = {rich_item::Tab{}, rich_item::Text{std::get<line_item::Text>(a).run}, rich_item::Tab{}};
    std::vector<LayoutLine> lines = {line_of({tab, a}, 500)};
    std::vector<PageItem> items;
    emit_rich_text_lines(lines, p, ImageTable{}, 0, 0, 0, items);
    EXPECT_EQ(texts_of(items), c.texts) << (c.direction == BaseDirection::RightToLeft ? "right to left" : "left to right");
  }
}

TEST(RichTextOutput, StructureGroups) {
  LaidOutParagraph p;
  p.structure_node = 5;
  LineItem highlighted = sourced("ab", 1, 0);
  std::get<line_item::Text>(highlighted).run.highlight = Color{1, 1, 0, 1};
  std::get<line_item::Text>(highlighted).run.link_target = "https://example.org";
  LineItem figure = line_item::Described{Box<LineItem>(line_item::InlineImage{20, 10, 3}), "logo", 8};
  LineItem linked_figure = line_item::Link{"https://example.org/f", 0, Box<LineItem>(line_item::Described{
                                                                           Box<LineItem>(line_item::InlineImage{
                                                                               30, 10, 3}),
                                                                           "chart", 9})};
  LineItem empty_described = line_item::Described{Box<LineItem>(run_of("x")), "text is not drawn", 10};
  std::vector<LayoutLine> lines = {line_of({highlighted, figure, linked_figure, empty_described, run_of("cd")}, 500)};
  std::vector<PageItem> items;
  emit_rich_text_lines(lines, p, ImageTable{}, 0, 0, 0, items);
  // highlight, text, link, figure, figure, link, text
  ASSERT_EQ(items.size(), 7u);
  auto element = [&](std::size_t i) { return std::get<Group>(items[i]).structure_element; };
  EXPECT_EQ(element(0), 0u);  // the highlight is an artifact
  EXPECT_EQ(element(1), 5u);
  EXPECT_TRUE(std::holds_alternative<Link>(items[2]));
  EXPECT_EQ(element(3), 8u);
  EXPECT_EQ(std::get<Image>(std::get<Group>(items[3]).children.at(0)).rect, (Rect{25, 0, 20, 10}));
  EXPECT_EQ(element(4), 9u);
  EXPECT_EQ(std::get<Link>(items[5]).rect.x, 45);
  // The described text drew nothing but its width counts: "cd" starts after it.
  EXPECT_EQ(element(6), 5u);
  EXPECT_DOUBLE_EQ(std::get<PlainText>(std::get<Group>(items[6]).children.at(0)).x, 5 + 20 + 20 + 30 + 10);

  // A list item's label is the item's content; the text after it the paragraph's.
  items.clear();
  p.list_item_node = 4;
  LineItem label = line_item::ListLabel{std::get<line_item::Text>(run_of("1.")).run};
  lines = {line_of({label, sourced("item", 1, 0)}, 500)};
  emit_rich_text_lines(lines, p, ImageTable{}, 0, 0, 0, items);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(element(0), 4u);
  EXPECT_EQ(element(1), 5u);
  EXPECT_EQ(texts_of(items), (std::vector<std::string>{"1.", "item"}));

  // A record's element and source take the paragraph's place.
  items.clear();
  RichTextContext context;
  context.record = RichTextRecord{42, 6};
  lines = {line_of({sourced("ab", 1, 0)}, 500)};
  emit_rich_text_lines(lines, p, context, ImageTable{}, 0, 0, 0, items);
  ASSERT_EQ(items.size(), 1u);
  const auto& group = std::get<Group>(items[0]);
  EXPECT_EQ(group.structure_element, 6u);
  EXPECT_EQ(std::get<PlainText>(group.children.at(0)).source, 42u);
}

}  // namespace rich_text_output_test

#include "layout/paragraph/layout_paragraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/paragraph/line_building.h"
#include "oxml/field/field.h"
#include "oxml/field/field_instruction.h"
#include "paragraph_fixtures.h"

namespace tavro::layout {
namespace layout_paragraph_test {

using namespace paragraph_fixtures;

struct Laid {
  LaidOutParagraph paragraph;
  std::uint8_t direction = 0;
};

class LayoutParagraphTest : public ::testing::Test {
 protected:
  Laid lay(const oxml::CT_P& p, double width = 468.0, std::uint32_t source_id = 1,
           const oxml::CT_PPr* base = nullptr) {
    Laid laid;
    auto result = layout_paragraph(p, input, objects, fonts, registry, diagnostics, width, source_id, base,
                                   &laid.direction);
    EXPECT_TRUE(result) << (result ? "" : result.error().message);
    if (result) laid.paragraph = std::move(*result);
    return laid;
  }

  text::FontContext fonts{text::load_builtin_fonts()};
  LayoutInput input = input_with_defaults();
  ObjectLookup objects;
  ParagraphLayoutRegistry registry;
  std::vector<std::string> diagnostics;
};

// Plain text breaks into the lines the widths give; every line has Carlito's natural
// height at 11 points.
TEST_F(LayoutParagraphTest, PlainTextLinesAndHeights) {
  const std::string word = "word ";
  std::string text;
  for (int i = 0; i < 40; ++i) text += word;
  const Laid laid = lay(paragraph_of({text_run(text)}), 200.0);
  const double word_width = text_width(fonts, "Carlito", "word ", 11);
  const int per_line = static_cast<int>((200.0 + 0.01) / word_width);
  const int expected_lines = (40 + per_line - 1) / per_line;
  ASSERT_EQ(static_cast<int>(laid.paragraph.lines.size()), expected_lines);
  for (const auto& line : laid.paragraph.lines) EXPECT_NEAR(line.height, 11 * kCarlitoLineEm, 1e-9);
  EXPECT_EQ(laid.direction, 1);
  EXPECT_TRUE(laid.paragraph.widow_control);
  EXPECT_FALSE(laid.paragraph.keep_next);
}

}  // namespace layout_paragraph_test
}  // namespace tavro::layout

namespace tavro::layout {
namespace layout_paragraph_test {

oxml::CT_PPr spacing(std::optional<int> line, std::optional<std::string> rule) {
  oxml::CT_PPr ppr;
  if (line) ppr.line_spacing = twips(*line);
  ppr.line_rule = std::move(rule);
  return ppr;
}

// Line heights by rule for 11-point Carlito, whose natural height is 11 × 2500/2048.
TEST_F(LayoutParagraphTest, LineHeightsPerRule) {
  const double natural = 11 * kCarlitoLineEm;
  struct Case {
    oxml::CT_PPr ppr;
    double height;
  };
  const std::vector<Case> cases = {
      {spacing(std::nullopt, std::nullopt), natural},
      {spacing(360, std::nullopt), natural * 1.5},
      {spacing(259, "auto"), natural * 259 / 240},
      {spacing(400, "atLeast"), 20.0},
      {spacing(200, "atLeast"), natural},
      {spacing(240, "exact"), 12.0},
      {spacing(std::nullopt, "exact"), natural},
  };
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line ";
  for (const Case& c : cases) {
    const Laid laid = lay(paragraph_of({text_run(text)}, c.ppr), 150.0);
    ASSERT_GT(laid.paragraph.lines.size(), 2u);
    for (const auto& line : laid.paragraph.lines) EXPECT_NEAR(line.height, c.height, 1e-9);
  }
}

TEST_F(LayoutParagraphTest, SpacingFlagsAndIndents) {
  oxml::CT_PPr ppr;
  ppr.space_before = twips(240);
  ppr.space_after = twips(120);
  ppr.ind_left = twips(720);
  ppr.ind_right = twips(360);
  ppr.ind_first_line = twips(360);
  ppr.keep_next = true;
  ppr.keep_lines = true;
  ppr.page_break_before = true;
  ppr.widow_control = false;
  std::string text;
  for (int i = 0; i < 80; ++i) text += "word ";
  const Laid laid = lay(paragraph_of({text_run(text)}, ppr), 468.0);
  const LaidOutParagraph& p = laid.paragraph;
  EXPECT_DOUBLE_EQ(p.space_before, 12.0);
  EXPECT_DOUBLE_EQ(p.space_after, 6.0);
  EXPECT_DOUBLE_EQ(p.left_indent, 36.0);
  EXPECT_DOUBLE_EQ(p.right_indent, 18.0);
  EXPECT_TRUE(p.keep_next && p.keep_lines && p.page_break_before);
  EXPECT_FALSE(p.widow_control);
  ASSERT_GE(p.lines.size(), 2u);
  EXPECT_DOUBLE_EQ(p.lines[0].x, 54.0);
  EXPECT_DOUBLE_EQ(p.lines[0].available_width, 468.0 - 36 - 18 - 18);
  EXPECT_DOUBLE_EQ(p.lines[1].x, 36.0);
  EXPECT_DOUBLE_EQ(p.lines[1].available_width, 468.0 - 36 - 18);
  // Every line holds as many words as fit its width.
  const double word = text_width(fonts, "Carlito", "word ", 11);
  EXPECT_EQ(p.lines[0].items.size(), static_cast<std::size_t>((p.lines[0].available_width + 0.01) / word));
  EXPECT_EQ(p.lines[1].items.size(), static_cast<std::size_t>((p.lines[1].available_width + 0.01) / word));

  // A hanging indent pulls the first line out to the left.
  oxml::CT_PPr hanging;
  hanging.ind_left = twips(720);
  hanging.ind_hanging = twips(360);
  const Laid h = lay(paragraph_of({text_run(text)}, hanging), 468.0);
  EXPECT_DOUBLE_EQ(h.paragraph.lines[0].x, 18.0);
  EXPECT_DOUBLE_EQ(h.paragraph.lines[0].available_width, 468.0 - 18);
  EXPECT_DOUBLE_EQ(h.paragraph.lines[1].x, 36.0);
}

// The alignment is handed on, and the free width line placement divides is the line's
// available width less its width.
TEST_F(LayoutParagraphTest, AlignmentAndFreeWidth) {
  oxml::CT_PPr ppr;
  ppr.jc = oxml::ST_Jc::Center;
  ppr.ind_left = twips(1440);
  const Laid laid = lay(paragraph_of({text_run("Hello")}, ppr), 468.0);
  ASSERT_EQ(laid.paragraph.lines.size(), 1u);
  const auto& line = laid.paragraph.lines[0];
  EXPECT_EQ(laid.paragraph.alignment, ParagraphAlignment::Center);
  const double hello = text_width(fonts, "Carlito", "Hello", 11);
  EXPECT_NEAR(line.width, hello, 1e-9);
  // The centred start of the text: left edge + x offset + free / 2.
  EXPECT_NEAR(line.x + (line.available_width - line.width) * 0.5, 72 + (396 - hello) / 2, 1e-9);
  EXPECT_TRUE(line.final_line);  // never justified
  ppr.jc.reset();
  EXPECT_EQ(lay(paragraph_of({text_run("Hello")}, ppr)).paragraph.alignment, std::nullopt);
}

TEST_F(LayoutParagraphTest, TabStops) {
  oxml::CT_R run = text_run("a");
  run.content.push_back(oxml::RunTab{});
  run.content.push_back(oxml::RunText{oxml::CT_Text{"b", false}});
  run.content.push_back(oxml::RunTab{});
  run.content.push_back(oxml::RunText{oxml::CT_Text{"c", false}});
  oxml::CT_PPr ppr;
  oxml::CT_Tabs tabs;
  oxml::CT_TabStop stop;
  stop.val = oxml::ST_TabJc::Left;
  stop.pos = twips(2880);
  stop.leader = oxml::ST_TabLeader::Dot;
  oxml::CT_TabStop cleared = stop;
  cleared.val = oxml::ST_TabJc::Clear;
  cleared.pos = twips(1440);
  tabs.tabs = {stop, cleared};
  ppr.tabs = tabs;
  const Laid laid = lay(paragraph_of({run}, ppr));
  ASSERT_EQ(laid.paragraph.lines.size(), 1u);
  const auto& items = laid.paragraph.lines[0].items;
  ASSERT_EQ(items.size(), 5u);
  const double a = text_width(fonts, "Carlito", "a", 11);
  const double b = text_width(fonts, "Carlito", "b", 11);
  const auto& first_tab = std::get<text::line_item::Tab>(items[1]);
  EXPECT_NEAR(first_tab.width, 144 - a, 1e-9);  // to the stop at 2 inches; the cleared one is gone
  EXPECT_TRUE(first_tab.leader);
  const auto& second_tab = std::get<text::line_item::Tab>(items[3]);
  EXPECT_NEAR(second_tab.width, 180 - (144 + b), 1e-9);  // past the last stop: the next half inch
  EXPECT_FALSE(second_tab.leader);
}

// Paragraph style over the default one, a character style, the run's own last.
TEST_F(LayoutParagraphTest, StyleChainSetsFontsAndSizes) {
  oxml::CT_Style normal = style(oxml::ST_StyleType::Paragraph, "Normal");
  normal.is_default = true;
  normal.run_properties = rpr_font("Liberation Serif", 24);
  oxml::CT_Style heading = style(oxml::ST_StyleType::Paragraph, "Heading1", "Normal");
  oxml::CT_RPr heading_rpr;
  heading_rpr.sz = oxml::HalfPoint{32};
  heading_rpr.bold = true;
  heading.run_properties = heading_rpr;
  oxml::CT_Style big = style(oxml::ST_StyleType::Character, "Big");
  oxml::CT_RPr big_rpr;
  big_rpr.sz = oxml::HalfPoint{40};
  big.run_properties = big_rpr;
  input.styles.styles = {normal, heading, big};

  const double serif = line_em(fonts, "Liberation Serif");
  // The default paragraph style applies without a pStyle.
  EXPECT_NEAR(lay(paragraph_of({text_run("x")})).paragraph.lines[0].height, 12 * serif, 1e-9);
  oxml::CT_PPr h;
  h.style_id = "Heading1";
  const Laid heading_p = lay(paragraph_of({text_run("x")}, h));
  EXPECT_NEAR(heading_p.paragraph.lines[0].height, 16 * serif, 1e-9);
  const auto& run = std::get<text::line_item::Text>(heading_p.paragraph.lines[0].items[0]).run;
  EXPECT_TRUE(run.bold);
  EXPECT_DOUBLE_EQ(run.font_size, 16);
  oxml::CT_RPr styled;
  styled.style_id = "Big";
  oxml::CT_RPr own = rpr_font("Carlito", 18);
  own.style_id = "Big";
  const Laid mixed = lay(paragraph_of({text_run("x", styled), text_run("y", own)}, h));
  const auto& items = mixed.paragraph.lines[0].items;
  EXPECT_DOUBLE_EQ(std::get<text::line_item::Text>(items[0]).run.font_size, 20);
  EXPECT_DOUBLE_EQ(std::get<text::line_item::Text>(items[1]).run.font_size, 9);
  EXPECT_NEAR(mixed.paragraph.lines[0].height, 20 * serif, 1e-9);
}

// Hidden runs make nothing but keep their characters in the source ranges; a
// paragraph of hidden runs only has one line in its mark's font.
TEST_F(LayoutParagraphTest, HiddenRuns) {
  oxml::CT_RPr hidden;
  hidden.vanish = true;
  hidden.sz = oxml::HalfPoint{60};
  const Laid laid = lay(paragraph_of({text_run("ab", hidden), text_run("cd")}), 468.0, 9);
  const auto& items = laid.paragraph.lines[0].items;
  ASSERT_EQ(items.size(), 1u);
  const auto& run = std::get<text::line_item::Text>(items[0]).run;
  EXPECT_EQ(run.text, "cd");
  EXPECT_EQ(run.source, 9u);
  EXPECT_EQ(run.source_start, 2u);
  EXPECT_EQ(run.source_end, 4u);
  EXPECT_NEAR(laid.paragraph.lines[0].height, 11 * kCarlitoLineEm, 1e-9);  // not the hidden size

  oxml::CT_PPr mark_style;
  mark_style.style_id = "Big";
  oxml::CT_Style big = style(oxml::ST_StyleType::Paragraph, "Big");
  big.run_properties = rpr_font("Carlito", 40);
  input.styles.styles = {big};
  const Laid only_hidden = lay(paragraph_of({text_run("ab", hidden)}, mark_style));
  ASSERT_EQ(only_hidden.paragraph.lines.size(), 1u);
  EXPECT_NEAR(only_hidden.paragraph.lines[0].height, 20 * kCarlitoLineEm, 1e-9);
}

// An empty paragraph has one line in its mark's font: the paragraph style's, with the
// mark's own run properties over it.
TEST_F(LayoutParagraphTest, EmptyParagraphInTheMarksFont) {
  EXPECT_NEAR(lay(oxml::CT_P{}).paragraph.lines.at(0).height, 11 * kCarlitoLineEm, 1e-9);
  oxml::CT_PPr ppr;
  ppr.rpr = rpr_font("Liberation Serif", 28);
  const Laid own_mark = lay(paragraph_of({}, ppr));
  ASSERT_EQ(own_mark.paragraph.lines.size(), 1u);
  EXPECT_NEAR(own_mark.paragraph.lines[0].height, 14 * line_em(fonts, "Liberation Serif"), 1e-9);
  ppr.line_spacing = twips(480);
  EXPECT_NEAR(lay(paragraph_of({}, ppr)).paragraph.lines[0].height, 28 * line_em(fonts, "Liberation Serif"), 1e-9);
}

TEST_F(LayoutParagraphTest, BreaksEndLines) {
  oxml::CT_R run = text_run("one");
  run.content.push_back(oxml::RunBreak{oxml::BreakType::Line});
  run.content.push_back(oxml::RunText{oxml::CT_Text{"two", false}});
  run.content.push_back(oxml::RunBreak{oxml::BreakType::Page});
  run.content.push_back(oxml::RunText{oxml::CT_Text{"three", false}});
  const Laid laid = lay(paragraph_of({run}));
  ASSERT_EQ(laid.paragraph.lines.size(), 3u);
  EXPECT_FALSE(laid.paragraph.lines[0].final_line);
  EXPECT_TRUE(laid.paragraph.lines[1].final_line);  // ended by the page break
  EXPECT_TRUE(laid.paragraph.lines[2].final_line);
  const auto& third = std::get<text::line_item::Text>(laid.paragraph.lines[2].items[0]).run;
  EXPECT_EQ(third.source_start, 8u);  // "one", the break, "two", the break
}

TEST_F(LayoutParagraphTest, RegistryBookmarksLinksAndListLevel) {
  oxml::CT_P p = paragraph_of({text_run("in "), text_run("link"), text_run(" out")});
  oxml::BookmarkMarker start;
  start.start = true;
  start.name = "mark";
  p.bookmark_markers.push_back(start);
  oxml::HyperlinkSpan span;
  span.rel_id = "rId5";
  span.run_start = 1;
  span.run_end = 2;
  p.hyperlinks.push_back(span);
  input.hyperlink_targets["rId5"] = "https://example.com/";
  oxml::CT_PPr ppr;
  ppr.num_id = 3;
  ppr.num_ilvl = 11;
  p.properties = ppr;
  lay(p, 468.0, 0);
  EXPECT_TRUE(registry.bookmark_sources.empty());  // source id 0 records nothing
  const Laid laid = lay(p, 468.0, 4);
  EXPECT_EQ(registry.bookmark_sources.at("mark"), 4u);
  const auto& items = laid.paragraph.lines[0].items;
  ASSERT_EQ(items.size(), 4u);  // "in ", "link", " ", "out"
  EXPECT_EQ(std::get<text::line_item::Text>(items[0]).run.link_target, std::nullopt);
  EXPECT_EQ(std::get<text::line_item::Text>(items[1]).run.link_target, "https://example.com/");
  EXPECT_EQ(std::get<text::line_item::Text>(items[2]).run.link_target, std::nullopt);
  EXPECT_TRUE(laid.paragraph.numbered);
  EXPECT_EQ(laid.paragraph.num_id, 3u);
  EXPECT_EQ(laid.paragraph.ilvl, 8);
  ppr.num_id = 0;  // numbering switched off
  EXPECT_FALSE(lay(paragraph_of({text_run("x")}, ppr)).paragraph.numbered);
}

TEST_F(LayoutParagraphTest, KeepsWhatItWasBrokenFrom) {
  oxml::CT_PPr ppr;
  ppr.bidi = true;
  ppr.jc = oxml::ST_Jc::Start;
  const Laid laid = lay(paragraph_of({text_run("abc")}, ppr), 300.0);
  EXPECT_EQ(laid.direction, 2);
  EXPECT_EQ(laid.paragraph.alignment, ParagraphAlignment::Right);
  const ParagraphLineInput& input_kept = *laid.paragraph.line_settings;
  EXPECT_EQ(input_kept.direction, text::BaseDirection::RightToLeft);
  EXPECT_DOUBLE_EQ(input_kept.settings.lines.width, 300.0);
  EXPECT_TRUE(input_kept.settings.lines.wrap);
  ASSERT_EQ(input_kept.items.size(), 1u);
}

}  // namespace layout_paragraph_test
}  // namespace tavro::layout

namespace tavro::layout {
namespace layout_paragraph_test {

// Lines with nothing of height on them (between two breaks, after a closing page
// break) take the paragraph mark's height.
TEST_F(LayoutParagraphTest, EmptyLinesTakeTheMarksHeight) {
  oxml::CT_R run = text_run("one");
  run.content.push_back(oxml::RunBreak{oxml::BreakType::Line});
  run.content.push_back(oxml::RunBreak{oxml::BreakType::Line});
  run.content.push_back(oxml::RunText{oxml::CT_Text{"two", false}});
  run.content.push_back(oxml::RunBreak{oxml::BreakType::Page});
  oxml::CT_PPr ppr;
  ppr.rpr = rpr_font("Carlito", 28);
  const Laid laid = lay(paragraph_of({run}, ppr));
  ASSERT_EQ(laid.paragraph.lines.size(), 4u);
  EXPECT_NEAR(laid.paragraph.lines[0].height, 11 * kCarlitoLineEm, 1e-9);
  EXPECT_NEAR(laid.paragraph.lines[1].height, 14 * kCarlitoLineEm, 1e-9);
  EXPECT_NEAR(laid.paragraph.lines[2].height, 11 * kCarlitoLineEm, 1e-9);
  EXPECT_NEAR(laid.paragraph.lines[3].height, 14 * kCarlitoLineEm, 1e-9);
}

}  // namespace layout_paragraph_test
}  // namespace tavro::layout

namespace tavro::layout {
namespace layout_paragraph_test {

// Breaking a laid-out paragraph again from what it keeps gives the same lines; with a
// narrower band the lines follow it and keep their heights.
TEST_F(LayoutParagraphTest, BreaksAgainFromWhatItKeeps) {
  oxml::CT_R run = text_run("");
  std::string text;
  for (int i = 0; i < 30; ++i) text += "again ";
  run = text_run(text);
  run.content.push_back(oxml::RunBreak{oxml::BreakType::Line});
  run.content.push_back(oxml::RunBreak{oxml::BreakType::Line});
  oxml::CT_PPr ppr = spacing(360, "auto");
  ppr.rpr = rpr_font("Carlito", 28);
  const Laid laid = lay(paragraph_of({run}, ppr), 300.0);
  const ParagraphLineInput& kept = *laid.paragraph.line_settings;
  EXPECT_EQ(*break_paragraph_lines(kept, fonts), laid.paragraph.lines);
  ParagraphLineInput narrower = kept;
  narrower.settings.lines.line_left_insets = {100, 100, 100, 100};
  const auto lines = *break_paragraph_lines(narrower, fonts);
  EXPECT_GT(lines.size(), laid.paragraph.lines.size());
  EXPECT_DOUBLE_EQ(lines[0].x, 100);
  EXPECT_NEAR(lines[0].height, 11 * kCarlitoLineEm * 1.5, 1e-9);
  EXPECT_NEAR(lines.back().height, 14 * kCarlitoLineEm * 1.5, 1e-9);
}

}  // namespace layout_paragraph_test
}  // namespace tavro::layout

namespace tavro::layout {
namespace layout_paragraph_test {

const text::ShapedRun& text_at(const LaidOutParagraph& p, std::size_t line, std::size_t item) {
  return std::get<text::line_item::Text>(p.lines.at(line).items.at(item)).run;
}

// What the other kinds of run content make: note marks, field results, pictures by
// their image key, charts as empty boxes, capitals and hyphenatable text.
TEST_F(LayoutParagraphTest, RunContentKinds) {
  oxml::CT_R run = text_run("x");
  run.content.push_back(oxml::FootnoteRef{12});
  oxml::Field field;
  field.cached_result = "a\tb";
  field.source = oxml::ParsedFieldSource{};
  run.content.push_back(Box<oxml::Field>(field));
  oxml::CT_Drawing picture;
  picture.inline_ = oxml::CT_Inline{};
  picture.inline_->extent_cx = 12700 * 72;
  picture.inline_->extent_cy = 12700 * 36;
  picture.inline_->embed_id = "rId9";
  run.content.push_back(oxml::Drawing{Box<oxml::CT_Drawing>(picture)});
  oxml::CT_Drawing chart = picture;
  chart.inline_->chart_rel_id = "rId10";
  run.content.push_back(oxml::Drawing{Box<oxml::CT_Drawing>(chart)});
  oxml::CT_Drawing missing = picture;
  missing.inline_->embed_id = "rId404";
  run.content.push_back(oxml::Drawing{Box<oxml::CT_Drawing>(missing)});
  run.content.push_back(oxml::CommentReference{});

  const std::unordered_map<std::string, std::uint64_t> keys = {{story_image_key("rIdHeader", "rId9"), 77}};
  objects.image_keys = &keys;
  objects.story_rel_id = "rIdHeader";
  const Laid laid = lay(paragraph_of({run}), 1000.0, 3);
  const auto& items = laid.paragraph.lines.at(0).items;
  ASSERT_EQ(items.size(), 8u);  // x, 12, a, tab, b, picture, chart, missing picture
  const text::ShapedRun& mark = text_at(laid.paragraph, 0, 1);
  EXPECT_EQ(mark.text, "12");
  EXPECT_NEAR(mark.font_size, 11 * 0.58, 1e-12);
  EXPECT_NEAR(mark.baseline_shift, 11 * 0.33, 1e-12);
  EXPECT_EQ(mark.note_reference, (text::NoteReference{12, 0}));
  EXPECT_EQ(text_at(laid.paragraph, 0, 2).text, "a");
  EXPECT_EQ(text_at(laid.paragraph, 0, 2).source_start, 1u);  // after "x"; the mark is no text
  EXPECT_TRUE(std::holds_alternative<text::line_item::Tab>(items[3]));
  EXPECT_EQ(text_at(laid.paragraph, 0, 4).source_end, 4u);
  const auto& image = std::get<text::line_item::InlineImage>(items[5]);
  EXPECT_DOUBLE_EQ(image.width, 72);
  EXPECT_DOUBLE_EQ(image.height, 36);
  EXPECT_EQ(image.image_key, 77u);
  // The header's part relates no chart rId10: the box shows the placeholder, and the
  // run's diagnostics say why.
  const auto& box = std::get<text::line_item::InlineDrawing>(items[6]);
  EXPECT_DOUBLE_EQ(box.width, 72);
  EXPECT_EQ(box.items.size(), 1u);
  EXPECT_EQ(diagnostics, std::vector<std::string>{
                             "Word chart relationship rId10: relationship was not resolved from the document part"});
  EXPECT_EQ(std::get<text::line_item::InlineImage>(items[7]).image_key, kEmptyImageKey);
  // The picture stands on the baseline above the text's descent.
  EXPECT_NEAR(laid.paragraph.lines[0].height, 36 + text_at(laid.paragraph, 0, 0).descent, 1e-9);

  oxml::CT_RPr caps;
  caps.caps = true;
  caps.language = "en-US";
  const Laid capitals = lay(paragraph_of({text_run("straße", caps)}));
  EXPECT_EQ(text_at(capitals.paragraph, 0, 0).text, "STRASSE");
  EXPECT_EQ(text_at(capitals.paragraph, 0, 0).source_end, 6u);  // the characters as written
  EXPECT_TRUE(std::holds_alternative<text::rich_item::Text>(capitals.paragraph.line_settings->items[0]));
  input.auto_hyphenation = true;
  const Laid hyphenatable = lay(paragraph_of({text_run("straße", caps)}));
  EXPECT_TRUE(std::holds_alternative<text::rich_item::LanguageText>(hyphenatable.paragraph.line_settings->items[0]));
  oxml::CT_PPr suppress;
  suppress.suppress_auto_hyphens = true;
  const Laid suppressed = lay(paragraph_of({text_run("straße", caps)}, suppress));
  EXPECT_TRUE(std::holds_alternative<text::rich_item::Text>(suppressed.paragraph.line_settings->items[0]));
}

// Under revision markup an insertion is underlined and a deletion struck through and
// shown; without it the deletion is not there.
TEST_F(LayoutParagraphTest, TrackedChanges) {
  oxml::CT_P p = paragraph_of({text_run("kept")});
  oxml::CT_Revision ins;
  ins.kind = oxml::RevisionKind::Insertion;
  ins.content = oxml::RevisionRuns{Box<std::vector<oxml::CT_R>>(std::vector<oxml::CT_R>{text_run("new")})};
  oxml::CT_Revision del;
  del.kind = oxml::RevisionKind::Deletion;
  oxml::CT_R deleted;
  deleted.content.push_back(oxml::RunDeletedText{oxml::CT_Text{"old", false}});
  del.content = oxml::RevisionRuns{Box<std::vector<oxml::CT_R>>(std::vector<oxml::CT_R>{deleted})};
  p.revisions.push_back(oxml::ParagraphRevision{1, 0, ins});
  p.revisions.push_back(oxml::ParagraphRevision{1, 1, del});
  const Laid accepted = lay(p);
  ASSERT_EQ(accepted.paragraph.lines[0].items.size(), 2u);
  EXPECT_EQ(text_at(accepted.paragraph, 0, 1).text, "new");
  EXPECT_EQ(text_at(accepted.paragraph, 0, 1).underline, text::UnderlineKind::None);
  input.revision_markup = true;
  const Laid markup = lay(p);
  ASSERT_EQ(markup.paragraph.lines[0].items.size(), 3u);
  EXPECT_EQ(text_at(markup.paragraph, 0, 1).underline, text::UnderlineKind::Single);
  EXPECT_EQ(text_at(markup.paragraph, 0, 2).text, "old");
  EXPECT_TRUE(text_at(markup.paragraph, 0, 2).strike);
}

}  // namespace layout_paragraph_test
}  // namespace tavro::layout

namespace tavro::layout {
namespace layout_paragraph_test {

// Paragraphs of the multilingual path have their lines in visual order: in a
// right-to-left paragraph the first run stands rightmost.
TEST_F(LayoutParagraphTest, MultilingualParagraphsInVisualOrder) {
  const auto texts = [](const LaidOutParagraph& p) {
    std::vector<std::string> out;
    for (const auto& item : p.lines.at(0).items) {
      if (const auto* t = std::get_if<text::line_item::Shaped>(&item)) out.push_back(t->glyphs.run.text);
    }
    return out;
  };
  oxml::CT_PPr rtl;
  rtl.bidi = true;
  const Laid hebrew = lay(paragraph_of({text_run("abc"), text_run("שלום")}, rtl));
  EXPECT_TRUE(hebrew.paragraph.line_settings->bidi_lines);
  EXPECT_EQ(texts(hebrew.paragraph), (std::vector<std::string>{"שלום", "abc"}));
  oxml::CT_PPr ltr;
  ltr.bidi = false;  // a direction of its own: the multilingual path, left to right
  const Laid latin = lay(paragraph_of({text_run("abc"), text_run("def")}, ltr));
  EXPECT_TRUE(latin.paragraph.line_settings->bidi_lines);
  EXPECT_EQ(texts(latin.paragraph), (std::vector<std::string>{"abc", "def"}));
  EXPECT_FALSE(lay(paragraph_of({text_run("abc")})).paragraph.line_settings->bidi_lines);
  EXPECT_EQ(*break_paragraph_lines(*hebrew.paragraph.line_settings, fonts), hebrew.paragraph.lines);
}

}  // namespace layout_paragraph_test
}  // namespace tavro::layout

namespace tavro::layout {
namespace layout_paragraph_test {

// Under an exact rule a multilingual paragraph's text stands on 0.8 × its size.
TEST_F(LayoutParagraphTest, ExactRuleAscentsOnTheMultilingualPath) {
  oxml::CT_PPr ppr = spacing(300, "exact");
  const Laid simple = lay(paragraph_of({text_run("abc")}, ppr));
  EXPECT_NEAR(simple.paragraph.lines[0].ascent, text_at(simple.paragraph, 0, 0).ascent, 1e-12);
  EXPECT_NEAR(simple.paragraph.lines[0].ascent, 11 * 1536.0 / 2048, 1e-12);  // Carlito's own
  ppr.bidi = false;
  const Laid multilingual = lay(paragraph_of({text_run("abc")}, ppr));
  EXPECT_NEAR(multilingual.paragraph.lines[0].ascent, 8.8, 1e-12);
  EXPECT_DOUBLE_EQ(multilingual.paragraph.lines[0].height, 15.0);
}

}  // namespace layout_paragraph_test
}  // namespace tavro::layout

namespace tavro::layout {
namespace layout_paragraph_test {

// A run's direction sends the paragraph down the multilingual path only when the run
// made text.
TEST_F(LayoutParagraphTest, RunDirectionCountsForRunText) {
  oxml::CT_RPr rtl;
  rtl.rtl = false;
  oxml::CT_R tab_only;
  tab_only.properties = rtl;
  tab_only.content.push_back(oxml::RunTab{});
  EXPECT_FALSE(lay(paragraph_of({text_run("abc"), tab_only})).paragraph.line_settings->bidi_lines);
  EXPECT_TRUE(lay(paragraph_of({text_run("abc"), text_run("d", rtl)})).paragraph.line_settings->bidi_lines);
}

}  // namespace layout_paragraph_test
}  // namespace tavro::layout

namespace tavro::layout {
namespace layout_paragraph_test {

// PAGE and NUMPAGES measure as "99" and carry the number pagination puts in; other
// fields show their stored result.
TEST_F(LayoutParagraphTest, PageNumberFields) {
  oxml::CT_R run;
  for (const char* instruction : {" PAGE ", "numpages \\* Arabic", "DATE"}) {
    oxml::Field field;
    field.instruction = oxml::parse_field_instruction(instruction);
    field.cached_result = "7";
    field.source = oxml::ParsedFieldSource{};
    run.content.push_back(Box<oxml::Field>(field));
  }
  const Laid laid = lay(paragraph_of({run}), 468.0, 2);
  ASSERT_EQ(laid.paragraph.lines[0].items.size(), 3u);
  const text::ShapedRun& page = text_at(laid.paragraph, 0, 0);
  EXPECT_EQ(page.text, "99");
  EXPECT_TRUE(std::holds_alternative<text::CurrentPage>(page.dynamic_number));
  EXPECT_EQ(page.source_end, 1u);  // the stored result's one character
  EXPECT_TRUE(std::holds_alternative<text::TotalPages>(text_at(laid.paragraph, 0, 1).dynamic_number));
  EXPECT_EQ(text_at(laid.paragraph, 0, 2).text, "7");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(text_at(laid.paragraph, 0, 2).dynamic_number));
}

}  // namespace layout_paragraph_test
}  // namespace tavro::layout

namespace tavro::layout {
namespace layout_paragraph_test {

// A read field whose stored display spans two runs; `result` is its current result.
oxml::CT_R field_run(const std::string& result) {
  oxml::Field field;
  field.instruction = oxml::parse_field_instruction("DATE");
  field.cached_result = result;
  oxml::ParsedFieldSource source;
  source.original_instruction = field.instruction;
  source.original_cached_result = "plain strong";
  oxml::CachedDisplaySegment first;
  first.text = "plain ";
  oxml::CachedDisplaySegment second;
  second.run_index = 1;
  oxml::CT_RPr bold;
  bold.bold = true;
  second.properties = bold;
  second.text = "strong";
  source.cached_segments = {first, second};
  field.source = std::move(source);
  oxml::CT_R run;
  run.content.push_back(Box<oxml::Field>(std::move(field)));
  return run;
}

// The text runs of a laid-out paragraph as (text, bold).
std::vector<std::pair<std::string, bool>> text_runs(const LaidOutParagraph& p) {
  std::vector<std::pair<std::string, bool>> out;
  for (const text::LayoutLine& line : p.lines) {
    for (const text::LineItem& item : line.items) {
      if (const auto* t = std::get_if<text::line_item::Text>(&item)) out.emplace_back(t->run.text, t->run.bold);
    }
  }
  return out;
}

// A stored display keeps each of its runs' formats while the result is the one read;
// a changed result takes the first run's format throughout.
TEST_F(LayoutParagraphTest, StoredFieldDisplayKeepsItsRunsFormats) {
  const std::vector<std::pair<std::string, bool>> as_read = {{"plain ", false}, {"strong", true}};
  EXPECT_EQ(text_runs(lay(paragraph_of({field_run("plain strong")})).paragraph), as_read);
  const std::vector<std::pair<std::string, bool>> changed = {{"changed ", false}, {"result", false}};
  EXPECT_EQ(text_runs(lay(paragraph_of({field_run("changed result")})).paragraph), changed);
}

}  // namespace layout_paragraph_test
}  // namespace tavro::layout

namespace tavro::layout {
namespace layout_paragraph_test {

// On the multilingual path run text reaches the lines as glyph runs with clusters, in
// the run's formatting, each span with its own source range and language; a number
// label, a page number and a note mark stay as they were.
TEST_F(LayoutParagraphTest, MultilingualRunsBecomeGlyphRunsWithClusters) {
  oxml::CT_RPr rpr;
  rpr.language_bidi = "ar-SA";
  rpr.language = "en-US";
  rpr.color = "FF0000";
  oxml::CT_R run = text_run("abc \u0644\u0627 ", rpr);
  run.content.push_back(oxml::FootnoteRef{3});
  oxml::CT_PPr ppr;
  ppr.bidi = true;
  const Laid laid = lay(paragraph_of({run}, ppr), 1000.0, 5);
  std::vector<const text::GlyphRun*> runs;
  std::size_t marks = 0;
  for (const auto& item : laid.paragraph.lines.at(0).items) {
    if (const auto* s = std::get_if<text::line_item::Shaped>(&item)) runs.push_back(&s->glyphs);
    if (const auto* t = std::get_if<text::line_item::Text>(&item)) marks += t->run.note_reference.has_value();
  }
  EXPECT_EQ(marks, 1u);
  const text::GlyphRun* lam_alef = nullptr;
  const text::GlyphRun* latin = nullptr;
  for (const text::GlyphRun* g : runs) {
    EXPECT_FALSE(g->clusters.empty()) << g->run.text;
    EXPECT_EQ(g->run.color, (text::Color{1, 0, 0, 1})) << g->run.text;
    EXPECT_EQ(g->run.source, 5u);
    if (g->run.text == "\u0644\u0627") lam_alef = g;
    if (g->run.text == "abc") latin = g;
  }
  ASSERT_NE(lam_alef, nullptr);
  ASSERT_NE(latin, nullptr);
  // The ligature: one cluster for both letters, right to left, in the bidi language,
  // with the span's own range of the paragraph's text.
  ASSERT_EQ(lam_alef->clusters.size(), 1u);
  EXPECT_EQ(lam_alef->clusters[0].char_start, 0u);
  EXPECT_EQ(lam_alef->clusters[0].char_end, 2u);
  EXPECT_EQ(lam_alef->direction, text::TextDirection::RightToLeft);
  EXPECT_EQ(lam_alef->bidi_level % 2, 1);
  EXPECT_EQ(lam_alef->language, "ar-SA");
  EXPECT_EQ(lam_alef->run.source_start, 4u);
  EXPECT_EQ(lam_alef->run.source_end, 6u);
  EXPECT_EQ(latin->language, "en-US");
  EXPECT_EQ(latin->direction, text::TextDirection::LeftToRight);
  EXPECT_EQ(latin->run.source_start, 0u);
  EXPECT_EQ(latin->run.source_end, 3u);
}

}  // namespace layout_paragraph_test
}  // namespace tavro::layout

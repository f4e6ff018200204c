/*
 * Paragraph properties are turned into the physical values that layout works with: base direction,
 * left and right indents, alignment, tab stops, line heights and the shading colour. Lengths go in
 * as twips, twentieths of a point, and come out as points. The direction comes first in this
 * chain, since indents and alignment given as start and end can be placed only once it is known.
 * The tests fill in the properties by hand and share no state.
 */
#include "layout/paragraph/paragraph_geometry.h"

#include <gtest/gtest.h>

#include "paragraph_fixtures.h"

namespace tavro::layout {
namespace paragraph_geometry_test {

using namespace paragraph_fixtures;
using text::BaseDirection;

TEST(ParagraphDirection, SwitchThenFirstDecidingCharacter) {
  struct Case {
    // Three states: true and false settle the direction, and an unset switch leaves it to the
    // text.
    std::optional<bool> bidi;
    // Each text becomes an item of its own, so the search for a deciding character has to go on
    // across items.
    std::vector<std::string> texts;
    BaseDirection expected;
  };
  // Digits, spaces and dashes decide nothing: "12 " is passed over and the Hebrew in the next item
  // gives right to left. The invisible marks U+200F and U+200E do decide, even against the letters
  // after them.
  const std::vector<Case> cases = {
      {false, {"مرحبا"}, BaseDirection::LeftToRight},        // the switch wins
      {true, {"Hello"}, BaseDirection::RightToLeft},
      {std::nullopt, {"12 ", "  שלום"}, BaseDirection::RightToLeft},
      {std::nullopt, {"12 — ", "Hello"}, BaseDirection::LeftToRight},
      {std::nullopt, {"\u200F", "Hello"}, BaseDirection::RightToLeft},
      {std::nullopt, {"\u200Eשלום"}, BaseDirection::LeftToRight},
      {std::nullopt, {"123"}, BaseDirection::LeftToRight},     // nothing decides
      {std::nullopt, {}, BaseDirection::LeftToRight},
  };
  for (const Case& c : cases) {
    oxml::CT_PPr ppr;
    ppr.bidi = c.bidi;
    std::vector<text::RichTextItem> items;
    // A leading item without text, which the search must step over.
    items.push_back(text::rich_item::Tab{});
    for (const auto& t : c.texts) items.push_back(text_item(t));
    EXPECT_EQ(paragraph_direction(ppr, items), c.expected) << (c.texts.empty() ? "" : c.texts[0]);
  }
}

TEST(PhysicalIndents, LogicalSidesFollowTheDirection) {
  oxml::CT_PPr ppr;
  // 720 twips are 36 points; the start side is the right one in right-to-left text.
  ppr.ind_start = twips(720);
  const PhysicalIndents rtl = physical_indents(ppr, BaseDirection::RightToLeft);
  EXPECT_DOUBLE_EQ(rtl.right, 36.0);
  EXPECT_DOUBLE_EQ(rtl.left, 0.0);
  const PhysicalIndents ltr = physical_indents(ppr, BaseDirection::LeftToRight);
  EXPECT_DOUBLE_EQ(ltr.left, 36.0);
  // The start indent of 720 is still set, so a left of 10 points shows that the explicit side wins
  // over the logical one.
  ppr.ind_left = twips(200);
  ppr.ind_first_line = twips(360);
  // First-line and hanging indents are passed on side by side, 360 / 20 = 18 and 180 / 20 = 9;
  // neither cancels the other here.
  ppr.ind_hanging = twips(180);
  const PhysicalIndents explicit_left = physical_indents(ppr, BaseDirection::LeftToRight);
  EXPECT_DOUBLE_EQ(explicit_left.left, 10.0);
  EXPECT_DOUBLE_EQ(explicit_left.first_line, 18.0);
  EXPECT_DOUBLE_EQ(explicit_left.hanging, 9.0);
}

TEST(PhysicalAlignment, Table) {
  using J = oxml::ST_Jc;
  using A = ParagraphAlignment;
  struct Case {
    std::optional<J> jc;
    std::optional<A> ltr, rtl;
  };
  // Only Start and End swap sides with the direction. An unset value stays unset instead of
  // turning into Left.
  const std::vector<Case> cases = {
      {J::Start, A::Left, A::Right},   {J::End, A::Right, A::Left},
      {J::Center, A::Center, A::Center}, {J::Both, A::Both, A::Both},
      {J::Distribute, A::Distribute, A::Distribute}, {J::Left, A::Left, A::Left},
      {J::Right, A::Right, A::Right}, {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(physical_alignment(c.jc, BaseDirection::LeftToRight), c.ltr);
    EXPECT_EQ(physical_alignment(c.jc, BaseDirection::RightToLeft), c.rtl);
  }
}

TEST(TabStops, KindsLeadersClearStopsAndOrder) {
  oxml::CT_Tabs tabs;
  const auto stop = [](oxml::ST_TabJc val, int pos, std::optional<oxml::ST_TabLeader> leader = std::nullopt) {
    oxml::CT_TabStop t;
    t.val = val;
    t.pos = twips(pos);
    t.leader = leader;
    return t;
  };
  // Given out of order on purpose. The Clear stop yields no stop, so five entries give four,
  // sorted by position: 5, 100, 234 and 468 points.
  tabs.tabs = {stop(oxml::ST_TabJc::Right, 9360, oxml::ST_TabLeader::Dot), stop(oxml::ST_TabJc::Clear, 720),
               stop(oxml::ST_TabJc::Center, 4680), stop(oxml::ST_TabJc::Num, 2000), stop(oxml::ST_TabJc::Bar, 100)};
  const std::vector<text::TabStop> stops = layout_tab_stops(tabs);
  ASSERT_EQ(stops.size(), 4u);
  EXPECT_DOUBLE_EQ(stops[0].position, 5.0);
  EXPECT_EQ(stops[0].alignment, static_cast<std::uint8_t>(TabStopKind::Bar));
  // The Num stop, at 2000 twips, comes out as a decimal one.
  EXPECT_EQ(stops[1].alignment, static_cast<std::uint8_t>(TabStopKind::Decimal));
  EXPECT_EQ(stops[2].alignment, static_cast<std::uint8_t>(TabStopKind::Center));
  EXPECT_DOUBLE_EQ(stops[3].position, 468.0);
  EXPECT_EQ(stops[3].alignment, static_cast<std::uint8_t>(TabStopKind::Right));
  EXPECT_EQ(stops[3].leader, 1);  // dot
  EXPECT_TRUE(layout_tab_stops(std::nullopt).empty());
}

// The line-spacing table: what the breaker gets and the height a line of natural
// height 20 gets.
TEST(LineSpacing, RulesAndHeights) {
  using R = text::LineSpacingRule;
  struct Case {
    std::optional<std::string> rule;
    // Read by rule: twips for "exact" and "atLeast", otherwise 240ths of a line.
    std::optional<int> line;
    R breaker_rule;
    double breaker_value;
    double height;  // for a natural height of 20
  };
  // Without a rule 360 / 240 = 1.5, and 1.5 x 20 = 30. With "atLeast" 240 twips are 12 points,
  // below the natural 20, so 20 stays; 600 twips are 30 points and win. A rule without a line
  // value falls back to the natural height.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, R::Natural, 0, 20},
      {std::nullopt, 360, R::Multiple, 1.5, 30},
      {"auto", 480, R::Multiple, 2.0, 40},
      {"exact", 240, R::Exact, 12, 12},
      {"atLeast", 240, R::AtLeast, 12, 20},
      {"atLeast", 600, R::AtLeast, 30, 30},
      {"exact", std::nullopt, R::Natural, 0, 20},
      {"Exact", 240, R::Multiple, 1.0, 20},  // rule texts are compared exactly
  };
  for (const Case& c : cases) {
    oxml::CT_PPr ppr;
    ppr.line_rule = c.rule;
    if (c.line) ppr.line_spacing = twips(*c.line);
    SCOPED_TRACE(c.rule.value_or("-"));
    const LineSpacing s = breaker_line_spacing(ppr);
    EXPECT_EQ(s.rule, c.breaker_rule);
    EXPECT_DOUBLE_EQ(s.value, c.breaker_value);
    EXPECT_DOUBLE_EQ(spaced_line_height(ppr, 20), c.height);
  }
  // An empty line is 12 points high under the natural rule.
  std::vector<text::LayoutLine> lines(1);
  apply_line_spacing_rule(lines, oxml::CT_PPr{});
  EXPECT_DOUBLE_EQ(lines[0].height, 12.0);
  // The line gap counts towards the natural height.
  lines[0].ascent = 10;
  lines[0].descent = 3;
  lines[0].gap = 2;
  apply_line_spacing_rule(lines, oxml::CT_PPr{});
  EXPECT_DOUBLE_EQ(lines[0].height, 15.0);
}

TEST(Shading, FillOnly) {
  oxml::CT_PPr ppr;
  EXPECT_FALSE(paragraph_shading(ppr));
  ppr.shading = oxml::CT_Shd{};
  ppr.shading->fill = "auto";
  EXPECT_FALSE(paragraph_shading(ppr));
  ppr.shading->fill = "FF0000";
  ppr.shading->color = "00FF00";
  // The fill alone counts; the green set as `color` must not show. The extra parentheses keep the
  // commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(paragraph_shading(ppr), (text::Color{1, 0, 0, 1}));
}

}  // namespace paragraph_geometry_test
}  // namespace tavro::layout

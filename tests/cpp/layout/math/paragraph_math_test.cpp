/*
 * Passes paragraph equations to lay_out_paragraph_math and examines the rich text items that it
 * appends. An equation holding a CT_OMath becomes one inline drawing on the text baseline; one
 * holding a CT_OMathPara becomes display math, a drawing as wide as the line with line breaks
 * around it. The cursor, the items and the settings belong to the fixture and carry over from one
 * call to the next, as they would along a paragraph, so tests that loop over cases reset them
 * first. Expected places come from measured text boxes and from settings given in twentieths of a
 * point.
 */
#include "layout/math/paragraph_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "layout/math/math_expressions.h"
#include "math_fixtures.h"

namespace tavro::layout {
namespace paragraph_math_test {

using namespace math_fixtures;
using oxml::CT_OMath;
using oxml::CT_OMathPara;
using oxml::ParagraphEquation;
using text::RichTextItem;
namespace ri = text::rich_item;

CT_OMath omath(std::vector<MathElement> elements) {
  CT_OMath m;
  m.expressions = std::move(elements);
  return m;
}

ParagraphEquation inline_eq(std::size_t boundary, std::size_t raw, std::string text = "x") {
  return ParagraphEquation{boundary, raw, omath({run(std::move(text))})};
}

ParagraphEquation display_eq(std::size_t boundary, std::size_t raw, std::vector<CT_OMath> equations) {
  CT_OMathPara para;
  para.equations = std::move(equations);
  return ParagraphEquation{boundary, raw, std::move(para)};
}

class ParagraphMathTest : public ::testing::Test, protected MathFixture {
 protected:
  // Starts at cursor, lays out the equations that stand before position, appends their items and
  // moves cursor past them. Calling it again without a reset therefore continues where the last
  // call stopped.
  Result<void, document::TextLayoutError> call(const std::vector<ParagraphEquation>& eqs, MathPosition position,
                                               double size = 10, double width = 400) {
    // The request points to the fixture's settings, or holds null when there are none, so a test
    // turns the document settings on and off by assigning to the member.
    MathRequest request{size, width, text::Color{}, &fonts, settings ? &*settings : nullptr};
    return lay_out_paragraph_math(eqs, cursor, position, items, request, diagnostics);
  }

  const ri::InlineDrawing& drawing(std::size_t i) { return std::get<ri::InlineDrawing>(items.at(i)); }

  std::optional<oxml::CT_MathPr> settings;
  // Index of the first equation not yet laid out. Reset it together with items when a test starts
  // a new case.
  std::size_t cursor = 0;
  std::vector<RichTextItem> items;
};

TEST_F(ParagraphMathTest, EquationsComeOutWhereTheyStandBetweenRuns) {
  struct Step {
    MathPosition position;
    std::size_t cursor_after;
  };
  struct Case {
    std::string name;
    std::vector<ParagraphEquation> equations;
    std::vector<Step> steps;
  };
  const std::uint64_t end = std::numeric_limits<std::uint64_t>::max();
  // A position is a boundary, a mode and a limit. Equations at earlier boundaries are taken in
  // each mode; the mode decides about the boundary itself. Mode 2 takes what stands there, mode 1
  // the raw children below the limit, and mode 0 nothing. In the second case, limit 1 takes raw
  // child 0, the repeated call adds nothing, and raw child 1 waits for boundary 2.
  const Case cases[] = {
      {"between two runs: before the second run, not the first",
       {inline_eq(1, 0)},
       {{{0, 2, 0}, 0}, {{1, 2, 0}, 1}}},
      {"mode 1 with limit 1 takes raw child 0 only",
       {inline_eq(1, 0), inline_eq(1, 1)},
       {{{1, 1, 1}, 1}, {{1, 1, 1}, 1}, {{2, 2, 0}, 2}}},
      {"mode 0 takes nothing at the boundary itself",
       {inline_eq(1, 0)},
       {{{1, 0, 5}, 0}, {{2, 0, 0}, 1}}},
      {"after the last run, the final call", {inline_eq(3, 0)}, {{{2, 2, 0}, 0}, {{end, 2, 0}, 1}}},
  };
  for (const Case& c : cases) {
    cursor = 0;
    items.clear();
    for (const Step& s : c.steps) {
      ASSERT_TRUE(call(c.equations, s.position)) << c.name;
      EXPECT_EQ(cursor, s.cursor_after) << c.name;
      EXPECT_EQ(items.size(), cursor) << c.name;  // inline: one item each
    }
  }
}

TEST_F(ParagraphMathTest, AnInlineEquationIsOneBoxOnTheBaseline) {
  std::vector<ParagraphEquation> eqs{ParagraphEquation{0, 0, omath({run("a"), run("b")})}};
  ASSERT_TRUE(call(eqs, kAfterLastRun, 10));
  ASSERT_EQ(items.size(), 1u);
  const ri::InlineDrawing& d = drawing(0);
  const MathBox a = measure("a", 10, true);
  const MathBox b = measure("b", 10, true);
  // The gap between elements is 0.107 of the size, 1.07 pt here. It appears once for two elements,
  // so none is added at the ends.
  EXPECT_NEAR(d.width, a.width + 1.07 + b.width, 1e-9);  // 0.107 s between elements
  // An inline drawing has to give its baseline, or the line could not align it with the text
  // around it. The height is that baseline plus the deepest descent.
  ASSERT_TRUE(d.baseline);
  EXPECT_NEAR(*d.baseline, std::max(a.ascent, b.ascent), 1e-9);
  EXPECT_NEAR(d.height, *d.baseline + std::max(a.descent, b.descent), 1e-9);
  ASSERT_EQ(d.items.size(), 1u);
  EXPECT_EQ(texts(std::get<text::TransformedGroup>(d.items[0])), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ParagraphMathTest, AnUnusableRunSizeGivesElevenPoints) {
  // Zero and negative sizes are not enough to try: NaN compares false with everything and infinity
  // is greater than zero, so a plain test for a positive size would miss one of them.
  const double sizes[] = {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
  for (const double size : sizes) {
    cursor = 0;
    items.clear();
    ASSERT_TRUE(call({inline_eq(0, 0)}, kAfterLastRun, size));
    EXPECT_EQ(first_text(std::get<text::TransformedGroup>(drawing(0).items[0]))->size, 11) << size;
  }
}

// Display math: where the box lands in a 400 pt line for each setting.
TEST_F(ParagraphMathTest, DisplayPlacement) {
  const MathBox x = measure("x", 10, true);
  const MathBox y = measure("y", 10, true);
  struct Case {
    std::string name;
    std::optional<oxml::CT_MathPr> settings;
    std::optional<oxml::MathJustification> own;
    std::vector<std::string> equations;
    double x;
    double pre;
    double post;
  };
  // Generic in its argument, as each lambda passed in has a type of its own. It starts from
  // default settings, so a case states only the fields it changes.
  auto pr = [](auto set) {
    oxml::CT_MathPr p;
    set(p);
    return std::optional<oxml::CT_MathPr>(p);
  };
  const double mid = (400 - x.width) / 2;
  std::vector<Case> cases;
  cases.push_back(
      {"no settings: centred, 8.36 pt down, nothing below", std::nullopt, std::nullopt, {"x"}, mid, 8.36, 0});
  // 1440 twentieths of a point are 72 pt, so the equation starts there when it is justified to the
  // left.
  cases.push_back({"left margin 1440, defJc left", pr([](auto& p) {
                     p.l_margin = 1440;
                     p.def_jc = oxml::MathJustification::Left;
                   }),
                   std::nullopt, {"x"}, 72, 8.36, 0});
  // The intra spacing is added to the left margin: 72 + 240 / 20 = 84.
  cases.push_back({"intraSp 240 adds 12 pt", pr([](auto& p) {
                     p.l_margin = 1440;
                     p.intra_sp = 240;
                     p.def_jc = oxml::MathJustification::Left;
                   }),
                   std::nullopt, {"x"}, 84, 8.36, 0});
  // The margins are 10 and 20 pt, which leaves 370 of the 400. The right edge of the equation then
  // lies at 380, and its left edge at 10 + 370 - x.width.
  cases.push_back({"right, with margins", pr([](auto& p) {
                     p.l_margin = 200;
                     p.r_margin = 400;
                     p.def_jc = oxml::MathJustification::Right;
                   }),
                   std::nullopt, {"x"}, 10 + (400 - 30 - x.width), 8.36, 0});
  cases.push_back({"the paragraph's own justification wins",
                   pr([](auto& p) { p.def_jc = oxml::MathJustification::Right; }),
                   oxml::MathJustification::Left, {"x"}, 0, 8.36, 0});
  // 100 and 60 twentieths are 5 and 3 pt. The first replaces the default of 8.36 and is not added
  // to it.
  cases.push_back({"pre and post spacing", pr([](auto& p) {
                     p.pre_sp = 100;
                     p.post_sp = 60;
                   }),
                   std::nullopt, {"x"}, mid, 5, 3});
  for (Case& c : cases) {
    settings = c.settings;
    cursor = 0;
    items.clear();
    std::vector<CT_OMath> eqs;
    for (const std::string& t : c.equations) eqs.push_back(omath({run(t)}));
    ParagraphEquation e = display_eq(0, 0, std::move(eqs));
    std::get<CT_OMathPara>(e.content).properties.justification = c.own;
    ASSERT_TRUE(call({e}, kAfterLastRun, 10, 400)) << c.name;
    ASSERT_EQ(items.size(), 2u) << c.name;  // first content: no break before, one after
    EXPECT_TRUE(std::holds_alternative<ri::LineBreak>(items[1])) << c.name;
    const ri::InlineDrawing& d = drawing(0);
    // The drawing is as wide as the line whatever the justification. The place of the equation is
    // inside it, in the transform of the joined group, and the spacing before and after is part of
    // the height and the baseline.
    EXPECT_NEAR(d.width, 400, 1e-9) << c.name;
    EXPECT_NEAR(*d.baseline, c.pre + x.ascent, 1e-9) << c.name;
    EXPECT_NEAR(d.height, c.pre + x.height() + c.post, 1e-9) << c.name;
    const auto& joined = group_at(std::get<text::TransformedGroup>(d.items[0]), 0);
    EXPECT_NEAR(joined.transform.e, c.x, 1e-9) << c.name;
    EXPECT_NEAR(joined.transform.f, c.pre, 1e-9) << c.name;
  }
  // Two equations of one math paragraph side by side, interSp 200 apart.
  settings = pr([](auto& p) { p.inter_sp = 200; });
  cursor = 0;
  items.clear();
  // Any item already in the list makes display math start on a new line, so the result is tab,
  // break, drawing, break.
  items.push_back(ri::Tab{});
  ASSERT_TRUE(call({display_eq(0, 0, {omath({run("x")}), omath({run("y")})})}, kAfterLastRun, 10, 400));
  ASSERT_EQ(items.size(), 4u);  // a break before, as the list was not empty
  EXPECT_TRUE(std::holds_alternative<ri::LineBreak>(items[1]));
  const auto& outer = std::get<text::TransformedGroup>(std::get<ri::InlineDrawing>(items[2]).items[0]);
  const auto& joined = group_at(outer, 0);
  // The equations are joined into one row with 200 / 20 = 10 pt between them, and the next check
  // shows that the row is centred as a whole.
  EXPECT_NEAR(group_at(joined, 1).transform.e - group_at(joined, 0).transform.e, x.width + 10, 1e-9);
  EXPECT_NEAR(joined.transform.e, (400 - x.width - 10 - y.width) / 2, 1e-9);
}

TEST_F(ParagraphMathTest, WideAndEmptyDisplayMath) {
  std::string wide(80, 'm');
  settings = oxml::CT_MathPr{};
  settings->l_margin = 100;
  ASSERT_TRUE(call({display_eq(0, 0, {omath({run(wide)})})}, kAfterLastRun, 10, 100));
  // The equation is wider than the 100 pt line, so the drawing grows to the width of the equation.
  // Centring would give a negative offset; the equation starts at the left margin instead, 100 /
  // 20 = 5 pt.
  const MathBox w = measure(wide, 10, true);
  ASSERT_GT(w.width, 100);
  EXPECT_NEAR(drawing(0).width, w.width, 1e-9);
  EXPECT_NEAR(group_at(std::get<text::TransformedGroup>(drawing(0).items[0]), 0).transform.e, 5, 1e-9);

  settings.reset();
  cursor = 0;
  items.clear();
  // A math paragraph without equations still takes up its line: a drawing with no content, as high
  // as the default space of 8.36 above, with its baseline at the bottom and a break after it.
  ASSERT_TRUE(call({display_eq(0, 0, {})}, kAfterLastRun, 10, 300));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(drawing(0).items.empty());
  EXPECT_NEAR(drawing(0).width, 300, 1e-9);
  EXPECT_NEAR(*drawing(0).baseline, 8.36, 1e-9);
  EXPECT_NEAR(drawing(0).height, 8.36, 1e-9);
}

TEST_F(ParagraphMathTest, UnrenderableRetainedXmlIsReportedAndStillDrawn) {
  struct Case {
    std::string attribute;
    bool reported;
  };
  // Namespace declarations have no effect on what is drawn, so they are not reported; another
  // retained attribute is. The equation is drawn in each case.
  const Case cases[] = {{"w14:foo", true}, {"xmlns:m", false}, {"xmlns", false}};
  for (const Case& c : cases) {
    cursor = 0;
    items.clear();
    // The diagnostics are shared by the cases too, and a message left from the first would fail
    // the other two.
    diagnostics.clear();
    ParagraphEquation e = inline_eq(2, 3);
    std::get<CT_OMath>(e.content).preservation.attributes.emplace_back(c.attribute, "1");
    ASSERT_TRUE(call({e}, kAfterLastRun));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(texts(std::get<text::TransformedGroup>(drawing(0).items[0])), (std::vector<std::string>{"x"}));
    if (c.reported) {
      ASSERT_EQ(diagnostics.size(), 1u) << c.attribute;
      EXPECT_EQ(diagnostics[0],
                "OfficeMath content at paragraph/run-boundary/2/raw-child/3 was preserved but could not be rendered");
    } else {
      EXPECT_TRUE(diagnostics.empty()) << c.attribute;
    }
  }
}

// intLim and naryLim fill in absent limit locations: integrals (an empty character or
// one of U+222B to U+222E) take intLim, every other operator naryLim.
TEST_F(ParagraphMathTest, SettingsFillInLimitLocations) {
  auto nary = [](std::string ch, std::optional<oxml::MathLimitLocation> at = std::nullopt) {
    oxml::MathNary n;
    n.character = std::move(ch);
    n.limit_location = at;
    n.subscript = arg_text("a");
    n.superscript = arg_text("b");
    return element<MathElementKind::Nary>(std::move(n));
  };
  // The two settings are given opposite values, so an operator that took the wrong one would show
  // up.
  oxml::CT_MathPr pr;
  pr.int_lim = oxml::MathLimitLocation::UnderOver;
  pr.nary_lim = oxml::MathLimitLocation::SubSuperscript;
  std::vector<MathElement> list;
  list.push_back(nary(""));
  list.push_back(nary("\u2211"));
  list.push_back(nary("\u222E"));
  list.push_back(nary("\u2211", oxml::MathLimitLocation::UnderOver));  // set: kept
  oxml::MathFraction f;  // one nested below a fraction and a delimiter
  oxml::MathDelimiter d;
  d.arguments.push_back(arg({nary("")}));
  f.numerator = arg({element<MathElementKind::Delimiter>(std::move(d))});
  list.push_back(element<MathElementKind::Fraction>(std::move(f)));
  // Changes the list in place and goes down into nested arguments, as the last element shows. A
  // location that is already set stays as it is.
  resolve_nary_limit_locations(list, pr);
  auto at = [](const MathElement& e) { return std::get<oxml::MathNary>(e.node).limit_location; };
  EXPECT_EQ(at(list[0]), oxml::MathLimitLocation::UnderOver);
  EXPECT_EQ(at(list[1]), oxml::MathLimitLocation::SubSuperscript);
  EXPECT_EQ(at(list[2]), oxml::MathLimitLocation::UnderOver);
  EXPECT_EQ(at(list[3]), oxml::MathLimitLocation::UnderOver);
  const auto& nested = std::get<oxml::MathDelimiter>(
      std::get<oxml::MathFraction>(list[4].node).numerator.expressions[0].node);
  EXPECT_EQ(at(nested.arguments[0].expressions[0]), oxml::MathLimitLocation::UnderOver);

  // Laid out: the integral's limits stand above and below it, the sum's beside it; the
  // paragraph's own model is left as it was.
  settings = pr;
  std::vector<ParagraphEquation> eqs{ParagraphEquation{0, 0, omath({nary(""), nary("\u2211")})}};
  // Layout has to resolve the limit locations on a copy of its own, because the equations belong
  // to the paragraph. Comparing with this copy afterwards shows that they were not changed.
  const std::vector<ParagraphEquation> before = eqs;
  ASSERT_TRUE(call(eqs, kAfterLastRun, 10));
  EXPECT_EQ(eqs, before);
  const auto& row = std::get<text::TransformedGroup>(drawing(0).items[0]);
  const auto& integral = group_at(group_at(row, 0), 0);   // its operator with limits
  const auto& sum = group_at(group_at(row, 1), 0);
  EXPECT_GT(group_at(integral, 1).transform.f, 0);  // the operator stands below its upper limit
  // The order of the texts tells the two arrangements apart: limits above and below come out as
  // upper, operator, lower, and limits beside it as operator, subscript, superscript.
  EXPECT_EQ(texts(integral), (std::vector<std::string>{"b", "\u222B", "a"}));
  EXPECT_EQ(texts(sum), (std::vector<std::string>{"\u2211", "a", "b"}));
}

TEST_F(ParagraphMathTest, AFailureLeavesTheCursorOnTheEquation) {
  // An empty family resolves to Caladea; a family no database has falls back, so
  // failures come only from a context without faces.
  text::FontContext empty{text::FontDatabase{}};
  MathRequest request{10, 400, text::Color{}, &empty, nullptr};
  const std::vector<ParagraphEquation> eqs{inline_eq(0, 0)};
  auto r = lay_out_paragraph_math(eqs, cursor, kAfterLastRun, items, request, diagnostics);
  ASSERT_FALSE(r);
  // The cursor moves only after success and nothing is appended on failure, so the caller is left
  // with the state it had before the call.
  EXPECT_EQ(cursor, 0u);
  EXPECT_TRUE(items.empty());
}

}  // namespace paragraph_math_test
}  // namespace tavro::layout

/*
 * Builds small OfficeMath models, lays them out through lay_out_math_expressions and compares the
 * resulting boxes with numbers worked out by hand. The expected sizes are put together from boxes
 * measured for single texts plus fixed offsets, so the tests check how a construct combines its
 * parts and not the metrics of the fonts. Most tests pass one element through lay(), which unwraps
 * it from the row around it; check() then compares its size and the places of its child groups.
 * Apart from the last two tests, layouts run at 10 pt, and the literal offsets in points are what
 * is expected at that size.
 */
#include "layout/math/math_expressions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "math_fixtures.h"

namespace tavro::layout {
namespace math_expressions_test {

using namespace math_fixtures;
using oxml::MathElementKind;

// What a construct's box must be: its size and where each child lands.
struct Expected {
  double width = 0;
  double ascent = 0;
  double descent = 0;
  std::vector<std::pair<double, double>> at;  // (e, f) of the child groups, in order
};

// MathFixture is a protected base so that the test bodies, which gtest derives from this class,
// can use fonts, context, diagnostics and measure() directly. Each test gets a new object, so
// diagnostics start empty.
class MathExpressionsTest : public ::testing::Test, protected MathFixture {
 protected:
  // The box of a single element, taken out of its one-element list.
  MathBox lay(MathElement e, double s) {
    std::vector<MathElement> list;
    list.push_back(std::move(e));
    // The gap between neighbours is passed as 0, and there is only one element, so the size of the
    // row is also the size of the element.
    auto box = lay_out_math_expressions(list, context, "eq", s, 0);
    EXPECT_TRUE(box);
    // EXPECT_TRUE above records a failure but goes on, so the result must be tested again before
    // it is dereferenced. An empty box comes back in that case.
    if (!box || box->content.children.size() != 1) return MathBox{};
    MathBox inner;
    // The element's own group keeps its transform, which the radical test needs: it looks there
    // for the horizontal scale of the whole construct. The size has to come from the row, as a
    // group carries none.
    inner.content = group_at(box->content, 0);
    inner.width = box->width;
    inner.ascent = box->ascent;
    inner.descent = box->descent;
    return inner;
  }

  // Compares the size first, then matches the child groups with x.at by their order. Anything that
  // is not a group, such as a fraction bar, is skipped and takes no index, so lines have to be
  // checked by the caller.
  void check(const MathBox& box, const Expected& x, const std::string& name) {
    EXPECT_NEAR(box.width, x.width, 1e-9) << name;
    EXPECT_NEAR(box.ascent, x.ascent, 1e-9) << name;
    EXPECT_NEAR(box.descent, x.descent, 1e-9) << name;
    std::size_t g = 0;
    for (const text::PageItem& item : box.content.children) {
      const auto* child = std::get_if<text::TransformedGroup>(&item);
      if (child == nullptr) continue;
      // Stops before x.at is read past its end when there are more groups than expected. ASSERT
      // returns only from this helper, so the calling test goes on with its next case.
      ASSERT_LT(g, x.at.size()) << name;
      EXPECT_NEAR(child->transform.e, x.at[g].first, 1e-9) << name << " child " << g;
      EXPECT_NEAR(child->transform.f, x.at[g].second, 1e-9) << name << " child " << g;
      ++g;
    }
    // Catches the opposite case, in which the box has fewer groups than expected.
    EXPECT_EQ(g, x.at.size()) << name;
  }
};

MathElement script(MathElementKind kind, std::string base, std::string sc) {
  oxml::MathScript s;
  s.base = arg_text(base);
  s.script = arg_text(sc);
  // The kind is a template argument of element(), so a kind known only at run time needs one
  // branch per value. Both kinds carry a MathScript, and the variant index alone tells them apart.
  // Anything other than Superscript becomes a subscript.
  return kind == MathElementKind::Superscript ? element<MathElementKind::Superscript>(std::move(s))
                                              : element<MathElementKind::Subscript>(std::move(s));
}

MathElement fraction(oxml::MathFractionType type, MathArgument n, MathArgument d) {
  oxml::MathFraction f;
  f.fraction_type = type;
  f.numerator = std::move(n);
  f.denominator = std::move(d);
  return element<MathElementKind::Fraction>(std::move(f));
}

TEST_F(MathExpressionsTest, RunStyles) {
  struct Case {
    std::optional<oxml::MathRunStyle> style;
    bool normal;
    std::uint8_t bold, italic;
  };
  // A run without a style comes out italic, and Plain has to be asked for to get upright letters.
  const Case cases[] = {
      {std::nullopt, false, 0, 1},
      {oxml::MathRunStyle::Plain, false, 0, 0},
      {oxml::MathRunStyle::Bold, false, 1, 0},
      {oxml::MathRunStyle::BoldItalic, false, 1, 1},
      {oxml::MathRunStyle::BoldItalic, true, 0, 0},  // normal wins over the style
  };
  for (const Case& c : cases) {
    MathElement e = run("x", c.style);
    // Index 0 is the run alternative, because run() selects it by MathElementKind::Run. The
    // property is either true or absent here; an explicit false is not tried.
    std::get<0>(e.node).properties.normal = c.normal ? std::optional<bool>(true) : std::nullopt;
    const MathBox b = lay(std::move(e), 10);
    const text::PlainText* t = first_text(b.content);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->bold, c.bold);
    EXPECT_EQ(t->italic, c.italic);
  }
  // A literal run loses its italics too, although its style asks for them.
  MathElement literal = run("x", oxml::MathRunStyle::BoldItalic);
  std::get<0>(literal.node).properties.literal = true;
  EXPECT_EQ(first_text(lay(std::move(literal), 10).content)->italic, 0);
}

TEST_F(MathExpressionsTest, ScriptsLimitsAndFractions) {
  const double s = 10;
  const MathBox x = measure("x", s, true);
  // Scripts and limits are set at 0.7 of the text size, so 7 pt here. They are measured at that
  // size and not scaled from a 10 pt box.
  const MathBox two = measure("2", 0.7 * s, true);
  const MathBox a = measure("a", s, true);
  const MathBox b = measure("b", s, true);
  const MathBox la = measure("a", 0.7 * s, true);
  // The slash is measured upright, unlike the letters, because a linear fraction draws it as an
  // operator.
  const MathBox slash = measure("/", s);
  struct Case {
    std::string name;
    MathElement element;
    Expected expected;
  };
  std::vector<Case> cases;
  {  // x squared: the script at 7 pt, 4.3 pt up and 0.6 pt after the base.
    // The ascent is the larger of what the base and the raised script reach. With a base ascent of
    // 9 and a script ascent of 6.3, it is max(9, 10.6) = 10.6: the base moves down 1.6 and the
    // script starts at 0. Child offsets run from the top of the box, so each is asc minus the
    // height of that child's top over the baseline.
    const double asc = std::max(x.ascent, 4.3 + two.ascent);
    cases.push_back({"superscript", script(MathElementKind::Superscript, "x", "2"),
                     {x.width + 0.6 + two.width, asc, std::max(x.descent, std::max(two.descent - 4.3, 0.0)),
                      {{0, asc - x.ascent}, {x.width + 0.6, asc - 4.3 - two.ascent}}}});
  }
  {  // a subscript never lifts the ascent above what it reaches over 1.8 pt
    // The script's baseline lies 1.8 pt below that of the base, so its top reaches two.ascent -
    // 1.8 above it. With a base ascent of 9 and a script ascent of 6.3, the ascent stays 9 and the
    // script's top is at 9 + 1.8 - 6.3 = 4.5.
    const double asc = std::max(x.ascent, std::max(two.ascent - 1.8, 0.0));
    cases.push_back({"subscript", script(MathElementKind::Subscript, "x", "2"),
                     {x.width + 0.6 + two.width, asc, std::max(x.descent, 1.8 + two.descent),
                      {{0, asc - x.ascent}, {x.width + 0.6, asc + 1.8 - two.ascent}}}});
  }
  {  // an empty numerator: ascent 0.5775 s
    // At 10 pt this is 5.775, the same as 5.5 + 0.275 in the full bar fraction below with a
    // numerator height of 0. The empty numerator still gets a group, with no width, so it is
    // centred at w / 2.
    const double asc = 0.5775 * s;
    const double w = b.width + 1.2;
    cases.push_back({"bar fraction, empty numerator", fraction(oxml::MathFractionType::Bar, arg({}), arg_text("b")),
                     {w, asc, std::max(b.height() - 3.6, 0.0), {{w / 2, 0}, {0.6, asc - 3.6}}}});
    // check() skips lines, so this compares the geometry alone. Whether a bar is drawn is tested
    // in FractionBarsAndSlashes.
    cases.push_back({"no-bar fraction, same geometry",
                     fraction(oxml::MathFractionType::NoBar, arg({}), arg_text("b")),
                     {w, asc, std::max(b.height() - 3.6, 0.0), {{w / 2, 0}, {0.6, asc - 3.6}}}});
  }
  {
    // The numerator sits at the top and the denominator's top is 3.6 pt above the baseline, which
    // leaves b.height() - 3.6 below it. The wider part gets 0.6 pt on either side: for widths of 5
    // and 7, w is 8.2, the numerator starts at 1.6 and the denominator at 0.6.
    const double asc = a.height() + 5.5 + 0.275;
    const double w = std::max(a.width, b.width) + 1.2;
    cases.push_back({"bar fraction", fraction(oxml::MathFractionType::Bar, arg_text("a"), arg_text("b")),
                     {w, asc, std::max(b.height() - 3.6, 0.0),
                      {{(w - a.width) / 2, 0}, {(w - b.width) / 2, asc - 3.6}}}});
  }
  {  // a/b: three boxes in a row, no gaps
    const double asc = std::max({a.ascent, b.ascent, slash.ascent});
    cases.push_back({"linear fraction", fraction(oxml::MathFractionType::Linear, arg_text("a"), arg_text("b")),
                     {a.width + slash.width + b.width, asc, std::max({a.descent, b.descent, slash.descent}),
                      {{0, asc - a.ascent}, {a.width, asc - slash.ascent}, {a.width + slash.width, asc - b.ascent}}}});
  }
  {  // the base's top 2.9 pt above the limit box's bottom
    oxml::MathLimit l;
    l.base = arg_text("x");
    l.limit = arg_text("a");
    // The two boxes overlap by 2.9 pt and the narrower one is centred over the wider. The baseline
    // stays that of the base, so an upper limit adds to the ascent only and a lower limit to the
    // descent only.
    const double w = std::max(x.width, la.width);
    // The limit is copied here and moved into the lower limit below, so this case has to be built
    // first.
    cases.push_back({"upper limit", element<MathElementKind::UpperLimit>(l),
                     {w, x.ascent + la.height() - 2.9, x.descent,
                      {{(w - la.width) / 2, 0}, {(w - x.width) / 2, la.height() - 2.9}}}});
    cases.push_back({"lower limit", element<MathElementKind::LowerLimit>(std::move(l)),
                     {w, x.ascent, x.descent + la.height() - 2.9,
                      {{(w - x.width) / 2, 0}, {(w - la.width) / 2, x.height() - 2.9}}}});
  }
  for (Case& c : cases) {
    // The element is moved out of its case, which is why the loop takes the cases by non-const
    // reference. Each can be laid out only once.
    const MathBox box = lay(std::move(c.element), s);
    check(box, c.expected, c.name);
  }
}

TEST_F(MathExpressionsTest, FractionBarsAndSlashes) {
  const MathBox bar = lay(fraction(oxml::MathFractionType::Bar, arg_text("a"), arg_text("b")), 10);
  ASSERT_EQ(count_lines(bar.content), 1u);
  // The bar is the last child, after the groups of the numerator and the denominator. It stops 0.3
  // pt short of either edge and lies on the baseline, whose distance from the top of the box is
  // the ascent.
  const auto& line = std::get<text::Line>(bar.content.children.back());
  EXPECT_NEAR(line.from.x, 0.3, 1e-9);
  EXPECT_NEAR(line.to.x, bar.width - 0.3, 1e-9);
  EXPECT_NEAR(line.from.y, bar.ascent, 1e-9);
  EXPECT_NEAR(line.width, 0.55, 1e-9);
  EXPECT_FALSE(line.dash);
  EXPECT_EQ(count_lines(lay(fraction(oxml::MathFractionType::NoBar, arg_text("a"), arg_text("b")), 10).content), 0u);
  // A skewed fraction is expected to give the same three texts in a row as a linear one.
  const MathBox linear = lay(fraction(oxml::MathFractionType::Skewed, arg_text("a"), arg_text("b")), 10);
  EXPECT_EQ(texts(linear.content), (std::vector<std::string>{"a", "/", "b"}));
  // the slash stands upright
  EXPECT_EQ(std::get<text::PlainText>(group_at(linear.content, 1).children[0]).italic, 0);
}

TEST_F(MathExpressionsTest, Accents) {
  const double s = 10;
  const MathBox x = measure("x", s, true);
  struct Case {
    std::string character;
    std::string drawn;  // empty: a bar
  };
  // An empty character stands for the combining circumflex. The bar is drawn for a single low
  // line, macron or overline only; the last case shows that a longer string that starts with a
  // macron stays text.
  const Case cases[] = {
      {"", "\u0302"},
      {"\u0303", "\u0303"},
      {"\u0332", ""},  // a low line is drawn over the base too
      {"\u00AF", ""},
      {"\u0305", ""},
      {"\u00AF\u00AF", "\u00AF\u00AF"},  // two characters: text
  };
  for (const Case& c : cases) {
    oxml::MathAccent acc;
    acc.character = c.character;
    acc.base = arg_text("x");
    const MathBox box = lay(element<MathElementKind::Accent>(std::move(acc)), s);
    // The bar takes 1.15 pt on top of the base, whatever the font. Its centre is at 0.275, half
    // its width of 0.55, so its upper edge meets the top of the box. The base is child 0 and the
    // line child 1.
    if (c.drawn.empty()) {
      EXPECT_NEAR(box.ascent, x.ascent + 1.15, 1e-9) << c.character;
      EXPECT_NEAR(group_at(box.content, 0).transform.f, 1.15, 1e-9);
      ASSERT_EQ(count_lines(box.content), 1u);
      const auto& line = std::get<text::Line>(box.content.children[1]);
      EXPECT_NEAR(line.from.y, 0.275, 1e-9);
      EXPECT_NEAR(line.to.x, x.width, 1e-9);
      EXPECT_NEAR(line.width, 0.55, 1e-9);
    } else {
      // A mark drawn as text is measured upright at 7 pt. It stands at the top, the base 2.62 pt
      // lower, and the narrower of the two is centred: with widths of 5 for the base and 3 for the
      // mark, the mark starts at 1.
      const MathBox a = measure(c.drawn, 0.7 * s);
      const double w = std::max(x.width, a.width);
      check(box,
            {w, x.ascent + 2.62, std::max(x.descent, a.descent), {{(w - a.width) / 2, 0}, {(w - x.width) / 2, 2.62}}},
            c.character);
      EXPECT_EQ(texts(box.content).front(), c.drawn);
      EXPECT_EQ(first_text(box.content)->size, 7);
    }
  }
}

TEST_F(MathExpressionsTest, SubSuperscriptsAfterAndBeforeTheBase) {
  const double s = 10;
  const MathBox x = measure("x", s, true);
  const MathBox i = measure("i", 7, true);
  // Two letters make the superscript differ in width from the subscript, so the test can tell that
  // the space kept for the scripts is the width of the wider one.
  const MathBox n = measure("nn", 7, true);
  const double asc = std::max(x.ascent, 4.3 + n.ascent);
  const double desc = std::max(x.descent, 1.8 + i.descent);
  const double w = std::max(i.width, n.width);
  for (const bool pre : {false, true}) {
    oxml::MathSubSuperscript e;
    e.base = arg_text("x");
    e.subscript = arg_text("i");
    e.superscript = arg_text("nn");
    MathElement el = pre ? element<MathElementKind::PreSubSuperscript>(std::move(e))
                         : element<MathElementKind::SubSuperscript>(std::move(e));
    // Before the base, the scripts start at 0 and the base follows after w + 0.6; for w = 6 that
    // is 6.6. After the base, they start at x.width + 0.6. In both forms the scripts share a left
    // edge and the children come in the order base, superscript, subscript.
    const double bx = pre ? w + 0.6 : 0;
    const double sx = pre ? 0 : x.width + 0.6;
    check(lay(std::move(el), s),
          {x.width + 0.6 + w, asc, desc,
           {{bx, asc - x.ascent}, {sx, asc - 4.3 - n.ascent}, {sx, asc + 1.8 - i.ascent}}},
          pre ? "pre" : "post");
  }
}

TEST_F(MathExpressionsTest, Radicals) {
  const double s = 10;
  const MathBox sign = measure("\u221A", s);
  const MathBox x = measure("x", s, true);
  // The degree is a script of a script: 0.7 * 0.7 = 0.49 of the text size.
  const MathBox three = measure("3", 0.49 * s, true);
  struct Case {
    std::string name;
    MathArgument base;
    MathArgument degree;
    bool hide_degree;
    double stretch;     // 1: unstretched
    double ox;
  };
  // Every text box of one face has the same height, so any base but an empty one needs
  // a taller sign.
  const double x_stretch = (x.height() + 1.2 + 0.55) / sign.height();
  ASSERT_GT(x_stretch, 1);
  // A tall base: a fraction tower many times the sign's height.
  MathArgument tower = arg_text("x");
  // Each round puts the tower so far over one more x, so six rounds stack seven letters. That
  // needs a stretch well above the limit of 4 and shows that the limit holds.
  for (int k = 0; k < 6; ++k) tower = arg({fraction(oxml::MathFractionType::Bar, tower, arg_text("x"))});
  std::vector<Case> cases;
  cases.push_back({"empty degree", arg({}), arg({}), false, 1, 0});
  cases.push_back({"hidden degree", arg_text("x"), arg_text("3"), true, x_stretch, 0});
  // The degree pushes the sign to the right by 0.65 of its own width, not the full width, so the
  // two overlap.
  cases.push_back({"one-digit degree", arg_text("x"), arg_text("3"), false, x_stretch, 0.65 * three.width});
  cases.push_back({"tall base stretches at most 4 times", tower, arg({}), false, 4, 0});
  for (Case& c : cases) {
    oxml::MathRadical r;
    r.base = c.base;
    r.degree = c.degree;
    r.hide_degree = c.hide_degree;
    const MathBox box = lay(element<MathElementKind::Radical>(std::move(r)), s);
    // The whole radical is narrowed to 0.9 of its width by the transform of its own group, so the
    // coordinates of the children are still those before narrowing.
    EXPECT_EQ(box.content.transform, (text::Transform{0.9, 0, 0, 1, 0, 0})) << c.name;
    const text::TransformedGroup& sign_group = group_at(box.content, 0);
    // Group 0 is the sign even when there is a degree.
    EXPECT_NEAR(sign_group.transform.e, c.ox, 1e-9) << c.name;
    // A sign that is not stretched is widened by 1.1 instead; a stretched one keeps its width. The
    // vertical offset is copied from the result, as only the two scales are compared below.
    const text::Transform expected_sign =
        c.stretch == 1 ? text::Transform{1.1, 0, 0, 1, c.ox, sign_group.transform.f}
                       : text::Transform{1, 0, 0, c.stretch, c.ox, sign_group.transform.f};
    EXPECT_EQ(sign_group.transform.a, expected_sign.a) << c.name;
    EXPECT_NEAR(sign_group.transform.d, expected_sign.d, 1e-9) << c.name;
    const std::size_t groups = std::count_if(box.content.children.begin(), box.content.children.end(),
                                             [](const text::PageItem& i) {
                                               return std::holds_alternative<text::TransformedGroup>(i);
                                             });
    EXPECT_EQ(groups, c.ox > 0 ? 3u : 2u) << c.name;  // sign, base and a degree only when it has width
    EXPECT_EQ(count_lines(box.content), 1u) << c.name;
  }
  // The plain square root of x in numbers.
  oxml::MathRadical r;
  r.base = arg_text("x");
  r.hide_degree = true;
  const MathBox root = lay(element<MathElementKind::Radical>(std::move(r)), s);
  EXPECT_NEAR(root.width, 0.9 * (sign.width + x.width), 1e-9);
  // The 1.75 is the space of 1.2 and the rule of 0.55 over the base. The ascent is the larger of
  // that and the ascent of the stretched sign.
  EXPECT_NEAR(root.ascent, std::max(sign.ascent * x_stretch, x.ascent + 1.75), 1e-9);
  // With the degree hidden, the children are sign, base and rule, so the rule has index 2. It
  // spans the base in coordinates before narrowing, which is why 0.9 appears in the width above
  // but not here.
  const auto& rule = std::get<text::Line>(root.content.children[2]);
  EXPECT_NEAR(rule.from.x, sign.width, 1e-9);
  EXPECT_NEAR(rule.to.x, sign.width + x.width, 1e-9);
  EXPECT_NEAR(rule.from.y, root.ascent - x.ascent - 0.6, 1e-9);
}

TEST_F(MathExpressionsTest, Matrices) {
  const double s = 10;
  const MathBox a = measure("a", s, true);
  const MathBox w = measure("www", s, true);
  auto row = [](std::vector<std::string> cells) {
    oxml::MathMatrixRow r;
    for (const std::string& c : cells) r.cells.push_back(arg_text(c));
    return r;
  };
  struct Case {
    std::string name;
    std::vector<oxml::MathMatrixRow> rows;
    std::optional<std::uint32_t> column_spacing;
    std::optional<std::uint16_t> row_spacing;
    std::optional<oxml::MathBaseJustification> jc;
    double width;
    // Left edges of the cells row by row, one for each cell that the model really has.
    std::vector<double> xs;
  };
  const double h = a.height();
  std::vector<Case> cases;
  cases.push_back({"2x2, default gaps", {row({"a", "a"}), row({"a", "a"})}, std::nullopt, std::nullopt, std::nullopt,
                   2 * a.width + 10.6, {0, a.width + 10.6, 0, a.width + 10.6}});
  // Spacing is given in twentieths of a point, so 200 is 10 pt in place of the default 10.6.
  cases.push_back({"2x2, column spacing 200", {row({"a", "a"}), row({"a", "a"})}, 200, std::nullopt, std::nullopt,
                   2 * a.width + 10, {0, a.width + 10, 0, a.width + 10}});
  // The longest row sets the number of columns, so the width holds three columns and two gaps of
  // 10.6. The short row adds no boxes for the cells it lacks, which leaves four children.
  cases.push_back({"ragged: three columns, a single cell centred in column 0",
                   {row({"www", "a", "a"}), row({"a"})}, std::nullopt, std::nullopt, std::nullopt,
                   w.width + 2 * a.width + 2 * 10.6,
                   {0, w.width + 10.6, w.width + a.width + 21.2, (w.width - a.width) / 2}});
  for (Case& c : cases) {
    oxml::MathMatrix m;
    m.rows = c.rows;
    m.properties.column_spacing = c.column_spacing;
    const MathBox box = lay(element<MathElementKind::Matrix>(std::move(m)), s);
    EXPECT_NEAR(box.width, c.width, 1e-9) << c.name;
    ASSERT_EQ(box.content.children.size(), c.xs.size()) << c.name;
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      EXPECT_NEAR(group_at(box.content, i).transform.e, c.xs[i], 1e-9) << c.name << " cell " << i;
    }
    // The last cell is in the second row in all three cases. Its top at exactly h means that rows
    // touch when no row spacing is set.
    EXPECT_NEAR(group_at(box.content, c.xs.size() - 1).transform.f, h, 1e-9) << c.name << " no row gap";
  }
  // The baseline by base justification, with a row gap of 6 pt.
  struct Jc {
    std::optional<oxml::MathBaseJustification> jc;
    double ascent;
  };
  // Two rows of height h and one gap: a row spacing of 120 twentieths is 6 pt.
  const double big = 2 * h + 6;
  // Top and bottom take the baseline of the first and the last row. Centre puts the middle of the
  // matrix level with the middle of a text box: with an ascent of 9 and a descent of 3, big is 30
  // and the ascent 15 + 3 = 18, leaving 12 below. No justification means centre.
  const Jc jcs[] = {{oxml::MathBaseJustification::Top, a.ascent},
                    {oxml::MathBaseJustification::Bottom, big - a.descent},
                    {oxml::MathBaseJustification::Center, big / 2 + (a.ascent - a.descent) / 2},
                    {std::nullopt, big / 2 + (a.ascent - a.descent) / 2}};
  for (const Jc& j : jcs) {
    oxml::MathMatrix m;
    m.rows = {row({"a"}), row({"a"})};
    m.properties.row_spacing = 120;
    m.properties.base_justification = j.jc;
    const MathBox box = lay(element<MathElementKind::Matrix>(std::move(m)), s);
    EXPECT_NEAR(box.ascent, j.ascent, 1e-9);
    EXPECT_NEAR(box.ascent + box.descent, big, 1e-9);
    EXPECT_NEAR(group_at(box.content, 1).transform.f, h + 6, 1e-9);
  }
  // A matrix without rows is still laid out, as a box with no children and no width.
  const MathBox empty = lay(element<MathElementKind::Matrix>(oxml::MathMatrix{}), s);
  EXPECT_TRUE(empty.content.children.empty());
  EXPECT_EQ(empty.width, 0);
}

TEST_F(MathExpressionsTest, NaryOperators) {
  const double s = 10;
  {  // no character: an integral; grown 1.89 unless grow is off
    const std::optional<bool> grows[] = {std::nullopt, true, false};
    for (const std::optional<bool> grow : grows) {
      oxml::MathNary n;
      n.character.clear();
      n.grow = grow;
      n.base = arg_text("x");
      const MathBox box = lay(element<MathElementKind::Nary>(std::move(n)), s);
      const MathBox op = measure("\u222B", s);
      const text::TransformedGroup& op_group = group_at(box.content, 0);
      EXPECT_EQ(std::get<text::PlainText>(op_group.children[0]).text, "\u222B");
      // An absent grow compares unequal to false, so it takes the grown branch like true.
      const double a = grow == false ? 1.1 : 1.89;
      EXPECT_DOUBLE_EQ(op_group.transform.a, a);
      // A grown operator moves the base along by its widened width. With grow off, the base starts
      // at the plain measured width, although the glyph itself is widened by 1.1.
      EXPECT_NEAR(group_at(box.content, 1).transform.e, grow == false ? op.width : op.width * 1.89, 1e-9);
    }
  }
  {  // a sum with limits under and over it
    const MathBox op = measure("\u2211", s);
    const MathBox hi = measure("n", 7, true);
    oxml::MathNary n;
    n.character = "\u2211";
    n.limit_location = oxml::MathLimitLocation::UnderOver;
    n.subscript = arg_text("i");
    n.superscript = arg_text("n");
    n.base = arg_text("x");
    const MathBox box = lay(element<MathElementKind::Nary>(std::move(n)), s);
    // The limits are nested: the outer group holds the upper limit and a stack, and the stack
    // holds the operator and the lower limit. The offset of the lower limit is therefore counted
    // from the top of the operator, not of the whole.
    const text::TransformedGroup& c = group_at(box.content, 0);  // the operator with its limits
    const text::TransformedGroup& upper = group_at(c, 0);
    const text::TransformedGroup& lower_stack = group_at(c, 1);
    EXPECT_NEAR(upper.transform.f, 0, 1e-9);
    EXPECT_NEAR(lower_stack.transform.f, hi.height() + 4.82, 1e-9);  // ends 4.82 pt above the operator
    const text::TransformedGroup& lower = group_at(lower_stack, 1);
    // Grow is unset here, yet the operator counts with its plain measured height: growing widens
    // it and does not make it taller.
    EXPECT_NEAR(lower.transform.f, op.height() + 3, 1e-9);          // starts 3 pt below it
    EXPECT_EQ(texts(box.content), (std::vector<std::string>{"n", "\u2211", "i", "x"}));
  }
  {  // both limits beside: the superscript stands after the subscript
    const MathBox op = measure("\u2211", s);
    const MathBox lo = measure("i", 7, true);
    oxml::MathNary n;
    n.character = "\u2211";
    n.grow = false;
    n.subscript = arg_text("i");
    n.superscript = arg_text("n");
    const MathBox box = lay(element<MathElementKind::Nary>(std::move(n)), s);
    // Here child 0 is the operator with its subscript and child 1 the superscript, so two gaps of
    // 0.6 pt come before the superscript, one ahead of each script.
    const text::TransformedGroup& c = group_at(box.content, 0);
    EXPECT_NEAR(group_at(c, 1).transform.e, op.width + 0.6 + lo.width + 0.6, 1e-9);
  }
  {  // hidden limits are not laid out
    oxml::MathNary n;
    n.hide_subscript = true;
    n.hide_superscript = true;
    n.subscript = arg_text("i");
    n.superscript = arg_text("n");
    const MathBox box = lay(element<MathElementKind::Nary>(std::move(n)), s);
    EXPECT_EQ(texts(box.content), (std::vector<std::string>{"\u222B"}));
  }
}

TEST_F(MathExpressionsTest, Delimiters) {
  const double s = 10;
  struct Case {
    std::string name;
    std::string begin, end;
    std::vector<std::string> args;
    std::vector<std::string> drawn;
  };
  // Arguments are separated by a bar when the model names no separator. An empty opening character
  // draws nothing, and without arguments the two delimiters still appear.
  const Case cases[] = {
      {"three arguments", "(", ")", {"a", "b", "c"}, {"(", "a", "|", "b", "|", "c", ")"}},
      {"no opening glyph", "", ")", {"a"}, {"a", ")"}},
      {"no arguments", "[", "]", {}, {"[", "]"}},
  };
  for (const Case& c : cases) {
    oxml::MathDelimiter d;
    d.begin_character = c.begin;
    d.end_character = c.end;
    for (const std::string& a : c.args) d.arguments.push_back(arg_text(a));
    EXPECT_EQ(texts(lay(element<MathElementKind::Delimiter>(std::move(d)), s).content), c.drawn) << c.name;
  }
  // Around a tall fraction: grown parentheses are stretched, those with grow off keep
  // the text size.
  for (const bool grow : {true, false}) {
    MathArgument tall = arg({fraction(oxml::MathFractionType::Bar, arg_text("a"), arg_text("b"))});
    oxml::MathDelimiter d;
    d.grow = grow;
    d.arguments.push_back(tall);
    const MathBox box = lay(element<MathElementKind::Delimiter>(std::move(d)), s);
    const text::TransformedGroup& open = group_at(box.content, 0);
    if (grow) {
      // The same rule as for the radical sign: a delimiter is either stretched upwards at its own
      // width or left at its height and widened by 1.1.
      EXPECT_EQ(open.transform.a, 1);
      EXPECT_GT(open.transform.d, 1);
    } else {
      EXPECT_EQ(open.transform.a, 1.1);
      EXPECT_EQ(open.transform.d, 1);
    }
  }
}

TEST_F(MathExpressionsTest, PathsNameTheNodeInDiagnostics) {
  std::vector<MathElement> list;
  list.push_back(run("a"));
  list.push_back(run("b"));
  // U+E000 is a private use code point, for which the fonts here have no glyph. It is put in the
  // script of the third element so that the path has several levels to name.
  list.push_back(script(MathElementKind::Superscript, "x", "\uE000"));
  auto box = lay_out_math_expressions(list, context, "paragraph/run-boundary/0/raw-child/0", 11, 1.177);
  ASSERT_TRUE(box);
  ASSERT_EQ(diagnostics.size(), 1u);
  // Indices count from 0, so expression/2 is the third element. The path given by the caller comes
  // first, and a missing glyph is reported without making the layout fail.
  EXPECT_EQ(diagnostics[0],
            "OfficeMath text at paragraph/run-boundary/0/raw-child/0/expression/2/script/expression/0 contains an "
            "unavailable glyph");
  // Neighbours are separated by the gap passed in: the second element starts at the first one's
  // left edge plus its width plus 1.177.
  const double second_x = group_at(box->content, 0).transform.e + measure("a", 11, true).width + 1.177;
  EXPECT_NEAR(group_at(box->content, 1).transform.e, second_x, 1e-9);
}

// A model nested far deeper than any document can be read: the walk stops drawing at
// its own bound, reports it once, and does not exhaust the stack.
TEST_F(MathExpressionsTest, DeepNestingStopsAtTheBound) {
  MathArgument inner = arg_text("x");
  for (int k = 0; k < 20000; ++k) {
    oxml::MathRadical r;
    r.hide_degree = true;
    r.base = std::move(inner);
    // A moved-from vector may hold anything, so inner is set to a new value before the next level
    // is added.
    inner = MathArgument{};
    inner.expressions.push_back(element<MathElementKind::Radical>(std::move(r)));
  }
  auto box = lay_out_math_expressions(inner.expressions, context, "eq", 11, 0);
  ASSERT_TRUE(box);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_NE(diagnostics[0].find("nests more than 128 levels deep and was not drawn"), std::string::npos);
  // rfind from position 0 matches only at the start, so this tests the beginning of the path
  // without depending on the depth at which it ends.
  EXPECT_EQ(diagnostics[0].rfind("OfficeMath content at eq/expression/0/base/expression/0/", 0), 0u);
  // Take the model apart level by level, as its destructor would recurse 20000 deep.
  while (!inner.expressions.empty()) {
    auto* r = std::get_if<oxml::MathRadical>(&inner.expressions[0].node);
    if (r == nullptr) break;
    // The base has to leave its radical before inner is assigned, because r points into inner.
    // What the assignment then destroys is one radical with an empty base. The loop ends at the
    // innermost run, where get_if gives null.
    MathArgument next = std::move(r->base);
    inner = std::move(next);
  }
}

}  // namespace math_expressions_test
}  // namespace tavro::layout

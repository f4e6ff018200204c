// Tests of src/drawing/guide.cpp.
#include "drawing/guide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/str_cat.h"
#include "drawing/geometry_writer.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::drawing {
namespace guide_test {

// The guide list of `xml` (an a:gdLst) written back, or "error: " and the text.
std::string round_trip(std::string_view xml) {
  // read_guide_list expects the reader to stand just after the start tag of the list, so that tag
  // is taken here first.
  xml::Reader reader(xml);
  auto start = reader.next();
  // This text has no "error: " prefix, so a badly built test input cannot be mistaken for an
  // expected guide error.
  if (!start || !start->is_start()) return "no list";
  auto list = read_guide_list(reader, "gdLst");
  if (!list) return "error: " + list.error().to_string();
  std::string out;
  xml::Writer w(out);
  // Reading takes the local name to look for, while writing takes the full name with its prefix.
  write_guide_list("a:gdLst", *list, w);
  return out;
}

// Wraps one formula in a list. The text goes into the attribute unescaped, so a caller must write
// a line break as a character reference if it is to reach the parser as one.
std::string gd(std::string_view fmla) {
  return str_cat({"<a:gdLst><a:gd name=\"g\" fmla=\"", fmla, "\"/></a:gdLst>"});
}

TEST(Guide, FormulasReadAndWriteBack) {
  // Formulas are split at white space and written with single spaces, so tabs, line breaks and
  // outer blanks vanish. Numbers are written in their shortest plain form: +5e3 becomes 5000, and
  // 1e-400, too small for a double, becomes 0 instead of an error. In the longer rows children
  // unknown to the model keep their place, inside a guide as well as between two guides.
  const std::pair<std::string, std::string> cases[] = {
      {gd("val 50000"), gd("val 50000")},
      {gd("*/ w adj1 100000"), gd("*/ w adj1 100000")},
      {gd("  +-\t w  0&#10;h\n"), gd("+- w 0 h")},
      {gd("val 0.5"), gd("val 0.5")},
      {gd("val +5e3"), gd("val 5000")},
      {gd("val 1e-400"), gd("val 0")},
      {gd("val 0x10"), gd("val 0x10")},  // no number: a name
      {"<a:gdLst><a:gd name=\"\" fmla=\"abs -3\"><a:extLst/></a:gd></a:gdLst>",
       "<a:gdLst><a:gd name=\"\" fmla=\"abs -3\"><a:extLst/></a:gd></a:gdLst>"},
      {"<a:gdLst><a:gd name=\"a\" fmla=\"val 1\"/><a:gd name=\"b\" fmla=\"val 2\"/><a:x/>"
       "<a:gd name=\"c\" fmla=\"val 3\"/></a:gdLst>",
       "<a:gdLst><a:gd name=\"a\" fmla=\"val 1\"/><a:gd name=\"b\" fmla=\"val 2\"/><a:x/>"
       "<a:gd name=\"c\" fmla=\"val 3\"/></a:gdLst>"},
      {"<a:gdLst></a:gdLst>", "<a:gdLst/>"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip(in), out) << in;
}

TEST(Guide, FormulaErrors) {
  // Operation names are case-sensitive, and the count of arguments must match exactly. Words such
  // as inf and NaN are refused as non-finite numbers, since taking them for guide names would hide
  // the mistake. A missing name is an error although an empty one is accepted above.
  const std::pair<std::string, std::string> cases[] = {
      {gd("VAL 1"), "error: unknown guide operation: VAL"},
      {gd("val 1 2"), "error: guide operation val expects 1 arguments, got 2"},
      {gd("val"), "error: guide operation val expects 1 arguments, got 0"},
      {gd("+- 1e999 1"), "error: non-finite value: 1e999"},
      {gd("val inf"), "error: non-finite value: inf"},
      {gd("val NaN"), "error: non-finite value: NaN"},
      {gd(" \t "), "error: empty guide formula"},
      {"<a:gdLst><a:gd fmla=\"val 1\"/></a:gdLst>", "error: DrawingML gd requires @name"},
      {"<a:gdLst><a:gd name=\"x\"/></a:gdLst>", "error: DrawingML gd requires @fmla"},
      {"<a:gdLst><a:gd name=\"x\" fmla=\"val 1\">", "error: missing closing a:gd"},
      {"<a:gdLst>", "error: missing closing a:gdLst"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip(in), out) << in;
}

TEST(Guide, OperandValues) {
  EXPECT_EQ(parse_geometry_value("").error(), GeometryError::empty_guide_operand());
  // The whole operand must be a number to become a literal. The leading blank makes this a guide
  // name, blank included; formulas do not meet this case, as they are split at white space first.
  EXPECT_EQ(*parse_geometry_value(" 1"), GeometryValue(GeometryGuideName{" 1"}));
  EXPECT_EQ(*parse_geometry_value("-2.5"), GeometryValue(GeometryLiteral{-2.5}));
  EXPECT_EQ(parse_geometry_value("-Infinity").error(), GeometryError::non_finite_value("-Infinity"));
}

// Builds a list without going through XML and names the guides g0, g1 and so on by position, which
// is how the tests below look up values and errors.
GuideList list_of(std::initializer_list<std::pair<GuideOperation, std::vector<GeometryValue>>> guides) {
  GuideList list;
  int i = 0;
  for (const auto& [op, args] : guides) {
    list.guides.push_back({str_cat({"g", std::to_string(i++)}), op, args});
    // The retained children are held in a vector beside the guides, so each guide gets an entry,
    // here an empty one, to keep the two the same length.
    list.guide_retained.emplace_back();
  }
  return list;
}

GeometryValue lit(double v) { return GeometryLiteral{v}; }
GeometryValue name(const char* n) { return GeometryGuideName{n}; }

// A formula the model cannot evaluate is an error for its shape: no trap, no
// infinity, no NaN ever reaches the values.
TEST(Guide, EvaluationIsBoundedAtTheLimits) {
  // The largest finite double: doubling or squaring it gives infinity, which reaches the overflow
  // cases without special input.
  constexpr double kMax = std::numeric_limits<double>::max();
  // Angles are in 60000ths of a degree, so At2 of 0 and 1 gives 90 degrees, 5400000, and Cos of 10
  // at 180 degrees gives -10. MulDiv gives 21600 * 50000 / 100000 = 10800, and Mod is the root of
  // the sum of squares, so 3, 4, 0 give 5. IfElse takes its third argument when the first is 0.
  // Pin limits the middle argument to the outer two: 150000 becomes 100000 and -5 becomes 0.
  const struct {
    std::pair<GuideOperation, std::vector<GeometryValue>> guide;
    std::optional<double> value;  // nothing: an error naming the guide
  } cases[] = {
      {{GuideOperation::MulDiv, {lit(21600), lit(50000), lit(100000)}}, 10800},
      {{GuideOperation::MulDiv, {lit(1), lit(2), lit(0)}}, std::nullopt},
      {{GuideOperation::MulDiv, {lit(kMax), lit(kMax), lit(1)}}, std::nullopt},
      {{GuideOperation::AddDiv, {lit(1), lit(3), lit(2)}}, 2},
      {{GuideOperation::AddDiv, {lit(1), lit(3), lit(-0.0)}}, std::nullopt},
      {{GuideOperation::AddSub, {lit(kMax), lit(kMax), lit(0)}}, std::nullopt},
      {{GuideOperation::IfElse, {lit(0), lit(1), lit(2)}}, 2},
      {{GuideOperation::Abs, {lit(-7)}}, 7},
      {{GuideOperation::At2, {lit(0), lit(1)}}, 5400000},
      {{GuideOperation::Cos, {lit(10), lit(10800000)}}, -10},
      {{GuideOperation::Max, {lit(-1), lit(3)}}, 3},
      {{GuideOperation::Min, {lit(-1), lit(3)}}, -1},
      {{GuideOperation::Mod, {lit(3), lit(4), lit(0)}}, 5},
      {{GuideOperation::Mod, {lit(kMax), lit(0), lit(0)}}, std::nullopt},
      {{GuideOperation::Pin, {lit(0), lit(150000), lit(100000)}}, 100000},
      {{GuideOperation::Pin, {lit(0), lit(-5), lit(100000)}}, 0},
      {{GuideOperation::Sqrt, {lit(16)}}, 4},
      {{GuideOperation::Sqrt, {lit(-1)}}, std::nullopt},
      {{GuideOperation::Tan, {lit(2), lit(2700000)}}, 2},
      {{GuideOperation::Sin, {lit(kMax), lit(5400000)}}, kMax},
      {{GuideOperation::Val, {name("w")}}, 100},
      {{GuideOperation::Val, {name("nowhere")}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh map for each case, because evaluation adds its results to it and g0 would otherwise
    // remain from the case before.
    GuideValues values{{"w", 100}};
    const GuideList list = list_of({c.guide});
    auto r = evaluate_guide_list(list, values);
    const std::string what(guide_operation_token(c.guide.first));
    if (!c.value) {
      // ASSERT stops here, because the next line asks for an error that a successful result does
      // not have.
      ASSERT_FALSE(r.ok()) << what;
      // The error names the guide being computed, g0, even when the cause is an operand, such as
      // the unknown name nowhere.
      EXPECT_EQ(r.error(), GeometryError::non_finite_value("g0")) << what;
      // A failed guide must leave no entry behind, or later formulas could pick up a bad value.
      EXPECT_EQ(values.count("g0"), 0u) << what;
    } else {
      ASSERT_TRUE(r.ok()) << what;
      // The tolerance has a relative part for large results, since a fixed one would mean nothing
      // near kMax, and an absolute part for an expected 0, where the relative part vanishes.
      EXPECT_NEAR(values.at("g0"), *c.value, std::fabs(*c.value) * 1e-12 + 1e-6) << what;
    }
  }
  // Later guides see earlier ones; a name may be given again.
  GuideValues values{{"w", 100}};
  // g0 takes the value of w, 100, and g1 is then 100 + 1 - 0 = 101. This works only if each result
  // enters the map before the next guide is evaluated.
  const GuideList chain = list_of({{GuideOperation::Val, {name("w")}}, {GuideOperation::AddSub, {name("g0"), lit(1), lit(0)}}});
  ASSERT_TRUE(evaluate_guide_list(chain, values).ok());
  EXPECT_EQ(values.at("g1"), 101);
}

}  // namespace guide_test
}  // namespace tavro::drawing

/*
 * Checks how cached series values become stacked bands, zero-filled points and value domains.
 * Points carry their category index, because caches may be sparse and declare more points than
 * they hold. Stacking turns each point into a base and a top, and the domain is then taken over
 * those ends. Plot kind, grouping and the treatment of blanks decide which of these steps apply,
 * and scatter series are handled apart by pairing x with y. Totals or values that are not finite
 * must end in an error.
 */
#include "chart/series_stacking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chart_fixtures.h"
#include "core/number_format.h"

namespace tavro::chart {
namespace series_stacking_test {

using testing::outcome;

// An empty idx leaves the positions implied by order, and a count of 0 means the number of values.
// A larger count declares points that have no cached value.
ChartDataReference numbers(std::vector<double> v, std::vector<uint32_t> idx = {}, uint32_t count = 0) {
  ChartDataReference r;
  r.formula = "A1";
  r.format_code = "General";
  r.point_count = count ? count : static_cast<uint32_t>(v.size());
  r.point_indices = std::move(idx);
  r.numbers = std::move(v);
  return r;
}

ChartSeries series_of(std::vector<double> v, std::vector<uint32_t> idx = {}, uint32_t count = 0) {
  ChartSeries s;
  s.values.reference = numbers(std::move(v), std::move(idx), count);
  return s;
}

SeriesPoints pts(uint32_t count, std::vector<SeriesPoint> p) { return {count, std::move(p)}; }

// Writes each series as a bracketed list of index:base..top, with a space after every point.
std::string dump(const std::vector<std::vector<StackedPoint>>& lists) {
  std::string out;
  for (const auto& l : lists) {
    out += "[";
    for (const StackedPoint& p : l)
      out += std::to_string(p.index) + ":" + format_double_shortest(p.base) + ".." + format_double_shortest(p.top) + " ";
    out += "]";
  }
  return out;
}

TEST(StackSeriesValues, SignsStackApartAndPercentDividesBySignTotal) {
  // Category 0 holds 1 and 3, category 1 holds 2 and -4. The first pair stacks to 1..4. In the
  // second the signs differ, so both bands start at 0.
  const std::vector<SeriesPoints> two = {pts(2, {{0, 1}, {1, 2}}), pts(2, {{0, 3}, {1, -4}})};
  struct Case {
    // In percent mode each value is divided by the total of its own sign: 1 / 4 = 0.25 in category
    // 0, while 2 / 2 and -4 / 4 give 1 and -1 in category 1. Without stacking each base is 0.
    bool stacked, percent;
    std::string bands;
    ValueDomain domain;
  } cases[] = {
      {true, false, "[0:0..1 1:0..2 ][0:1..4 1:0..-4 ]", {-4, 4}},
      {true, true, "[0:0..0.25 1:0..1 ][0:0.25..1 1:0..-1 ]", {-1, 1}},
      {false, false, "[0:0..1 1:0..2 ][0:0..3 1:0..-4 ]", {-4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stacked) + std::to_string(c.percent));
    auto bands = stack_series_values(two, c.stacked, c.percent);
    ASSERT_TRUE(bands);
    EXPECT_EQ(dump(*bands), c.bands);
    EXPECT_EQ(*stacked_value_domain(*bands), c.domain);
  }
  // A category whose values are all 0 keeps its zeros; -0 counts with the positives.
  auto zeros = stack_series_values(std::vector{pts(1, {{0, 0}}), pts(1, {{0, -0.0}})}, true, true);
  ASSERT_TRUE(zeros);
  // Dividing by a total of 0 would give NaN, so the bands stay at 0..0.
  EXPECT_EQ(dump(*zeros), "[0:0..0 ][0:0..0 ]");
  // A domain with no extent could not be mapped to coordinates, so 0..0 is widened to 0..1.
  EXPECT_EQ(*stacked_value_domain(*zeros), (ValueDomain{0, 1}));
}

TEST(StackSeriesValues, OverflowingTotalsFail) {
  const double big = std::numeric_limits<double>::max();
  const std::vector<SeriesPoints> huge = {pts(1, {{0, big}}), pts(1, {{0, big}})};
  // Each value is finite, but the sum of two largest doubles is infinite. Percent mode needs the
  // same total and so fails too, with its own message.
  EXPECT_EQ(outcome(stack_series_values(huge, true, false)),
            "error: ChartML chart geometry aggregate has invalid value: stacked value total is nonfinite");
  EXPECT_EQ(outcome(stack_series_values(huge, true, true)),
            "error: ChartML chart geometry aggregate has invalid value: stacked percentage total is nonfinite");
  // Bands handed in directly are checked again, since they need not come from the stacking
  // function.
  EXPECT_EQ(outcome(stacked_value_domain(std::vector<std::vector<StackedPoint>>{{{0, 0, INFINITY}}})),
            "error: ChartML chart geometry domain has invalid value: aggregate produced a nonfinite value");
}

TEST(FillBlankPointsWithZero, NeighboursAndEnds) {
  auto filled = fill_blank_points_with_zero(std::vector{pts(10, {{3, 5}, {4, 6}})}, 10);
  ASSERT_EQ(filled.size(), 1u);
  // Zeros go only beside existing points and at both ends: 0, 2, 5 and 9. Indices 1 and 6 to 8 are
  // not stored, as a line between two zeros already passes through them.
  EXPECT_EQ(filled[0], pts(10, {{0, 0}, {2, 0}, {3, 5}, {4, 6}, {5, 0}, {9, 0}}));
  // Indices come from every series; a repeated index keeps the later value.
  auto two = fill_blank_points_with_zero(std::vector{pts(3, {{1, 1}, {1, 7}}), pts(3, {})}, 3);
  EXPECT_EQ(two[0], pts(3, {{0, 0}, {1, 7}, {2, 0}}));
  // The empty series gets a zero at index 1 as well, because the first series has a point there.
  // Both lists then share the same indices.
  EXPECT_EQ(two[1], pts(3, {{0, 0}, {1, 0}, {2, 0}}));
}

TEST(ChartValueDomain, Table) {
  struct Case {
    std::vector<double> values;
    // Zero is added to the range only on request, so 5..9 becomes 0..9 and -3..-1 becomes -3..0. A
    // flat range is widened by half its value on both sides, 7 giving 3.5..10.5; flat zero gives
    // 0..1 with this flag and -1..1 without.
    bool include_zero;
    std::string expected;
  } cases[] = {
      {{5, 9, 7}, false, "5..9"},
      {{5, 9, 7}, true, "0..9"},
      {{7, 7}, false, "3.5..10.5"},
      {{0, 0}, true, "0..1"},
      {{0}, false, "-1..1"},
      {{-3, -1}, true, "-3..0"},
      {{}, false, "error: ChartML c:numCache has invalid value: cached series contain no points"},
      {{1, NAN}, false, "error: ChartML chart geometry cache has invalid value: NaN"},
      {{-INFINITY}, true, "error: ChartML chart geometry cache has invalid value: -inf"},
  };
  for (const Case& c : cases) {
    auto d = chart_value_domain(c.values, c.include_zero);
    EXPECT_EQ(d ? format_double_shortest(d->minimum) + ".." + format_double_shortest(d->maximum) : outcome(d),
              c.expected);
  }
}

TEST(ChartCategoryCount, LargestReferenceAndEmptyPlots) {
  ChartSeries a = series_of({1, 2});
  ChartSeries b = series_of({1}, {0}, 5);  // declared count 5
  // The declared count decides: b holds one value but claims 5 points.
  EXPECT_EQ(*chart_category_count(std::vector{a, b}), 5u);
  ChartSeries with_categories = series_of({1});
  with_categories.categories = ChartDataSource{numbers({1, 2, 3, 4}), {}, {}};
  // The category reference counts as well, so its 4 labels outweigh the single value.
  EXPECT_EQ(*chart_category_count(std::vector{with_categories}), 4u);
  ChartSeries empty = series_of({});
  EXPECT_EQ(outcome(chart_category_count(std::vector{empty, empty})),
            "error: ChartML c:ser has invalid value: cached series contain no points");
  auto points = collect_series_points(std::vector{empty, a});
  ASSERT_TRUE(points);
  // A series without points keeps its place in the result, so positions still match the input
  // series.
  EXPECT_EQ((*points)[0], pts(0, {}));
  EXPECT_EQ((*points)[1], pts(2, {{0, 1}, {1, 2}}));
}

TEST(PlotValueDomain, ByKindAndGrouping) {
  auto plot = [](PlotFamilyKind kind, std::vector<ChartSeries> s) {
    PlotFamily p;
    p.kind = kind;
    p.series = std::move(s);
    return p;
  };
  const std::vector<ChartSeries> five_to_nine = {series_of({5, 9}), series_of({6, 7})};
  // Keeps three outcomes apart: an error, success without a domain, shown as "none", and a range.
  auto text = [](const Result<std::optional<ValueDomain>, ChartError>& d) {
    if (!d) return outcome(d);
    if (!*d) return std::string("none");
    return format_double_shortest((*d)->minimum) + ".." + format_double_shortest((*d)->maximum);
  };
  PlotFamily bar = plot(PlotFamilyKind::Bar, five_to_nine);
  // Clustered bars are drawn from 0, so 0 joins the range even though the smallest value is 5.
  EXPECT_EQ(text(plot_value_domain(bar, BlanksMode::Gap)), "0..9");
  bar.bar_grouping = ST_BarGrouping::Stacked;
  // The category totals are 5 + 6 = 11 and 9 + 7 = 16; the bands begin at 0.
  EXPECT_EQ(text(plot_value_domain(bar, BlanksMode::Gap)), "0..16");
  bar.bar_grouping = ST_BarGrouping::PercentStacked;
  EXPECT_EQ(text(plot_value_domain(bar, BlanksMode::Gap)), "0..1");
  PlotFamily line = plot(PlotFamilyKind::Line, five_to_nine);
  // An unstacked line has no base to show, so its range starts at the smallest value.
  EXPECT_EQ(text(plot_value_domain(line, BlanksMode::Gap)), "5..9");
  // Blanks as zero bring the zeros at the ends of the category range into the domain.
  PlotFamily sparse = plot(PlotFamilyKind::Line, {series_of({5, 9}, {1, 2}, 4)});
  EXPECT_EQ(text(plot_value_domain(sparse, BlanksMode::Gap)), "5..9");
  // The values sit at indices 1 and 2 of 4, so filling adds zeros at 0 and 3.
  EXPECT_EQ(text(plot_value_domain(sparse, BlanksMode::Zero)), "0..9");
  line.grouping = ST_Grouping::Stacked;
  EXPECT_EQ(text(plot_value_domain(line, BlanksMode::Gap)), "0..16");
  PlotFamily area = plot(PlotFamilyKind::Area, five_to_nine);
  EXPECT_EQ(text(plot_value_domain(area, BlanksMode::Gap)), "0..9");
  EXPECT_EQ(text(plot_value_domain(plot(PlotFamilyKind::Radar, {series_of({0, 0})}), BlanksMode::Gap)), "0..1");
  EXPECT_EQ(text(plot_value_domain(plot(PlotFamilyKind::Line, {series_of({7, 7})}), BlanksMode::Gap)), "3.5..10.5");
  // These kinds have no single value axis range; that is a normal result and not an error.
  for (PlotFamilyKind k : {PlotFamilyKind::Pie, PlotFamilyKind::Doughnut, PlotFamilyKind::Scatter})
    EXPECT_EQ(text(plot_value_domain(plot(k, five_to_nine), BlanksMode::Gap)), "none");
}

TEST(ScatterSeriesPoints, JoinZeroFillAndErrors) {
  ChartSeries s = series_of({10, 20, 30}, {1, 2, 3}, 4);
  s.categories = ChartDataSource{numbers({1, 2, 3}, {0, 1, 2}, 4), {}, {}};
  // X exists at indices 0 to 2 and y at 1 to 3. Only 1 and 2 have both, and they pair by index,
  // not by place in the list: index 1 gives x 2 and y 10.
  EXPECT_EQ(*scatter_series_points(s, BlanksMode::Gap), (std::vector<ScatterPoint>{{1, 2, 10}, {2, 3, 20}}));
  // With blanks as zero the missing half is filled in: y becomes 0 at index 0 and x becomes 0 at
  // index 3.
  EXPECT_EQ(*scatter_series_points(s, BlanksMode::Zero),
            (std::vector<ScatterPoint>{{0, 1, 0}, {1, 2, 10}, {2, 3, 20}, {3, 0, 30}}));
  ChartSeries text_x = series_of({1});
  ChartDataReference labels;
  labels.kind = ChartReferenceKind::String;
  labels.formula = "A1";
  labels.texts = {"a"};
  labels.point_count = 1;
  text_x.categories = ChartDataSource{labels, {}, {}};
  EXPECT_EQ(outcome(scatter_series_points(text_x, BlanksMode::Gap)),
            "error: ChartML c:xVal has invalid value: scatter series requires numeric cached x values");
  ChartSeries nan_x = series_of({1});
  nan_x.categories = ChartDataSource{numbers({NAN}), {}, {}};
  EXPECT_EQ(outcome(scatter_series_points(nan_x, BlanksMode::Gap)),
            "error: ChartML c:xVal/c:numCache has invalid value: NaN");
  PlotFamily scatter;
  scatter.kind = PlotFamilyKind::Scatter;
  scatter.series = {s};
  auto d = scatter_value_domains(scatter, BlanksMode::Gap);
  ASSERT_TRUE(d);
  // The domains cover joined points only, so y stops at 20; the 30 at index 3 has no x.
  EXPECT_EQ(*d, (ScatterDomains{{2, 3}, {10, 20}}));
  scatter.kind = PlotFamilyKind::Line;
  EXPECT_EQ(outcome(scatter_value_domains(scatter, BlanksMode::Gap)),
            "error: unexpected ChartML element: non-scatter plot");
}

}  // namespace series_stacking_test
}  // namespace tavro::chart

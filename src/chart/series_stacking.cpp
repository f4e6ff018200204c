// Tested by tests/cpp/chart/series_stacking_test.cpp.
//
// Stacking keeps two running sums per category index, one per sign, so that positive
// bands grow up from zero and negative ones down from it independently of series
// order; percent stacking divides by the totals of the value's own sign first, so the
// positive values of a category fill 0..1 and the negative ones 0..-1. A category whose
// total is 0 keeps its zeros rather than dividing by it.
#include "chart/series_stacking.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/number_format.h"
#include "core/str_cat.h"

namespace tavro::chart {

namespace {

// Turns cached series values into point lists, stacked bands and value domains. plot_value_domain
// picks the path by plot kind: bars, areas and non-standard line groupings run through
// collect_series_points, stack_series_values and stacked_value_domain, while standard lines and
// radar plots pass their values to chart_value_domain. Scatter series pair x with y and go through
// scatter_value_domains instead. Points are matched by their recorded index and not by their place
// in a list, because a cache can leave blanks out.
ChartError aggregate_error(std::string_view what) {
  return ChartError::invalid_value("chart geometry aggregate", str_cat({what, " is nonfinite"}));
}

// Point count of one reference: its declared count when it lists one index per value.
Result<uint32_t, ChartError> reference_point_count(const ChartDataReference& r) {
  const uint64_t n = r.kind == ChartReferenceKind::Number ? r.numbers.size() : r.texts.size();
  // Three values without an index list count as 3, even if the reference declares 5 points.
  auto indices = series_point_indices(r, n);
  if (!indices) return Err(std::move(indices).error());
  return indices->point_count;
}

// The indices of `present` together with 0 and n-1 and the neighbours of each inside
// 0..n-1, ascending.
std::set<uint32_t> with_blank_neighbours(const std::set<uint32_t>& present, uint32_t n) {
  // Additions go to a copy. If they went into the set being walked, each new i + 1 would be
  // visited in turn and fill the whole range. With present {5} and n = 10 the result is {0, 4, 5,
  // 6, 9}; the blanks left out would only lie on the flat zero line between those kept.
  std::set<uint32_t> all = present;
  if (n > 0) {
    all.insert(0);
    all.insert(n - 1);
  }
  for (uint32_t i : present) {
    if (i > 0) all.insert(i - 1);
    // The sum is taken in 64 bits so that index 4294967295 does not wrap to 0 and pass the test.
    if (uint64_t{i} + 1 < n) all.insert(i + 1);
  }
  return all;
}

Result<std::vector<double>, ChartError> all_cached_values(std::span<const ChartSeries> series) {
  std::vector<double> values;
  for (const ChartSeries& s : series) {
    auto points = series_numeric_cache_points(s.values.reference);
    if (!points) return Err(std::move(points).error());
    for (const SeriesPoint& p : points->points) values.push_back(p.value);
  }
  return values;
}

}  // namespace

Result<std::vector<SeriesPoints>, ChartError> collect_series_points(std::span<const ChartSeries> series) {
  std::vector<SeriesPoints> out;
  out.reserve(series.size());
  for (const ChartSeries& s : series) {
    auto points = series_numeric_cache_points(s.values.reference);
    if (!points) return Err(std::move(points).error());
    out.push_back(std::move(*points));
  }
  return out;
}

Result<uint32_t, ChartError> chart_category_count(std::span<const ChartSeries> series) {
  uint32_t count = 0;
  for (const ChartSeries& s : series) {
    auto values = reference_point_count(s.values.reference);
    if (!values) return Err(std::move(values).error());
    count = std::max(count, *values);
    // Categories can outnumber the values: 3 values against 5 categories give a count of 5, so
    // trailing categories without data still count.
    if (s.categories) {
      auto categories = reference_point_count(s.categories->reference);
      if (!categories) return Err(std::move(categories).error());
      count = std::max(count, *categories);
    }
  }
  if (count == 0) return Err(ChartError::invalid_value("c:ser", "cached series contain no points"));
  return count;
}

std::vector<SeriesPoints> fill_blank_points_with_zero(std::span<const SeriesPoints> lists, uint32_t n) {
  // Indices are gathered over all series first, so every filled list ends up with the same
  // indices. With one series at index 0, another at 4 and n = 6, both get points at 0, 1, 3, 4 and
  // 5.
  std::set<uint32_t> present;
  for (const SeriesPoints& l : lists)
    for (const SeriesPoint& p : l.points) present.insert(p.index);
  const std::set<uint32_t> all = with_blank_neighbours(present, n);
  std::vector<SeriesPoints> out;
  out.reserve(lists.size());
  for (const SeriesPoints& l : lists) {
    std::map<uint32_t, double> own;
    for (const SeriesPoint& p : l.points) own[p.index] = p.value;  // the later point wins
    SeriesPoints filled{l.point_count, {}};
    filled.points.reserve(all.size());
    for (uint32_t i : all) {
      auto it = own.find(i);
      filled.points.push_back({i, it == own.end() ? 0.0 : it->second});
    }
    out.push_back(std::move(filled));
  }
  return out;
}

Result<std::vector<std::vector<StackedPoint>>, ChartError> stack_series_values(std::span<const SeriesPoints> lists,
                                                                               bool stacked, bool percent) {
  struct Sums {
    double positive = 0;
    double negative = 0;
  };
  // Percent needs its own pass, because the totals over all series must be known before the first
  // band is divided. Values 1, 3 and -2 at one index give totals 4 and 2, shares 0.25, 0.75 and
  // -1, and stacked bands 0..0.25, 0.25..1 and 0..-1.
  std::map<uint32_t, Sums> totals;  // magnitudes of each sign per index
  if (percent) {
    for (const SeriesPoints& l : lists)
      for (const SeriesPoint& p : l.points) {
        Sums& t = totals[p.index];
        // Zero counts as positive here and in the two sign tests below. The total and the division
        // must choose the same side for a value.
        double& sum = p.value >= 0 ? t.positive : t.negative;
        // Summing magnitudes keeps the divisor positive, so a share keeps the sign of its value.
        sum += std::fabs(p.value);
        if (!std::isfinite(sum)) return Err(aggregate_error("stacked percentage total"));
      }
  }
  // Shared by all lists, so a band starts where the previous one of the same sign ended at that
  // index. This makes the order of the lists matter.
  std::map<uint32_t, Sums> running;
  std::vector<std::vector<StackedPoint>> out;
  out.reserve(lists.size());
  for (const SeriesPoints& l : lists) {
    std::vector<StackedPoint> points;
    points.reserve(l.points.size());
    for (const SeriesPoint& p : l.points) {
      double u = p.value;
      if (percent) {
        const Sums& t = totals[p.index];
        const double total = p.value >= 0 ? t.positive : t.negative;
        // The total includes this value's own magnitude, so it is 0 only when the value is 0,
        // which u already holds.
        if (total != 0) u = p.value / total;
      }
      if (!stacked) {
        points.push_back({p.index, 0.0, u});
        continue;
      }
      Sums& r = running[p.index];
      double& sum = u >= 0 ? r.positive : r.negative;
      const double base = sum;
      const double top = base + u;
      // Finite inputs can still overflow when added, for example 1e308 twice.
      if (!std::isfinite(top)) return Err(aggregate_error("stacked value total"));
      sum = top;
      points.push_back({p.index, base, top});
    }
    out.push_back(std::move(points));
  }
  return out;
}

Result<ValueDomain, ChartError> stacked_value_domain(std::span<const std::vector<StackedPoint>> lists) {
  // Both ends of a band feed both limits, because a negative band has its top below its base: a
  // single band 0..-3 gives -3..0.
  ValueDomain d{0, 0};
  for (const auto& l : lists)
    for (const StackedPoint& p : l)
      for (double v : {p.base, p.top}) {
        if (!std::isfinite(v))
          return Err(ChartError::invalid_value("chart geometry domain", "aggregate produced a nonfinite value"));
        d.minimum = std::min(d.minimum, v);
        d.maximum = std::max(d.maximum, v);
      }
  // The minimum never rises above 0 and the maximum never falls below it, so they are equal only
  // when both are 0.
  if (d.minimum == d.maximum) d.maximum = 1;
  return d;
}

Result<ValueDomain, ChartError> chart_value_domain(std::span<const double> values, bool include_zero) {
  // Runs before the search for the extremes, since a NaN would break the ordering that search
  // relies on.
  if (auto finite = check_chart_values_finite(values, "chart geometry cache"); !finite)
    return Err(std::move(finite).error());
  // Without this check the iterators dereferenced below would be end().
  if (values.empty()) return Err(ChartError::invalid_value("c:numCache", "cached series contain no points"));
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  ValueDomain d{*lo, *hi};
  // Values 5 and 8 give 0..8 with include_zero and 5..8 without it.
  if (include_zero) {
    d.minimum = std::min(d.minimum, 0.0);
    d.maximum = std::max(d.maximum, 0.0);
    if (d.minimum == d.maximum) d.maximum = 1;
    return d;
  }
  // A single distinct value would leave a range of zero width.
  if (d.minimum == d.maximum) return widen_constant_domain(d.minimum);
  return d;
}

Result<std::optional<ValueDomain>, ChartError> plot_value_domain(const PlotFamily& plot, BlanksMode blanks) {
  // Shared by the bar, area and non-standard line cases. Without any points it yields 0..1,
  // whereas chart_value_domain reports an error.
  auto stacked_domain = [&](bool stacked, bool percent) -> Result<std::optional<ValueDomain>, ChartError> {
    auto points = collect_series_points(plot.series);
    if (!points) return Err(std::move(points).error());
    auto bands = stack_series_values(*points, stacked, percent);
    if (!bands) return Err(std::move(bands).error());
    auto d = stacked_value_domain(*bands);
    if (!d) return Err(std::move(d).error());
    return std::optional<ValueDomain>(*d);
  };
  switch (plot.kind) {
    case PlotFamilyKind::Bar: {
      const bool percent = plot.bar_grouping == ST_BarGrouping::PercentStacked;
      // PercentStacked has to switch on stacking as well, otherwise each share would start at 0.
      return stacked_domain(percent || plot.bar_grouping == ST_BarGrouping::Stacked, percent);
    }
    case PlotFamilyKind::Line: {
      // The blanks mode is not needed on this path: a zero adds nothing to a running sum, and the
      // stacked domain contains 0 anyway.
      if (plot.grouping != ST_Grouping::Standard)
        return stacked_domain(true, plot.grouping == ST_Grouping::PercentStacked);
      auto points = collect_series_points(plot.series);
      if (!points) return Err(std::move(points).error());
      // Blanks drawn as zero can widen the domain of a standard line: 5, blank, 8 spans 0..8
      // instead of 5..8.
      if (blanks == BlanksMode::Zero) {
        auto count = chart_category_count(plot.series);
        if (!count) return Err(std::move(count).error());
        *points = fill_blank_points_with_zero(*points, *count);
      }
      std::vector<double> values;
      for (const SeriesPoints& l : *points)
        for (const SeriesPoint& p : l.points) values.push_back(p.value);
      auto d = chart_value_domain(values, false);
      if (!d) return Err(std::move(d).error());
      return std::optional<ValueDomain>(*d);
    }
    case PlotFamilyKind::Area:
      return stacked_domain(plot.grouping != ST_Grouping::Standard, plot.grouping == ST_Grouping::PercentStacked);
    case PlotFamilyKind::Radar: {
      auto values = all_cached_values(plot.series);
      if (!values) return Err(std::move(values).error());
      // Zero is forced into the domain, so filling blanks with zeros first could not change it.
      auto d = chart_value_domain(*values, true);
      if (!d) return Err(std::move(d).error());
      return std::optional<ValueDomain>(*d);
    }
    case PlotFamilyKind::Pie:
    case PlotFamilyKind::Doughnut:
    case PlotFamilyKind::Scatter:
      // Scatter has two domains, which a single result cannot carry, so callers must handle that
      // kind before calling this.
      return std::optional<ValueDomain>();
  }
  return std::optional<ValueDomain>();
}

Result<std::vector<ScatterPoint>, ChartError> scatter_series_points(const ChartSeries& series, BlanksMode blanks) {
  // For a scatter series the categories reference holds the x values, so text categories cannot be
  // used.
  if (!series.categories || series.categories->reference.kind != ChartReferenceKind::Number)
    return Err(ChartError::invalid_value("c:xVal", "scatter series requires numeric cached x values"));
  const ChartDataReference& xref = series.categories->reference;
  // series_numeric_cache_points repeats this check under the name c:numCache. Doing it here first
  // makes the error name the x values.
  if (auto finite = check_chart_values_finite(xref.numbers, "c:xVal/c:numCache"); !finite)
    return Err(std::move(finite).error());
  auto xs = series_numeric_cache_points(xref);
  if (!xs) return Err(std::move(xs).error());
  auto ys = series_numeric_cache_points(series.values.reference);
  if (!ys) return Err(std::move(ys).error());
  std::map<uint32_t, double> x_at, y_at;  // a repeated index: the later pair wins
  for (const SeriesPoint& p : xs->points) x_at[p.index] = p.value;
  for (const SeriesPoint& p : ys->points) y_at[p.index] = p.value;
  std::vector<ScatterPoint> out;
  if (blanks == BlanksMode::Zero) {
    std::set<uint32_t> present;
    for (const auto& [i, v] : x_at) present.insert(i);
    for (const auto& [i, v] : y_at) present.insert(i);
    // With x at indices 0 and 1, y only at 0 and both counts 2, this yields points 0 and 1, the
    // second with y = 0. The branch below would yield point 0 alone.
    for (uint32_t i : with_blank_neighbours(present, std::max(xs->point_count, ys->point_count))) {
      auto x = x_at.find(i);
      auto y = y_at.find(i);
      out.push_back({i, x == x_at.end() ? 0.0 : x->second, y == y_at.end() ? 0.0 : y->second});
    }
    return out;
  }
  // Walking the map gives ascending indices whatever order the cache had.
  for (const auto& [i, x] : x_at)
    if (auto y = y_at.find(i); y != y_at.end()) out.push_back({i, x, y->second});
  return out;
}

Result<ScatterDomains, ChartError> scatter_value_domains(const PlotFamily& plot, BlanksMode blanks) {
  if (plot.kind != PlotFamilyKind::Scatter) return Err(ChartError::unexpected("non-scatter plot"));
  // Values of all series are pooled, so one pair of domains covers the whole plot.
  std::vector<double> xs, ys;
  for (const ChartSeries& s : plot.series) {
    auto points = scatter_series_points(s, blanks);
    if (!points) return Err(std::move(points).error());
    for (const ScatterPoint& p : *points) {
      xs.push_back(p.x);
      ys.push_back(p.y);
    }
  }
  // If no series yields a point, the empty list makes this call fail. Zero is not forced into
  // either domain.
  auto x = chart_value_domain(xs, false);
  if (!x) return Err(std::move(x).error());
  auto y = chart_value_domain(ys, false);
  if (!y) return Err(std::move(y).error());
  return ScatterDomains{*x, *y};
}

}  // namespace tavro::chart

/*
 * Checks the reading of cached series data: numeric points with their category indices, and
 * category labels as text. Labels from numbers go through a number format, while labels from
 * strings are passed on as they are.
 */
#include "chart/series_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart_fixtures.h"

namespace tavro::chart {
namespace series_values_test {

ChartDataReference numbers(std::vector<uint32_t> idx, std::vector<double> v, uint32_t count) {
  ChartDataReference r;
  r.formula = "A1";
  r.format_code = "General";
  r.point_count = count;
  r.point_indices = std::move(idx);
  r.numbers = std::move(v);
  return r;
}

TEST(SeriesNumericCachePoints, SparseAndWithoutIndices) {
  auto sparse = series_numeric_cache_points(numbers({0, 2, 5}, {1, 2, 3}, 6));
  ASSERT_TRUE(sparse);
  // Given indices are kept with their gaps, and so is the declared count of 6.
  EXPECT_EQ(*sparse, (SeriesPoints{6, {{0, 1}, {2, 2}, {5, 3}}}));
  auto plain = series_numeric_cache_points(numbers({}, {1, 2, 3}, 6));
  ASSERT_TRUE(plain);
  // Without indices the points are numbered from 0, and the count is the 3 values present rather
  // than the declared 6.
  EXPECT_EQ(*plain, (SeriesPoints{3, {{0, 1}, {1, 2}, {2, 3}}}));
  EXPECT_EQ(testing::outcome(series_numeric_cache_points(numbers({0}, {std::nan("")}, 1))),
            "error: ChartML c:numCache has invalid value: NaN");
}

TEST(SeriesCategoryLabels, NumbersAndStrings) {
  ChartSeries s;
  // A series without categories is valid and gives an empty list.
  EXPECT_TRUE(series_category_labels(s, std::nullopt)->empty());
  s.categories = ChartDataSource{numbers({0, 1}, {1, 2.5}, 2), {}, {}};
  using Labels = std::vector<std::pair<uint32_t, std::string>>;
  EXPECT_EQ(*series_category_labels(s, std::nullopt), (Labels{{0, "1"}, {1, "2.5"}}));
  ChartNumberFormat pct;
  pct.format_code = "0%";
  // The format passed in replaces the reference's own General: 2.5 becomes 250%.
  EXPECT_EQ(*series_category_labels(s, pct), (Labels{{0, "100%"}, {1, "250%"}}));
  pct.format_code = "#,##0";
  // A format that cannot be applied is an error; there is no fallback to plain numbers.
  EXPECT_EQ(testing::outcome(series_category_labels(s, pct)),
            "error: ChartML c:numFmt/@formatCode projection has invalid value: #,##0");
  ChartDataReference text;
  text.kind = ChartReferenceKind::String;
  text.point_count = 1;
  text.point_indices = {0};
  text.texts = {" x "};
  s.categories = ChartDataSource{text, {}, {}};
  // The format that just failed is still set, but text labels ignore it and keep their outer
  // spaces.
  EXPECT_EQ(*series_category_labels(s, pct), (Labels{{0, " x "}}));
}

}  // namespace series_values_test
}  // namespace tavro::chart

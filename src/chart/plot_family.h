// The seven typed plot families (`c:barChart`, `c:lineChart`, `c:pieChart`,
// `c:doughnutChart`, `c:areaChart`, `c:scatterChart`, `c:radarChart`): options, series,
// data labels and axis ids, with the rest of the element kept beside them. Tested by
// tests/cpp/chart/plot_family_test.cpp.
//
// Children may come in any order. Each reader ends by running the plot value checks on
// what it read, so a returned family can be drawn. Linear in the bytes of the element.
#ifndef TAVRO_CHART_PLOT_FAMILY_H_
#define TAVRO_CHART_PLOT_FAMILY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/chart_error.h"
#include "chart/chart_axis.h"
#include "chart/chart_series.h"
#include "chart/data_labels.h"
#include "chart/reading_frame.h"
#include "chart/value_elements.h"
#include "core/result.h"

namespace tavro::chart {

enum class ST_BarDir : uint8_t { Bar, Col };
enum class ST_BarGrouping : uint8_t { Clustered, PercentStacked, Stacked, Standard };
enum class ST_Grouping : uint8_t { PercentStacked, Stacked, Standard };
enum class ST_ScatterStyle : uint8_t { Line, LineMarker, Marker, None, Smooth, SmoothMarker };
enum class ST_RadarStyle : uint8_t { Filled, Marker, Standard };

enum class PlotFamilyKind : uint8_t { Bar, Line, Pie, Doughnut, Area, Scatter, Radar };

// "barChart" and so on; none for any other name.
std::optional<PlotFamilyKind> plot_family_kind_from_local_name(std::string_view local);
std::string_view plot_family_local_name(PlotFamilyKind kind);
// Pie and doughnut plots have no axes.
constexpr bool plot_family_owns_axes(PlotFamilyKind k) {
  return k != PlotFamilyKind::Pie && k != PlotFamilyKind::Doughnut;
}

// One plot family. Only the options of its kind are meaningful; the others keep their
// defaults.
struct PlotFamily {
  PlotFamilyKind kind = PlotFamilyKind::Bar;
  ST_BarDir direction = ST_BarDir::Col;               // Bar
  ST_BarGrouping bar_grouping = ST_BarGrouping::Clustered;  // Bar
  uint16_t gap_width = 150;                           // Bar, 0..500
  int8_t overlap = 0;                                 // Bar, -100..100
  ST_Grouping grouping = ST_Grouping::Standard;       // Line, Area
  bool marker = false;                                // Line
  bool smooth = false;                                // Line
  uint16_t first_slice_angle = 0;                     // Pie, Doughnut, 0..360
  uint8_t doughnut_hole_size = 50;                    // Doughnut, 10..90
  ST_ScatterStyle scatter_style = ST_ScatterStyle::Marker;  // Scatter
  ST_RadarStyle radar_style = ST_RadarStyle::Standard;      // Radar
  std::vector<int64_t> axis_ids;                      // two for the axis-owning kinds, else none
  std::optional<DataLabelOptions> data_labels;
  std::vector<ChartSeries> series;
  friend bool operator==(const PlotFamily&, const PlotFamily&) = default;
};

// The retained side of a family element.
struct PlotFamilyXml {
  PlotFamilyKind family_element = PlotFamilyKind::Bar;
  AttributeList extra_attributes;  // declarations other than xmlns:c/a/r first, then attributes
  RetainedXml retained;
  std::vector<ElementRecord> axis_id_xml;
  std::vector<std::pair<uint32_t, uint32_t>> series_keys;  // (idx, order)
  std::vector<int64_t> axis_ids;
  // Records of the option elements present: barDir, grouping, gapWidth, overlap, marker,
  // smooth, firstSliceAng, holeSize, scatterStyle or radarStyle.
  std::vector<std::pair<std::string, ElementRecord>> option_xml;
  friend bool operator==(const PlotFamilyXml&, const PlotFamilyXml&) = default;
};

struct ReadPlotFamily {
  PlotFamily family;
  PlotFamilyXml xml;
};

// Reads a whole captured family element of kind `kind` in `scope`. Errors: "ChartML
// requires c:{family}" without an element; "ChartML requires c:barDir|c:grouping|c:ser"
// for an empty one; "unexpected ChartML element: {qname}"; the entry checks; the child
// readers' errors; "ChartML contains duplicate c:{child}"; "ChartML {option} has invalid
// @val: {}"; "ChartML c:axId has invalid value: axis-free plot contains axis reference";
// "ChartML requires c:{option}"; "ChartML c:{family}/c:axId has invalid value: expected 2,
// found {n}"; the plot value checks; "missing required element: closing c:{family}".
[[nodiscard]] Result<ReadPlotFamily, ChartError> read_plot_family(std::string_view raw, const NamespaceScope& scope,
                                                                  PlotFamilyKind kind);

// Whether one family can be drawn: option ranges, at least one series, series shaped
// for the family, two distinct axis ids in range, the family's label texts, and every
// series' value reference.
[[nodiscard]] Result<void, ChartError> validate_chart_plot_values(const PlotFamily& family);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_PLOT_FAMILY_H_

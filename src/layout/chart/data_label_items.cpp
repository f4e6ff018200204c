// Tested by tests/cpp/layout/chart/data_label_items_test.cpp.
//
// Anchors are computed only for series that show labels, one map per series keyed by
// point index, so a series without labels costs nothing beyond its settings lookup.
#include "layout/chart/data_label_items.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <unordered_map>
#include <utility>

#include "chart/number_format.h"
#include "chart/pie_geometry.h"
#include "chart/series_values.h"
#include "core/str_cat.h"
#include "layout/chart/chart_label.h"
#include "layout/chart/chart_legend.h"
#include "layout/chart/detail/series_geometry.h"

namespace tavro::layout {

namespace {

using chart::ChartError;
using chart::PlotPoint;
using chart::PlotRect;
using DataLabelAnchorMap = std::unordered_map<uint32_t, DataLabelAnchor>;

// Writes the text beside plotted data points in two stages. First the geometry helpers of the plot
// kind give plotted points an anchor: a resting point, a base, an end and an outward direction.
// Then each series with label settings walks its cached values, lays a point's override over the
// shared settings, joins the requested parts into one string and shapes it where data_label_origin
// puts it. Series position and point index tie the stages together, so both must count the series
// in the same order.
constexpr double kDataLabelAnchorSlack = 1e-9;

// The slack keeps a point that belongs on the plot's edge but lands a rounding error outside it.
bool data_label_inside(const PlotRect& r, PlotPoint p) {
  const double e = kDataLabelAnchorSlack;
  return p.x >= r.x - e && p.x <= r.x + r.width + e && p.y >= r.y - e && p.y <= r.y + r.height + e;
}

// std::clamp needs its lower bound not above its upper one, so the rectangle's width and height
// must not be negative.
PlotPoint data_label_clamped(const PlotRect& r, PlotPoint p) {
  return {std::clamp(p.x, r.x, r.x + r.width), std::clamp(p.y, r.y, r.y + r.height)};
}

// Base and end coincide and the direction is zero, which sends data_label_origin to its fixed
// offsets for the base and end positions.
DataLabelAnchor data_label_point_anchor(PlotPoint p) { return {p, p, p, {0, 0}}; }

// The settings one label is made with: the series' own, with a point's override laid over.
struct DataLabelSettings {
  bool show[6] = {};  // legend key, value, category, series, percent, bubble size
  std::optional<chart::ChartNumberFormat> number_format;
  std::optional<chart::ST_DLblPos> position;
  std::optional<std::string> separator;
};

DataLabelSettings data_label_settings_of(const chart::DataLabelOptions& o) {
  DataLabelSettings s;
  // This order must match the indices that the override's show array and the label building use.
  const bool flags[6] = {o.show_legend_key,  o.show_value,   o.show_category_name,
                         o.show_series_name, o.show_percent, o.show_bubble_size};
  for (size_t k = 0; k < 6; ++k) s.show[k] = flags[k];
  s.number_format = o.number_format;
  s.position = o.position;
  s.separator = o.separator;
  return s;
}

// Only fields the override sets replace the series' ones, so an explicit false turns a part off
// while an unset flag leaves it as it was.
void data_label_lay_over(DataLabelSettings& s, const chart::DataLabelOverride& o) {
  for (size_t k = 0; k < 6; ++k)
    if (o.show[k]) s.show[k] = *o.show[k];
  if (o.number_format) s.number_format = o.number_format;
  if (o.position) s.position = o.position;
  if (o.separator) s.separator = o.separator;
}

// The anchors of every series position, by point index.
Result<std::vector<DataLabelAnchorMap>, ChartError> data_label_anchors(const chart::PlotFamily& plot,
                                                                      const PlotRect& rect, chart::BlanksMode blanks,
                                                                      const chart::ChartAxisDomains& domains) {
  std::vector<DataLabelAnchorMap> out(plot.series.size());
  switch (plot.kind) {
    case chart::PlotFamilyKind::Bar: {
      TAVRO_ASSIGN_OR_RETURN(const std::vector<chart::BarRectangle> bars,
                             detail::plot_bar_rectangles(plot, rect, domains));
      for (const chart::BarRectangle& b : bars) {
        // The unclamped top is tested here, before clamping: a clamped end always lies inside the
        // rectangle, so the filter at the end of the function could no longer drop a bar that runs
        // past the plot.
        if (!data_label_inside(rect, b.top_anchor) || b.series_position >= out.size()) continue;
        // Clamping centres the label on the visible part of the bar. In a plot spanning y 0 to
        // 100, a bar from base 120 to top 30 gets base 100 and middle 65.
        const PlotPoint base = data_label_clamped(rect, b.base_anchor), end = data_label_clamped(rect, b.top_anchor);
        const PlotPoint mid{(base.x + end.x) / 2, (base.y + end.y) / 2};
        // Taken from the unclamped anchors, so a bar whose visible part shrinks to nothing still
        // knows which way it points.
        const PlotPoint direction{b.top_anchor.x - b.base_anchor.x, b.top_anchor.y - b.base_anchor.y};
        out[b.series_position][b.point_index] = {mid, base, end, direction};
      }
      break;
    }
    case chart::PlotFamilyKind::Line:
    case chart::PlotFamilyKind::Area: {
      TAVRO_ASSIGN_OR_RETURN(const detail::CategoryBands bands, detail::category_bands(plot, blanks, domains));
      for (size_t j = 0; j < bands.stacked.size() && j < out.size(); ++j) {
        // The stacked list may hold positions for which the series has no point of its own; those
        // get no label.
        std::unordered_map<uint32_t, bool> own;
        for (const chart::SeriesPoint& p : bands.own[j].points) own.emplace(p.index, true);
        std::vector<chart::StackedPoint> kept;
        for (const chart::StackedPoint& p : bands.stacked[j])
          if (own.contains(p.index)) kept.push_back(p);
        // Filtering comes before mapping because the result is read in step with kept: at[k] is
        // the position of kept[k].
        TAVRO_ASSIGN_OR_RETURN(const std::vector<PlotPoint> at,
                               detail::map_band_edge(kept, true, bands, rect, domains.categories_reversed));
        for (size_t k = 0; k < kept.size(); ++k) out[j][kept[k].index] = data_label_point_anchor(at[k]);
      }
      break;
    }
    case chart::PlotFamilyKind::Scatter: {
      TAVRO_ASSIGN_OR_RETURN(const detail::ScatterFrame frame, detail::scatter_frame(plot, blanks, domains));
      for (size_t j = 0; j < frame.joined.size() && j < out.size(); ++j) {
        TAVRO_ASSIGN_OR_RETURN(const std::vector<PlotPoint> at,
                               chart::scatter_point_coordinates(frame.joined[j], frame.x.reversed, frame.x.domain,
                                                                frame.y.reversed, frame.y.domain, rect));
        for (size_t k = 0; k < at.size(); ++k) out[j][frame.joined[j][k].index] = data_label_point_anchor(at[k]);
      }
      break;
    }
    case chart::PlotFamilyKind::Radar: {
      TAVRO_ASSIGN_OR_RETURN(const auto rings, chart::radar_points(plot.series, rect, domains));
      // Leaves before the category count is read, since that count is the divisor of the spoke
      // angle below.
      if (rings.empty()) break;
      TAVRO_ASSIGN_OR_RETURN(const uint32_t count, chart::chart_category_count(plot.series));
      const PlotPoint centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
      for (size_t j = 0; j < rings.size() && j < out.size(); ++j) {
        for (const chart::RadarPoint& p : rings[j]) {
          // Reversed categories swap spokes end for end: with 5 categories, index 1 sits on spoke
          // 3.
          const uint32_t at = domains.categories_reversed && p.index < count ? count - 1 - p.index : p.index;
          // Spoke 0 points straight up, and with y growing downwards the angle runs clockwise:
          // spoke 1 of 4 has angle 0 and points right.
          const double theta = 2 * std::numbers::pi * at / count - std::numbers::pi / 2;
          // The direction comes from the angle rather than from the two points, so a value plotted
          // at the centre still has one.
          out[j][p.index] = {{p.x, p.y}, centre, {p.x, p.y}, {std::cos(theta), std::sin(theta)}};
        }
      }
      break;
    }
    case chart::PlotFamilyKind::Pie:
    case chart::PlotFamilyKind::Doughnut: {
      TAVRO_ASSIGN_OR_RETURN(const std::vector<chart::PieSlice> slices, detail::plot_pie_slices(plot, rect));
      for (const chart::PieSlice& s : slices) {
        if (s.series_position >= out.size()) continue;
        // Runs from the slice's inner point to its outer point, so end positions move along the
        // slice's radius.
        const PlotPoint direction{s.outer_point.x - s.inner_point.x, s.outer_point.y - s.inner_point.y};
        out[s.series_position][s.point_index] = {s.label_anchor, s.inner_point, s.outer_point, direction};
      }
      break;
    }
  }
  // The end decides, not the resting point: a point beyond the axis range loses its label in every
  // plot kind.
  for (DataLabelAnchorMap& series : out)
    std::erase_if(series, [&](const auto& entry) { return !data_label_inside(rect, entry.second.end); });
  return out;
}

// The positive values of a series summed; a sum that overflows refuses the chart.
Result<double, ChartError> data_label_percentage_total(const chart::SeriesPoints& points) {
  double total = 0;
  for (const chart::SeriesPoint& p : points.points) {
    // Negative values do not reduce the total: 3, -1 and 1 give 4, so the first point is 75% and
    // the second -25%.
    if (p.value > 0) total += p.value;
    if (!std::isfinite(total))
      return Err(ChartError::invalid_value("chart geometry aggregate", "data-label percentage total is nonfinite"));
  }
  return total;
}

// Zero, subnormal, infinite and NaN lengths are all refused, because the length becomes a divisor.
bool data_label_length_usable(double length) { return std::fpclassify(length) == FP_NORMAL; }

}  // namespace

// Centre and side positions are fixed offsets from the resting point, with y growing downwards.
// The base and end positions move along the line from base to end instead, so they follow
// horizontal bars and radial slices as well as upright bars.
PlotPoint data_label_origin(const DataLabelAnchor& a, std::optional<chart::ST_DLblPos> position) {
  using Pos = chart::ST_DLblPos;
  const Pos pos = position.value_or(Pos::BestFit);
  switch (pos) {
    case Pos::BestFit:
    case Pos::Ctr: return a.point;
    case Pos::B: return {a.point.x, a.point.y + 8};
    case Pos::T: return {a.point.x, a.point.y - 5};
    case Pos::L: return {a.point.x - 8, a.point.y};
    case Pos::R: return {a.point.x + 8, a.point.y};
    case Pos::InBase:
    case Pos::InEnd:
    case Pos::OutEnd: break;
  }
  PlotPoint v{a.end.x - a.base.x, a.end.y - a.base.y};
  double length = std::hypot(v.x, v.y);
  // When base and end coincide, as for a bar clamped to nothing, the stored direction takes over.
  if (!data_label_length_usable(length)) {
    v = a.direction;
    length = std::hypot(v.x, v.y);
  }
  // Line, area and scatter points have no direction at all, so inside base goes 8 below the point,
  // inside end stays on it and outside end goes 5 above.
  if (!data_label_length_usable(length)) {
    if (pos == Pos::InBase) return {a.point.x, a.point.y + 8};
    if (pos == Pos::InEnd) return a.point;
    return {a.point.x, a.point.y - 5};
  }
  const PlotPoint u{v.x / length, v.y / length};
  // Half the length caps the inset so that the two inside positions never cross: on a 6-point bar
  // both move 3 and meet in the middle, while on a 20-point bar each moves 5.
  const double inset = std::min(5.0, length / 2);
  if (pos == Pos::InBase) return {a.base.x + inset * u.x, a.base.y + inset * u.y};
  if (pos == Pos::InEnd) return {a.end.x - inset * u.x, a.end.y - inset * u.y};
  return {a.end.x + 5 * u.x, a.end.y + 5 * u.y};
}

Result<void, ChartError> build_chart_data_labels(const chart::PlotFamily& plot, const PlotRect& rect,
                                                 chart::BlanksMode blanks, const chart::ChartAxisDomains& domains,
                                                 text::FontContext& fonts, std::vector<text::PageItem>& texts) {
  std::vector<const chart::DataLabelOptions*> chosen(plot.series.size(), nullptr);
  bool any = false;
  for (size_t s = 0; s < plot.series.size(); ++s) {
    const auto& own = plot.series[s].data_labels;
    // A series' own settings replace the plot's as a whole; the two are not merged field by field.
    chosen[s] = own ? &*own : plot.data_labels ? &*plot.data_labels : nullptr;
    any = any || chosen[s] != nullptr;
  }
  // Returning here skips the anchor geometry, so a chart without label settings cannot fail in it.
  // Once one series has settings, anchors are computed for the whole plot.
  if (!any) return {};
  TAVRO_ASSIGN_OR_RETURN(const std::vector<DataLabelAnchorMap> anchors,
                         data_label_anchors(plot, rect, blanks, domains));
  for (size_t s = 0; s < plot.series.size(); ++s) {
    if (chosen[s] == nullptr) continue;
    const chart::ChartSeries& series = plot.series[s];
    TAVRO_ASSIGN_OR_RETURN(const auto overrides, chart::read_data_label_overrides(*chosen[s]));
    const DataLabelSettings base = data_label_settings_of(*chosen[s]);
    TAVRO_ASSIGN_OR_RETURN(const chart::SeriesPoints points,
                           chart::series_numeric_cache_points(series.values.reference));
    TAVRO_ASSIGN_OR_RETURN(const double total, data_label_percentage_total(points));
    std::map<uint32_t, std::string> categories;
    std::map<uint32_t, double> bubbles;
    bool categories_read = false, bubbles_read = false;
    for (const chart::SeriesPoint& p : points.points) {
      const auto anchor = anchors[s].find(p.index);
      // A point that was not plotted or whose anchor was filtered out gets no label.
      if (anchor == anchors[s].end()) continue;
      DataLabelSettings settings = base;
      if (const auto o = overrides.find(p.index); o != overrides.end()) {
        // A deleted label is skipped before its other override fields are looked at.
        if (o->second.delete_label.value_or(false)) continue;
        data_label_lay_over(settings, o->second);
      }
      std::vector<std::string> parts;
      // The order of these blocks is the order in the finished label: series, category, value,
      // percentage, bubble size.
      if (settings.show[3]) parts.push_back(chart_series_name(series, s));
      if (settings.show[2]) {
        // Categories are read once, by the first label that needs them, so unreadable ones refuse
        // the chart only when some label shows them. Bubble sizes below work the same way.
        if (!categories_read) {
          TAVRO_ASSIGN_OR_RETURN(auto labels, chart::series_category_labels(series, std::nullopt));
          for (auto& entry : labels) categories.emplace(entry.first, std::move(entry.second));
          categories_read = true;
        }
        // A point without a category still gets its label, just without that part.
        if (const auto c = categories.find(p.index); c != categories.end()) parts.push_back(c->second);
      }
      if (settings.show[1]) {
        TAVRO_ASSIGN_OR_RETURN(std::string value, chart::format_data_label_value(settings.number_format, p.value));
        parts.push_back(std::move(value));
      }
      // A series with no positive value has total 0; its percentage part is left out rather than
      // divided by zero.
      if (settings.show[4] && total > 0) {
        // A number format set for the label also applies to its percentage, which is passed as a
        // fraction: 3 of 4 goes in as 0.75.
        const std::string_view code = settings.number_format ? std::string_view(settings.number_format->format_code)
                                                             : std::string_view("0%");
        TAVRO_ASSIGN_OR_RETURN(std::string percent, chart::apply_number_format_code(code, p.value / total));
        parts.push_back(std::move(percent));
      }
      if (settings.show[5] && series.bubble_sizes) {
        if (!bubbles_read) {
          TAVRO_ASSIGN_OR_RETURN(const chart::SeriesPoints sizes,
                                 chart::series_numeric_cache_points(series.bubble_sizes->reference));
          for (const chart::SeriesPoint& b : sizes.points) bubbles.emplace(b.index, b.value);
          bubbles_read = true;
        }
        if (const auto b = bubbles.find(p.index); b != bubbles.end()) {
          TAVRO_ASSIGN_OR_RETURN(std::string size, chart::format_data_label_value(settings.number_format, b->second));
          parts.push_back(std::move(size));
        }
      }
      // With nothing to show, no item is made, not even an empty one.
      if (parts.empty()) continue;
      const std::string separator = settings.separator.value_or(", ");
      std::string text = parts.front();
      // The separator goes only between parts, so a single part stands alone and three read like
      // "Sales, Q1, 12".
      for (size_t k = 1; k < parts.size(); ++k) text += separator + parts[k];
      const PlotPoint at = data_label_origin(anchor->second, settings.position);
      // The origin is where the text's baseline starts, so the label runs rightwards from it and
      // is not centred on it. This overload takes no text properties and uses the default label
      // style.
      TAVRO_ASSIGN_OR_RETURN(text::PlainText item, shape_chart_label(fonts, text, at.x, at.y));
      texts.push_back(std::move(item));
    }
  }
  return {};
}

}  // namespace tavro::layout

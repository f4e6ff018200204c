// Tested by tests/cpp/layout/chart/chart_drawing_test.cpp.
//
// The pipeline runs in a fixed order and stops at the first error: bounds, render view,
// axis ranges, series shapes, value-axis marks, the finiteness check, then assembly.
// The series shapes go into a group clipped to the plot rectangle, so points beyond a
// fixed axis bound are computed but hidden; gridlines lie below them and tick marks
// above.
#include "layout/chart/chart_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>

#include "chart/axis_scale.h"
#include "chart/pie_geometry.h"
#include "chart/render_view.h"
#include "core/str_cat.h"
#include "layout/chart/chart_label.h"
#include "layout/chart/series_paints.h"

namespace tavro::layout {

namespace {

using chart::ChartError;
using chart::PlotPoint;
using chart::PlotRect;

constexpr double kMarkerRadius = 2.5;
constexpr double kMarkerControl = 1.380711874576984;  // 2.5 x the four-arc circle constant
constexpr double kLineWidth = 1.5;
constexpr double kAreaLineWidth = 1.0;
constexpr double kTranslucentAlpha = 0.55;

text::Point page_point(PlotPoint p) { return {p.x, p.y}; }

text::PageItem filled(text::Path path, const text::Color& colour) {
  return text::Shape{text::PathElement{std::move(path), text::Paint{text::SolidPaint{colour}}, std::nullopt}};
}

text::PageItem stroked(text::Path path, const text::Color& colour, double width,
                       std::optional<text::Color> fill = std::nullopt) {
  text::Stroke stroke;
  stroke.paint = text::SolidPaint{colour};
  stroke.width = width;
  std::optional<text::Paint> paint;
  if (fill) paint = text::SolidPaint{*fill};
  return text::Shape{text::PathElement{std::move(path), std::move(paint), stroke}};
}

text::Color translucent(text::Color c) {
  c.a *= kTranslucentAlpha;
  return c;
}

Result<text::Color, ChartError> paint_at(std::span<const text::Color> colours, size_t position) {
  if (position >= colours.size())
    return Err(ChartError::invalid_value("chart series palette",
                                         str_cat({"missing resolved colour for series ", std::to_string(position)})));
  return colours[position];
}

text::Path rect_path(double x, double y, double w, double h) {
  const std::vector<PlotPoint> corners = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  return polyline_path(corners, true);
}

text::Path outline_path(const std::vector<chart::OutlineCommand>& outline) {
  text::Path path;
  using Kind = chart::OutlineCommand::Kind;
  for (const chart::OutlineCommand& c : outline) {
    switch (c.kind) {
      case Kind::MoveTo: path.commands.push_back(text::MoveTo{page_point(c.to)}); break;
      case Kind::LineTo: path.commands.push_back(text::LineTo{page_point(c.to)}); break;
      case Kind::CurveTo:
        path.commands.push_back(text::CurveTo{page_point(c.control1), page_point(c.control2), page_point(c.to)});
        break;
      case Kind::Close: path.commands.push_back(text::Close{}); break;
    }
  }
  return path;
}

Result<void, ChartError> check_all_values(const chart::PlotFamily& plot) {
  if (plot.series.empty()) return Err(ChartError::missing("c:ser"));
  for (const chart::ChartSeries& s : plot.series)
    TAVRO_TRY(chart::check_chart_values_finite(s.values.reference.numbers, "c:val/c:numCache"));
  return {};
}

// Line and area plots: the stacked points of every series and the value mapping.
struct CategoryBands {
  std::vector<chart::SeriesPoints> own;  // before any zero filling
  std::vector<std::vector<chart::StackedPoint>> stacked;
  uint32_t count = 0;
  chart::ValueMapping mapping;
};

Result<CategoryBands, ChartError> category_bands(const chart::PlotFamily& plot, chart::BlanksMode blanks) {
  TAVRO_TRY(check_all_values(plot));
  CategoryBands out;
  TAVRO_ASSIGN_OR_RETURN(out.own, chart::collect_series_points(plot.series));
  TAVRO_ASSIGN_OR_RETURN(out.count, chart::chart_category_count(plot.series));
  std::vector<chart::SeriesPoints> points =
      blanks == chart::BlanksMode::Zero ? chart::fill_blank_points_with_zero(out.own, out.count) : out.own;
  const bool percent = plot.grouping == chart::ST_Grouping::PercentStacked;
  const bool stacked = percent || plot.grouping == chart::ST_Grouping::Stacked;
  TAVRO_ASSIGN_OR_RETURN(out.stacked, chart::stack_series_values(points, stacked, percent));
  return out;
}

Result<std::vector<PlotPoint>, ChartError> map_band_edge(const std::vector<chart::StackedPoint>& run, bool top,
                                                         const CategoryBands& bands, const PlotRect& rect,
                                                         bool categories_reversed) {
  std::vector<chart::SeriesPoint> points;
  points.reserve(run.size());
  for (const chart::StackedPoint& p : run) points.push_back({p.index, top ? p.top : p.base});
  return chart::category_point_coordinates(points, bands.count, categories_reversed, rect, bands.mapping.domain,
                                           bands.mapping.reversed);
}

std::vector<uint32_t> stacked_indices(const std::vector<chart::StackedPoint>& points) {
  std::vector<uint32_t> out;
  out.reserve(points.size());
  for (const chart::StackedPoint& p : points) out.push_back(p.index);
  return out;
}

Result<void, ChartError> line_or_area_shapes(const chart::PlotFamily& plot, const PlotRect& rect,
                                             chart::BlanksMode blanks, const chart::ChartAxisDomains& domains,
                                             std::span<const text::Color> colours,
                                             std::vector<text::PageItem>& items) {
  TAVRO_ASSIGN_OR_RETURN(CategoryBands bands, category_bands(plot, blanks));
  TAVRO_ASSIGN_OR_RETURN(const chart::ValueDomain data, chart::stacked_value_domain(bands.stacked));
  bands.mapping = chart::value_axis_or(domains, data);
  const bool area = plot.kind == chart::PlotFamilyKind::Area;
  const bool connect = blanks != chart::BlanksMode::Gap;
  for (size_t j = 0; j < bands.stacked.size(); ++j) {
    TAVRO_ASSIGN_OR_RETURN(const text::Color colour, paint_at(colours, j));
    const std::vector<chart::StackedPoint>& series = bands.stacked[j];
    const std::vector<uint32_t> indices = stacked_indices(series);
    for (const auto& [start, end] : contiguous_index_runs(indices, connect)) {
      const std::vector<chart::StackedPoint> run(series.begin() + start, series.begin() + end);
      TAVRO_ASSIGN_OR_RETURN(const std::vector<PlotPoint> tops,
                             map_band_edge(run, true, bands, rect, domains.categories_reversed));
      if (!area) {
        items.push_back(stroked(polyline_path(tops, false), colour, kLineWidth));
        continue;
      }
      TAVRO_ASSIGN_OR_RETURN(std::vector<PlotPoint> outline,
                             map_band_edge(run, false, bands, rect, domains.categories_reversed));
      std::reverse(outline.begin(), outline.end());
      outline.insert(outline.begin(), tops.begin(), tops.end());
      items.push_back(stroked(polyline_path(outline, true), colour, kAreaLineWidth, translucent(colour)));
    }
    if (!area && plot.marker) {
      // A set of the series' own indices, not a table by category: a declared point
      // count may be vast while the cache holds few points.
      std::set<uint32_t> own;
      for (const chart::SeriesPoint& p : bands.own[j].points) own.insert(p.index);
      std::vector<chart::StackedPoint> marked;
      for (const chart::StackedPoint& p : series)
        if (own.contains(p.index)) marked.push_back(p);
      TAVRO_ASSIGN_OR_RETURN(const std::vector<PlotPoint> at,
                             map_band_edge(marked, true, bands, rect, domains.categories_reversed));
      push_marker_items(items, at, colour);
    }
  }
  return {};
}

Result<void, ChartError> scatter_shapes(const chart::PlotFamily& plot, const PlotRect& rect,
                                        chart::BlanksMode blanks, const chart::ChartAxisDomains& domains,
                                        std::span<const text::Color> colours, std::vector<text::PageItem>& items) {
  TAVRO_TRY(check_all_values(plot));
  std::vector<std::vector<chart::ScatterPoint>> joined, connected;
  std::vector<double> xs, ys;
  for (const chart::ChartSeries& s : plot.series) {
    TAVRO_ASSIGN_OR_RETURN(std::vector<chart::ScatterPoint> j, chart::scatter_series_points(s, chart::BlanksMode::Gap));
    TAVRO_ASSIGN_OR_RETURN(std::vector<chart::ScatterPoint> c, chart::scatter_series_points(s, blanks));
    for (const chart::ScatterPoint& p : c) {
      xs.push_back(p.x);
      ys.push_back(p.y);
    }
    joined.push_back(std::move(j));
    connected.push_back(std::move(c));
  }
  chart::ValueMapping x, y;
  if (domains.x_axis) {
    x = {{domains.x_axis->minimum, domains.x_axis->maximum}, domains.x_axis->reversed};
  } else {
    TAVRO_ASSIGN_OR_RETURN(x.domain, chart::chart_value_domain(xs, false));
  }
  if (domains.y_axis) {
    y = {{domains.y_axis->minimum, domains.y_axis->maximum}, domains.y_axis->reversed};
  } else {
    TAVRO_ASSIGN_OR_RETURN(y.domain, chart::chart_value_domain(ys, false));
  }
  using Style = chart::ST_ScatterStyle;
  const Style style = plot.scatter_style;
  const bool lines = style == Style::Line || style == Style::LineMarker || style == Style::Smooth ||
                     style == Style::SmoothMarker;
  const bool markers = style == Style::LineMarker || style == Style::Marker || style == Style::SmoothMarker;
  for (size_t j = 0; j < plot.series.size(); ++j) {
    TAVRO_ASSIGN_OR_RETURN(const text::Color colour, paint_at(colours, j));
    if (lines) {
      std::vector<uint32_t> indices;
      for (const chart::ScatterPoint& p : connected[j]) indices.push_back(p.index);
      for (const auto& [start, end] : contiguous_index_runs(indices, blanks != chart::BlanksMode::Gap)) {
        const std::vector<chart::ScatterPoint> run(connected[j].begin() + start, connected[j].begin() + end);
        TAVRO_ASSIGN_OR_RETURN(const std::vector<PlotPoint> at,
                               chart::scatter_point_coordinates(run, x.reversed, x.domain, y.reversed, y.domain, rect));
        items.push_back(stroked(polyline_path(at, false), colour, kLineWidth));
      }
    }
    if (markers) {
      TAVRO_ASSIGN_OR_RETURN(const std::vector<PlotPoint> at, chart::scatter_point_coordinates(
                                                                   joined[j], x.reversed, x.domain, y.reversed,
                                                                   y.domain, rect));
      push_marker_items(items, at, colour);
    }
  }
  return {};
}

// The axes' gridlines below the series, their lines and tick marks above them.
struct AxisMarks {
  std::vector<text::PageItem> gridlines;
  std::vector<text::PageItem> axis_lines;
  std::vector<text::PageItem> ticks;
};

constexpr uint32_t kMaxAnnotatedCategories = 16384;

text::PageItem mark_line(PlotPoint from, PlotPoint to, const text::Color& colour, double width) {
  text::Path path;
  path.commands = {text::MoveTo{page_point(from)}, text::LineTo{page_point(to)}};
  return stroked(std::move(path), colour, width);
}

const text::Color kGridGrey{0.82, 0.82, 0.82, 1.0};
const text::Color kAxisBlack{0, 0, 0, 1.0};

// Lengths of a tick mark inside and outside the edge it stands on; none for `none`.
std::optional<std::pair<double, double>> tick_extents(chart::ST_TickMark kind) {
  switch (kind) {
    case chart::ST_TickMark::Cross: return std::pair{2.0, 2.0};
    case chart::ST_TickMark::In: return std::pair{4.0, 0.0};
    case chart::ST_TickMark::Out: return std::pair{0.0, 4.0};
    case chart::ST_TickMark::None: break;
  }
  return std::nullopt;
}

ChartError too_many_categories(std::string_view context, uint32_t count) {
  return ChartError::invalid_value(std::string(context),
                                   str_cat({"logical category count ", std::to_string(count), " exceeds ",
                                            std::to_string(kMaxAnnotatedCategories)}));
}

// The scale of a value axis over the plot's data, honouring its fixed bounds.
Result<chart::AxisScale, ChartError> value_axis_scale(const chart::ChartRenderView& view, const chart::ChartAxis& axis,
                                                      chart::BlanksMode blanks) {
  TAVRO_ASSIGN_OR_RETURN(const chart::ValueDomain domain, chart::axis_value_domain(view.plot, axis.id, blanks));
  return chart::compute_nice_axis_scale(domain.minimum, domain.maximum, axis.scaling.min, axis.scaling.max);
}

// Radar axes radiate from the centre: the value axis straight up with its rings, one
// spoke per category.
Result<AxisMarks, ChartError> radar_axis_marks(const chart::ChartRenderView& view, const PlotRect& r,
                                               chart::BlanksMode blanks) {
  AxisMarks out;
  TAVRO_ASSIGN_OR_RETURN(const uint32_t count, chart::chart_category_count(view.plot.series));
  if (count > kMaxAnnotatedCategories) return Err(too_many_categories("c:radarChart annotations", count));
  const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  const double radius = std::min(r.width, r.height) / 2;
  const double turn = 2 * std::numbers::pi;
  for (const chart::ChartAxis& axis : view.axes) {
    if (axis.delete_axis) continue;
    const bool reversed = axis.scaling.orientation == chart::ST_Orientation::MaxMin;
    const auto extents = tick_extents(axis.major_tick_mark.value_or(chart::ST_TickMark::None));
    if (axis.kind == chart::AxisKind::ValAx) {
      TAVRO_ASSIGN_OR_RETURN(const chart::AxisScale scale, value_axis_scale(view, axis, blanks));
      out.axis_lines.push_back(mark_line({cx, cy}, {cx, cy - radius}, kAxisBlack, 1.0));
      for (double t : scale.ticks) {
        TAVRO_ASSIGN_OR_RETURN(const double p,
                               chart::position_in_domain(reversed, t, {scale.minimum, scale.maximum}));
        const double ring = radius * p;
        if (ring > 0 && axis.major_gridlines) {
          std::vector<PlotPoint> vertices;
          vertices.reserve(count);
          for (uint32_t k = 0; k < count; ++k) {
            const double theta = turn * k / count - std::numbers::pi / 2;
            vertices.push_back({cx + ring * std::cos(theta), cy + ring * std::sin(theta)});
          }
          out.gridlines.push_back(stroked(polyline_path(vertices, true), kGridGrey, 0.5));
        }
        if (extents)
          out.ticks.push_back(mark_line({cx - extents->first, cy - ring}, {cx + extents->second, cy - ring},
                                        kAxisBlack, 1.0));
      }
      continue;
    }
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t j = reversed ? count - 1 - i : i;
      const double theta = turn * j / count - std::numbers::pi / 2;
      const double dx = std::cos(theta), dy = std::sin(theta);
      out.axis_lines.push_back(mark_line({cx, cy}, {cx + radius * dx, cy + radius * dy}, kAxisBlack, 1.0));
      if (extents) {
        const double from = radius - extents->first, to = radius + extents->second;
        out.ticks.push_back(mark_line({cx + from * dx, cy + from * dy}, {cx + to * dx, cy + to * dy}, kAxisBlack, 1.0));
      }
    }
  }
  return out;
}

// Axes on the sides of the plot rectangle (bar, line, area, scatter). The labels of
// every axis are not drawn yet.
Result<AxisMarks, ChartError> side_axis_marks(const chart::ChartRenderView& view, const PlotRect& r,
                                              chart::BlanksMode blanks) {
  AxisMarks out;
  const chart::PlotFamilyKind kind = view.plot.kind;
  if (!chart::plot_family_owns_axes(kind)) return out;
  if (kind == chart::PlotFamilyKind::Radar) return radar_axis_marks(view, r, blanks);
  uint32_t count = 1;
  if (!view.plot.series.empty()) {
    TAVRO_ASSIGN_OR_RETURN(count, chart::chart_category_count(view.plot.series));
  }
  const double left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
  for (const chart::ChartAxis& axis : view.axes) {
    if (axis.delete_axis) continue;
    switch (axis.position) {
      case chart::ST_AxPos::B: out.axis_lines.push_back(mark_line({left, bottom}, {right, bottom}, kAxisBlack, 1.0)); break;
      case chart::ST_AxPos::L: out.axis_lines.push_back(mark_line({left, top}, {left, bottom}, kAxisBlack, 1.0)); break;
      case chart::ST_AxPos::R: out.axis_lines.push_back(mark_line({right, top}, {right, bottom}, kAxisBlack, 1.0)); break;
      case chart::ST_AxPos::T: out.axis_lines.push_back(mark_line({left, top}, {right, top}, kAxisBlack, 1.0)); break;
    }
    const bool vertical = axis.position == chart::ST_AxPos::L || axis.position == chart::ST_AxPos::R;
    const bool reversed = axis.scaling.orientation == chart::ST_Orientation::MaxMin;
    const chart::ST_TickMark tick_kind = axis.major_tick_mark.value_or(chart::ST_TickMark::None);
    auto mark = [&](double c) {
      if (axis.major_gridlines) push_gridline_item(out.gridlines, r, axis.position, c);
      push_tick_mark_item(out.ticks, r, axis.position, tick_kind, c);
    };
    if (axis.kind == chart::AxisKind::ValAx) {
      TAVRO_ASSIGN_OR_RETURN(const chart::AxisScale scale, value_axis_scale(view, axis, blanks));
      const chart::ValueDomain span{scale.minimum, scale.maximum};
      for (double t : scale.ticks) {
        double c = 0;
        if (vertical) {
          TAVRO_ASSIGN_OR_RETURN(c, chart::chart_y_coordinate(reversed, t, span, r.y, r.height));
        } else {
          TAVRO_ASSIGN_OR_RETURN(c, chart::chart_x_coordinate(reversed, t, span, r.x, r.width));
        }
        mark(c);
      }
      continue;
    }
    if (count > kMaxAnnotatedCategories) return Err(too_many_categories("c:catAx annotations", count));
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t j = reversed ? count - 1 - i : i;
      const double f = (j + 0.5) / count;
      mark(vertical ? top + r.height * f : left + r.width * f);
    }
  }
  return out;
}

bool has_cached_value(const chart::PlotFamily& plot) {
  for (const chart::ChartSeries& s : plot.series)
    if (!s.values.reference.numbers.empty()) return true;
  return false;
}

bool point_finite(const text::Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool path_finite(const text::Path& path) {
  for (const text::PathCommand& c : path.commands) {
    if (const auto* m = std::get_if<text::MoveTo>(&c); m && !point_finite(m->to)) return false;
    if (const auto* l = std::get_if<text::LineTo>(&c); l && !point_finite(l->to)) return false;
    if (const auto* k = std::get_if<text::CurveTo>(&c);
        k && !(point_finite(k->control1) && point_finite(k->control2) && point_finite(k->to)))
      return false;
  }
  return true;
}

}  // namespace

void push_gridline_item(std::vector<text::PageItem>& items, const PlotRect& r, chart::ST_AxPos position, double c) {
  const bool vertical = position == chart::ST_AxPos::L || position == chart::ST_AxPos::R;
  items.push_back(vertical ? mark_line({r.x, c}, {r.x + r.width, c}, kGridGrey, 0.5)
                           : mark_line({c, r.y}, {c, r.y + r.height}, kGridGrey, 0.5));
}

void push_tick_mark_item(std::vector<text::PageItem>& items, const PlotRect& r, chart::ST_AxPos position,
                         chart::ST_TickMark kind, double c) {
  const auto extents = tick_extents(kind);
  if (!extents) return;
  const auto [inside, outside] = *extents;
  switch (position) {
    case chart::ST_AxPos::B:
      items.push_back(mark_line({c, r.y + r.height - inside}, {c, r.y + r.height + outside}, kAxisBlack, 1.0));
      break;
    case chart::ST_AxPos::L: items.push_back(mark_line({r.x + inside, c}, {r.x - outside, c}, kAxisBlack, 1.0)); break;
    case chart::ST_AxPos::R:
      items.push_back(mark_line({r.x + r.width - inside, c}, {r.x + r.width + outside, c}, kAxisBlack, 1.0));
      break;
    case chart::ST_AxPos::T: items.push_back(mark_line({c, r.y + inside}, {c, r.y - outside}, kAxisBlack, 1.0)); break;
  }
}

std::vector<std::pair<size_t, size_t>> contiguous_index_runs(std::span<const uint32_t> indices, bool connect) {
  std::vector<std::pair<size_t, size_t>> runs;
  const size_t n = indices.size();
  if (n == 0) return runs;
  if (connect) return {{0, n}};
  size_t start = 0;
  for (size_t k = 0; k + 1 < n; ++k) {
    if (uint64_t{indices[k]} + 1 != indices[k + 1]) {
      runs.emplace_back(start, k + 1);
      start = k + 1;
    }
  }
  runs.emplace_back(start, n);
  return runs;
}

text::Path polyline_path(std::span<const PlotPoint> points, bool close) {
  text::Path path;
  if (points.empty()) return path;
  path.commands.reserve(points.size() + 1);
  path.commands.push_back(text::MoveTo{page_point(points[0])});
  for (size_t i = 1; i < points.size(); ++i) path.commands.push_back(text::LineTo{page_point(points[i])});
  if (close) path.commands.push_back(text::Close{});
  return path;
}

void push_marker_items(std::vector<text::PageItem>& items, std::span<const PlotPoint> points,
                       const text::Color& colour) {
  const double r = kMarkerRadius, k = kMarkerControl;
  for (const PlotPoint& p : points) {
    const double x = p.x, y = p.y;
    text::Path path;
    path.commands = {text::MoveTo{{x + r, y}},
                     text::CurveTo{{x + r, y + k}, {x + k, y + r}, {x, y + r}},
                     text::CurveTo{{x - k, y + r}, {x - r, y + k}, {x - r, y}},
                     text::CurveTo{{x - r, y - k}, {x - k, y - r}, {x, y - r}},
                     text::CurveTo{{x + k, y - r}, {x + r, y - k}, {x + r, y}},
                     text::Close{}};
    items.push_back(filled(std::move(path), colour));
  }
}

Result<std::vector<text::PageItem>, ChartError> build_chart_series_shapes(const chart::PlotFamily& plot,
                                                                          const PlotRect& rect,
                                                                          chart::BlanksMode blanks,
                                                                          const chart::ChartAxisDomains& domains,
                                                                          std::span<const text::Color> colours) {
  std::vector<text::PageItem> items;
  switch (plot.kind) {
    case chart::PlotFamilyKind::Bar: {
      const chart::BarOptions options{plot.direction, plot.bar_grouping, plot.gap_width, plot.overlap};
      TAVRO_ASSIGN_OR_RETURN(const std::vector<chart::BarRectangle> bars,
                             chart::bar_rectangles(options, plot.series, rect, domains));
      for (const chart::BarRectangle& b : bars) {
        TAVRO_ASSIGN_OR_RETURN(const text::Color colour, paint_at(colours, b.series_position));
        items.push_back(filled(rect_path(b.x, b.y, b.width, b.height), colour));
      }
      break;
    }
    case chart::PlotFamilyKind::Line:
    case chart::PlotFamilyKind::Area:
      TAVRO_TRY(line_or_area_shapes(plot, rect, blanks, domains, colours, items));
      break;
    case chart::PlotFamilyKind::Scatter:
      TAVRO_TRY(scatter_shapes(plot, rect, blanks, domains, colours, items));
      break;
    case chart::PlotFamilyKind::Radar: {
      TAVRO_ASSIGN_OR_RETURN(const auto rings, chart::radar_points(plot.series, rect, domains));
      for (size_t j = 0; j < rings.size(); ++j) {
        TAVRO_ASSIGN_OR_RETURN(const text::Color colour, paint_at(colours, j));
        if (rings[j].empty()) continue;
        std::vector<PlotPoint> at;
        for (const chart::RadarPoint& p : rings[j]) at.push_back({p.x, p.y});
        if (plot.radar_style == chart::ST_RadarStyle::Filled) {
          items.push_back(stroked(polyline_path(at, true), colour, kAreaLineWidth, translucent(colour)));
          continue;
        }
        items.push_back(stroked(polyline_path(at, true), colour, kLineWidth));
        if (plot.radar_style == chart::ST_RadarStyle::Marker) push_marker_items(items, at, colour);
      }
      break;
    }
    case chart::PlotFamilyKind::Pie:
    case chart::PlotFamilyKind::Doughnut: {
      const chart::PieOptions options{plot.first_slice_angle, plot.kind == chart::PlotFamilyKind::Doughnut,
                                      plot.doughnut_hole_size};
      TAVRO_ASSIGN_OR_RETURN(const std::vector<chart::PieSlice> slices,
                             chart::pie_slices(options, plot.series, rect));
      for (const chart::PieSlice& s : slices) {
        TAVRO_ASSIGN_OR_RETURN(const text::Color colour, paint_at(colours, s.series_position));
        items.push_back(filled(outline_path(s.outline), colour));
      }
      break;
    }
  }
  return items;
}

Result<void, ChartError> check_chart_paths_finite(std::span<const text::PageItem> items) {
  // Groups are walked with an explicit stack: a hostile caller may nest them deeply.
  std::vector<std::span<const text::PageItem>> pending = {items};
  while (!pending.empty()) {
    const std::span<const text::PageItem> level = pending.back();
    pending.pop_back();
    for (const text::PageItem& item : level) {
      if (const auto* shape = std::get_if<text::Shape>(&item.variant()); shape && !path_finite(shape->element.path))
        return Err(ChartError::invalid_value("chart geometry coordinate", "generated path contains a nonfinite point"));
      if (const auto* group = std::get_if<text::TransformedGroup>(&item.variant())) pending.push_back(group->children);
    }
  }
  return {};
}

std::vector<text::Color> default_chart_series_colours(size_t series_count) {
  static constexpr text::Color kAccents[] = {
      {0.27, 0.45, 0.77, 1}, {0.93, 0.49, 0.19, 1}, {0.65, 0.65, 0.65, 1},
      {1.00, 0.75, 0.00, 1}, {0.36, 0.61, 0.84, 1}, {0.44, 0.68, 0.28, 1},
  };
  std::vector<text::Color> out;
  out.reserve(series_count);
  for (size_t i = 0; i < series_count; ++i) out.push_back(kAccents[i % std::size(kAccents)]);
  return out;
}

Result<text::TransformedGroup, ChartError> draw_chart(const chart::ChartSpace& space, double width, double height,
                                                      std::span<const text::Color> colours) {
  TAVRO_ASSIGN_OR_RETURN(const PlotRect rect, chart::chart_plot_rectangle(width, height));
  TAVRO_ASSIGN_OR_RETURN(const chart::ChartRenderView view, chart::read_chart_render_view(space.chart.plot_area));
  const chart::BlanksMode blanks = space.chart.display_blanks_as;
  TAVRO_ASSIGN_OR_RETURN(const chart::ChartAxisDomains domains,
                         chart::resolve_chart_axis_domains(view.plot, view.axes, blanks));
  TAVRO_ASSIGN_OR_RETURN(std::vector<text::PageItem> shapes,
                         build_chart_series_shapes(view.plot, rect, blanks, domains, colours));
  if (shapes.empty() && !(view.plot.kind == chart::PlotFamilyKind::Radar && has_cached_value(view.plot)))
    return Err(ChartError::invalid_value("c:plotArea", "plot has no renderable cached data"));
  TAVRO_ASSIGN_OR_RETURN(AxisMarks marks, side_axis_marks(view, rect, blanks));
  TAVRO_TRY(check_chart_paths_finite(marks.gridlines));
  TAVRO_TRY(check_chart_paths_finite(shapes));
  TAVRO_TRY(check_chart_paths_finite(marks.axis_lines));
  TAVRO_TRY(check_chart_paths_finite(marks.ticks));
  text::TransformedGroup series_group;
  series_group.children = std::move(shapes);
  series_group.clip = rect_path(rect.x, rect.y, rect.width, rect.height);
  text::TransformedGroup out;
  out.children = std::move(marks.gridlines);
  out.children.push_back(std::move(series_group));
  for (text::PageItem& a : marks.axis_lines) out.children.push_back(std::move(a));
  for (text::PageItem& t : marks.ticks) out.children.push_back(std::move(t));
  return out;
}

namespace {

// The placeholder of a chart that cannot be drawn: its text at the left, half-way down
// the box (9 points at least), clipped to the box; nothing when the box is no box or
// the text cannot be shaped (the chart's diagnostic is already recorded).
std::vector<text::PageItem> chart_placeholder(double width, double height, text::FontContext* fonts) {
  if (fonts == nullptr || !std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0)) return {};
  auto label = shape_chart_label(*fonts, "Unsupported chart", 4, std::max(height * 0.5, 9.0));
  if (!label) return {};
  text::TransformedGroup group;
  group.clip = rect_path(0, 0, width, height);
  group.children.push_back(std::move(*label));
  return {text::PageItem{std::move(group)}};
}

std::vector<text::PageItem> refuse_chart(std::string_view rel_id, std::string_view why, double width, double height,
                                         text::FontContext* fonts, std::vector<std::string>* diagnostics) {
  if (diagnostics != nullptr) diagnostics->push_back(str_cat({"Word chart relationship ", rel_id, ": ", why}));
  return chart_placeholder(width, height, fonts);
}

}  // namespace

std::vector<text::PageItem> draw_chart_or_placeholder(const chart::ChartSpace& space, std::string_view rel_id,
                                                      double width, double height, text::FontContext* fonts,
                                                      std::vector<std::string>* diagnostics) {
  const size_t series = space.chart.plot_area.families && !space.chart.plot_area.families->empty()
                            ? space.chart.plot_area.families->front().series.size()
                            : 0;
  auto drawn = draw_chart(space, width, height, default_chart_series_colours(series));
  if (drawn) return {text::PageItem{std::move(*drawn)}};
  return refuse_chart(rel_id, drawn.error().to_string(), width, height, fonts, diagnostics);
}

std::vector<text::PageItem> inline_chart_items(const LayoutInput& input, std::string_view rel_id, double width,
                                               double height, text::FontContext* fonts,
                                               std::vector<std::string>* diagnostics) {
  auto refuse = [&](std::string_view why) { return refuse_chart(rel_id, why, width, height, fonts, diagnostics); };
  const auto it = input.charts.find(std::string(rel_id));
  if (it == input.charts.end()) return refuse("relationship was not resolved from the document part");
  if (const auto* failed = std::get_if<ChartResource::Failed>(&it->second.value)) return refuse(failed->message);
  const chart::ChartSpace& space = std::get<ChartResource::Loaded>(it->second.value).chart_space;
  const chart::PlotArea& area = space.chart.plot_area;
  if (!area.is_typed() || area.families->empty())
    return draw_chart_or_placeholder(space, rel_id, width, height, fonts, diagnostics);
  auto paints = resolve_chart_series_paints(area.families->front().series, input.theme.elements.colour_scheme,
                                            drawing::kDefaultColourMap);
  if (!paints) return refuse(paints.error().to_string());
  auto drawn = draw_chart(space, width, height, *paints);
  if (!drawn) return refuse(drawn.error().to_string());
  return {text::PageItem{std::move(*drawn)}};
}

}  // namespace tavro::layout

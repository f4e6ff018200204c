// Tested by tests/cpp/layout/chart/chart_drawing_test.cpp.
//
// The pipeline runs in a fixed order and stops at the first error: bounds, render view,
// axis ranges, series shapes, axis annotations, data labels, legend, the finiteness
// check, then assembly. The series shapes go into a group clipped to the plot
// rectangle, so points beyond a fixed axis bound are computed but hidden; gridlines
// lie below them, axis lines, tick marks and legend swatches above, texts on top.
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
#include "layout/chart/axis_annotations.h"
#include "layout/chart/chart_label.h"
#include "layout/chart/chart_legend.h"
#include "layout/chart/data_label_items.h"
#include "layout/chart/detail/chart_items.h"
#include "layout/chart/detail/series_geometry.h"
#include "layout/chart/series_paints.h"

namespace tavro::layout {

namespace {

using chart::ChartError;
using chart::PlotPoint;
using chart::PlotRect;
using detail::chart_filled_item;
using detail::chart_page_point;
using detail::chart_rect_path;
using detail::chart_stroked_item;

constexpr double kMarkerRadius = 2.5;
constexpr double kMarkerControl = 1.380711874576984;  // 2.5 x the four-arc circle constant
constexpr double kLineWidth = 1.5;
constexpr double kAreaLineWidth = 1.0;
constexpr double kTranslucentAlpha = 0.55;

// The factor scales the alpha the colour already has, so 1 becomes 0.55 and 0.5 becomes 0.275. The
// colour is a copy, which leaves the caller free to stroke with the full one.
text::Color translucent(text::Color c) {
  c.a *= kTranslucentAlpha;
  return c;
}

// Every series colour is fetched through this check, so a palette shorter than the series list
// ends the drawing with an error instead of reading past the span.
Result<text::Color, ChartError> paint_at(std::span<const text::Color> colours, size_t position) {
  if (position >= colours.size())
    return Err(ChartError::invalid_value("chart series palette",
                                         str_cat({"missing resolved colour for series ", std::to_string(position)})));
  return colours[position];
}

// Commands are translated one for one and in order, curves as cubics with both control points;
// nothing is closed unless the outline says so.
text::Path outline_path(const std::vector<chart::OutlineCommand>& outline) {
  text::Path path;
  using Kind = chart::OutlineCommand::Kind;
  for (const chart::OutlineCommand& c : outline) {
    switch (c.kind) {
      case Kind::MoveTo: path.commands.push_back(text::MoveTo{chart_page_point(c.to)}); break;
      case Kind::LineTo: path.commands.push_back(text::LineTo{chart_page_point(c.to)}); break;
      case Kind::CurveTo:
        path.commands.push_back(
            text::CurveTo{chart_page_point(c.control1), chart_page_point(c.control2), chart_page_point(c.to)});
        break;
      case Kind::Close: path.commands.push_back(text::Close{}); break;
    }
  }
  return path;
}

// Reduces the points to their indices, which lets contiguous_index_runs serve both these series
// and the scatter ones. Positions in the result match positions in the input, so its runs can
// slice the points directly.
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
  TAVRO_ASSIGN_OR_RETURN(const detail::CategoryBands bands, detail::category_bands(plot, blanks, domains));
  const bool area = plot.kind == chart::PlotFamilyKind::Area;
  // Only Gap breaks a line where an index is missing; under the other modes the whole series is a
  // single run.
  const bool connect = blanks != chart::BlanksMode::Gap;
  for (size_t j = 0; j < bands.stacked.size(); ++j) {
    // Fetched before the runs are looked at, so a missing colour is an error even for a series
    // that has no points.
    TAVRO_ASSIGN_OR_RETURN(const text::Color colour, paint_at(colours, j));
    const std::vector<chart::StackedPoint>& series = bands.stacked[j];
    const std::vector<uint32_t> indices = stacked_indices(series);
    for (const auto& [start, end] : contiguous_index_runs(indices, connect)) {
      // start and end are positions in the series, not category indices, and end is one past the
      // last point.
      const std::vector<chart::StackedPoint> run(series.begin() + start, series.begin() + end);
      TAVRO_ASSIGN_OR_RETURN(const std::vector<PlotPoint> tops,
                             detail::map_band_edge(run, true, bands, rect, domains.categories_reversed));
      // A line needs only this one edge of the band; an area goes on to close it with the other.
      if (!area) {
        items.push_back(chart_stroked_item(polyline_path(tops, false), colour, kLineWidth));
        continue;
      }
      TAVRO_ASSIGN_OR_RETURN(std::vector<PlotPoint> outline,
                             detail::map_band_edge(run, false, bands, rect, domains.categories_reversed));
      // The outline goes out along the tops and returns along the other edge: T0 T1 T2 B2 B1 B0.
      // Without the reversal the closing sides would cross and the fill would be a twisted shape.
      std::reverse(outline.begin(), outline.end());
      outline.insert(outline.begin(), tops.begin(), tops.end());
      // The border keeps the full colour while the fill is translucent, so areas painted earlier
      // show through the later ones.
      items.push_back(chart_stroked_item(polyline_path(outline, true), colour, kAreaLineWidth, translucent(colour)));
    }
    if (!area && plot.marker) {
      // A set of the series' own indices, not a table by category: a declared point
      // count may be vast while the cache holds few points.
      std::set<uint32_t> own;
      for (const chart::SeriesPoint& p : bands.own[j].points) own.insert(p.index);
      // The stacked series may hold points that the series itself has no value for; only those
      // with an index of its own get a marker. Their coordinates still come from the stacked
      // points, so the markers sit on the line.
      std::vector<chart::StackedPoint> marked;
      for (const chart::StackedPoint& p : series)
        if (own.contains(p.index)) marked.push_back(p);
      TAVRO_ASSIGN_OR_RETURN(const std::vector<PlotPoint> at,
                             detail::map_band_edge(marked, true, bands, rect, domains.categories_reversed));
      push_marker_items(items, at, colour);
    }
  }
  return {};
}

Result<void, ChartError> scatter_shapes(const chart::PlotFamily& plot, const PlotRect& rect,
                                        chart::BlanksMode blanks, const chart::ChartAxisDomains& domains,
                                        std::span<const text::Color> colours, std::vector<text::PageItem>& items) {
  TAVRO_ASSIGN_OR_RETURN(const detail::ScatterFrame frame, detail::scatter_frame(plot, blanks, domains));
  const chart::ValueMapping& x = frame.x;
  const chart::ValueMapping& y = frame.y;
  using Style = chart::ST_ScatterStyle;
  const Style style = plot.scatter_style;
  // Lines and markers are decided separately, so a style can have both. A style in neither list
  // adds no items, and draw_chart then refuses a chart left without shapes.
  const bool lines = style == Style::Line || style == Style::LineMarker || style == Style::Smooth ||
                     style == Style::SmoothMarker;
  const bool markers = style == Style::LineMarker || style == Style::Marker || style == Style::SmoothMarker;
  for (size_t j = 0; j < plot.series.size(); ++j) {
    TAVRO_ASSIGN_OR_RETURN(const text::Color colour, paint_at(colours, j));
    if (lines) {
      std::vector<uint32_t> indices;
      // Lines are built from frame.connected and markers from frame.joined, so the two lists may
      // differ; the runs must be cut from the one their indices came from.
      for (const chart::ScatterPoint& p : frame.connected[j]) indices.push_back(p.index);
      // A break is decided by the point indices, not by the x values: points far apart on the axis
      // stay joined if their indices follow each other.
      for (const auto& [start, end] : contiguous_index_runs(indices, blanks != chart::BlanksMode::Gap)) {
        const std::vector<chart::ScatterPoint> run(frame.connected[j].begin() + start,
                                                   frame.connected[j].begin() + end);
        TAVRO_ASSIGN_OR_RETURN(const std::vector<PlotPoint> at,
                               chart::scatter_point_coordinates(run, x.reversed, x.domain, y.reversed, y.domain, rect));
        items.push_back(chart_stroked_item(polyline_path(at, false), colour, kLineWidth));
      }
    }
    if (markers) {
      TAVRO_ASSIGN_OR_RETURN(const std::vector<PlotPoint> at, chart::scatter_point_coordinates(
                                                                   frame.joined[j], x.reversed, x.domain, y.reversed,
                                                                   y.domain, rect));
      // Pushed after the lines of the same series so that its markers lie on top of them; a later
      // series may still cover both.
      push_marker_items(items, at, colour);
    }
  }
  return {};
}

// Looks at the cached numbers alone, whether or not they led to a shape. draw_chart uses it to
// tell a radar plot that has data but no rings from one with no data.
bool has_cached_value(const chart::PlotFamily& plot) {
  for (const chart::ChartSeries& s : plot.series)
    if (!s.values.reference.numbers.empty()) return true;
  return false;
}

bool point_finite(const text::Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Control points count as well as end points, since one nonfinite control spoils the whole curve.
// Close carries no coordinates, and an empty path passes.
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

// Gives half-open ranges of positions that together cover the input. Indices 0, 1, 3, 4, 5, 9 give
// {0, 2}, {2, 5} and {5, 6}; a point with no neighbour becomes a run of one. A repeated index also
// starts a new run.
std::vector<std::pair<size_t, size_t>> contiguous_index_runs(std::span<const uint32_t> indices, bool connect) {
  std::vector<std::pair<size_t, size_t>> runs;
  const size_t n = indices.size();
  // Must come first: otherwise either path below would return an empty run {0, 0} that callers
  // would turn into an item.
  if (n == 0) return runs;
  if (connect) return {{0, n}};
  size_t start = 0;
  for (size_t k = 0; k + 1 < n; ++k) {
    // Widened to 64 bits before the addition, because the largest 32-bit index plus one would wrap
    // to 0 and could match a following index 0.
    if (uint64_t{indices[k]} + 1 != indices[k + 1]) {
      runs.emplace_back(start, k + 1);
      start = k + 1;
    }
  }
  // The loop closes a run only at a break, so the last one is still open here.
  runs.emplace_back(start, n);
  return runs;
}

// An empty span gives an empty path, even when closing is asked for, and a single point gives a
// lone MoveTo. Closing adds the side from the last point back to the first, so callers need not
// repeat the first point.
text::Path polyline_path(std::span<const PlotPoint> points, bool close) {
  text::Path path;
  if (points.empty()) return path;
  // One command per point and one more for the Close.
  path.commands.reserve(points.size() + 1);
  path.commands.push_back(text::MoveTo{chart_page_point(points[0])});
  for (size_t i = 1; i < points.size(); ++i) path.commands.push_back(text::LineTo{chart_page_point(points[i])});
  if (close) path.commands.push_back(text::Close{});
  return path;
}

void push_marker_items(std::vector<text::PageItem>& items, std::span<const PlotPoint> points,
                       const text::Color& colour) {
  // The four curves are quarter circles that start at the right of the point and end there again.
  // Each control point lies k along the tangent from its end, which makes neighbouring arcs meet
  // smoothly.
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
    items.push_back(chart_filled_item(std::move(path), colour));
  }
}

// Items come out in series order, so a later series is painted over an earlier one. Nothing is cut
// to the plot rectangle here; draw_chart clips the finished list as a group. Any error drops the
// items built so far.
Result<std::vector<text::PageItem>, ChartError> build_chart_series_shapes(const chart::PlotFamily& plot,
                                                                          const PlotRect& rect,
                                                                          chart::BlanksMode blanks,
                                                                          const chart::ChartAxisDomains& domains,
                                                                          std::span<const text::Color> colours) {
  std::vector<text::PageItem> items;
  switch (plot.kind) {
    case chart::PlotFamilyKind::Bar: {
      TAVRO_ASSIGN_OR_RETURN(const std::vector<chart::BarRectangle> bars,
                             detail::plot_bar_rectangles(plot, rect, domains));
      for (const chart::BarRectangle& b : bars) {
        TAVRO_ASSIGN_OR_RETURN(const text::Color colour, paint_at(colours, b.series_position));
        items.push_back(chart_filled_item(chart_rect_path(b.x, b.y, b.width, b.height), colour));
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
        // Skipped rather than stroked as an empty path, because such an item would make the list
        // non-empty and hide from draw_chart that nothing was drawn.
        if (rings[j].empty()) continue;
        std::vector<PlotPoint> at;
        for (const chart::RadarPoint& p : rings[j]) at.push_back({p.x, p.y});
        // A filled radar shares the thin border and translucent fill of an area and gets no
        // markers.
        if (plot.radar_style == chart::ST_RadarStyle::Filled) {
          items.push_back(chart_stroked_item(polyline_path(at, true), colour, kAreaLineWidth, translucent(colour)));
          continue;
        }
        items.push_back(chart_stroked_item(polyline_path(at, true), colour, kLineWidth));
        if (plot.radar_style == chart::ST_RadarStyle::Marker) push_marker_items(items, at, colour);
      }
      break;
    }
    case chart::PlotFamilyKind::Pie:
    case chart::PlotFamilyKind::Doughnut: {
      TAVRO_ASSIGN_OR_RETURN(const std::vector<chart::PieSlice> slices, detail::plot_pie_slices(plot, rect));
      for (const chart::PieSlice& s : slices) {
        TAVRO_ASSIGN_OR_RETURN(const text::Color colour, paint_at(colours, s.series_position));
        // The slice outline already holds its arcs as curves, so it is translated as it is, not
        // joined up from points.
        items.push_back(chart_filled_item(outline_path(s.outline), colour));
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
    // The span is copied out before the pop. Groups pushed in the loop may move the storage of
    // pending, but not the items that this span views.
    const std::span<const text::PageItem> level = pending.back();
    pending.pop_back();
    for (const text::PageItem& item : level) {
      // Only the paths of shapes are tested. Texts pass unseen, as draw_chart filters those one by
      // one, and so do the clips of groups.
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
  // The accents repeat after six, so series 6 has the colour of series 0. One colour per series is
  // what keeps paint_at from failing.
  for (size_t i = 0; i < series_count; ++i) out.push_back(kAccents[i % std::size(kAccents)]);
  return out;
}

namespace {

// Items other than plain text pass, since this is a filter for the text list only. One bad advance
// is enough to reject the whole label.
bool chart_text_finite(const text::PageItem& item) {
  const auto* t = std::get_if<text::PlainText>(&item.variant());
  if (t == nullptr) return true;
  if (!std::isfinite(t->x) || !std::isfinite(t->baseline) || !std::isfinite(t->size)) return false;
  for (const double a : t->advances)
    if (!std::isfinite(a)) return false;
  return true;
}

}  // namespace

Result<text::TransformedGroup, ChartError> draw_chart(const chart::ChartSpace& space, double width, double height,
                                                      std::span<const text::Color> colours, text::FontContext* fonts) {
  TAVRO_ASSIGN_OR_RETURN(const PlotRect rect, chart::chart_plot_rectangle(width, height));
  TAVRO_ASSIGN_OR_RETURN(const chart::ChartRenderView view, chart::read_chart_render_view(space.chart.plot_area));
  const chart::BlanksMode blanks = space.chart.display_blanks_as;
  // The domains are resolved once and handed to both the shapes and the data labels, so that a
  // label is placed on the same scale as the point it belongs to.
  TAVRO_ASSIGN_OR_RETURN(const chart::ChartAxisDomains domains,
                         chart::resolve_chart_axis_domains(view.plot, view.axes, blanks));
  TAVRO_ASSIGN_OR_RETURN(std::vector<text::PageItem> shapes,
                         build_chart_series_shapes(view.plot, rect, blanks, domains, colours));
  // An empty list normally means there was nothing to draw. A radar plot with at least one cached
  // number is let through and keeps its axes even without a ring.
  if (shapes.empty() && !(view.plot.kind == chart::PlotFamilyKind::Radar && has_cached_value(view.plot)))
    return Err(ChartError::invalid_value("c:plotArea", "plot has no renderable cached data"));
  TAVRO_ASSIGN_OR_RETURN(ChartAxisAnnotations marks, build_chart_axis_annotations(view, rect, blanks, fonts));
  // The axis labels are the start of a single text list that the data label and legend steps are
  // then given, so all the texts end up above the shapes.
  std::vector<text::PageItem> texts = std::move(marks.texts);
  // The data labels take the fonts by reference, so they must be skipped when there are none; the
  // legend takes the pointer and is called either way.
  if (fonts != nullptr) TAVRO_TRY(build_chart_data_labels(view.plot, rect, blanks, domains, *fonts, texts));
  std::vector<text::PageItem> swatches;
  TAVRO_TRY(build_chart_legend(space.chart.legend.has_value(), view.plot, rect, fonts, colours, swatches, texts));
  // All the geometry is checked before any of it is moved into the result, and one bad point
  // refuses the whole chart. The texts are absent here because a bad label is merely left out
  // below.
  TAVRO_TRY(check_chart_paths_finite(marks.gridlines));
  TAVRO_TRY(check_chart_paths_finite(shapes));
  TAVRO_TRY(check_chart_paths_finite(marks.axis_lines));
  TAVRO_TRY(check_chart_paths_finite(marks.ticks));
  TAVRO_TRY(check_chart_paths_finite(swatches));
  // The clip belongs to this inner group alone. On the whole chart it would cut off the outer ends
  // of the tick marks and the labels, which lie outside the plot rectangle.
  text::TransformedGroup series_group;
  series_group.children = std::move(shapes);
  series_group.clip = chart_rect_path(rect.x, rect.y, rect.width, rect.height);
  text::TransformedGroup out;
  // Children are painted in order, so the sequence of these pushes is the stacking of the chart;
  // moving one changes what covers what.
  out.children = std::move(marks.gridlines);
  out.children.push_back(std::move(series_group));
  for (text::PageItem& a : marks.axis_lines) out.children.push_back(std::move(a));
  for (text::PageItem& t : marks.ticks) out.children.push_back(std::move(t));
  for (text::PageItem& w : swatches) out.children.push_back(std::move(w));
  // A label whose origin or advances are not finite could never be drawn; it is left
  // out rather than handed to the page.
  for (text::PageItem& t : texts)
    if (chart_text_finite(t)) out.children.push_back(std::move(t));
  return out;
}

namespace {

// The placeholder of a chart that cannot be drawn: its text at the left, half-way down
// the box (9 points at least), clipped to the box; nothing when the box is no box or
// the text cannot be shaped (the chart's diagnostic is already recorded).
std::vector<text::PageItem> chart_placeholder(double width, double height, text::FontContext* fonts) {
  // Without fonts there is no text to show, and a size that is zero, negative or not finite gives
  // no box to clip to.
  if (fonts == nullptr || !std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0)) return {};
  // The second number is the baseline: a box 100 high has it at 50, while one 10 high has it at 9,
  // not 5, which keeps the text from sliding out at the top.
  auto label = shape_chart_label(*fonts, "Unsupported chart", 4, std::max(height * 0.5, 9.0));
  if (!label) return {};
  text::TransformedGroup group;
  group.clip = chart_rect_path(0, 0, width, height);
  group.children.push_back(std::move(*label));
  return {text::PageItem{std::move(group)}};
}

// The shared way out for charts that fail: the reason goes to the diagnostics and the page gets
// the placeholder. A null list loses only the message, not the placeholder.
std::vector<text::PageItem> refuse_chart(std::string_view rel_id, std::string_view why, double width, double height,
                                         text::FontContext* fonts, std::vector<std::string>* diagnostics) {
  if (diagnostics != nullptr) diagnostics->push_back(str_cat({"Word chart relationship ", rel_id, ": ", why}));
  return chart_placeholder(width, height, fonts);
}

}  // namespace

std::vector<text::PageItem> draw_chart_or_placeholder(const chart::ChartSpace& space, std::string_view rel_id,
                                                      double width, double height, text::FontContext* fonts,
                                                      std::vector<std::string>* diagnostics) {
  // The palette is sized by the first family. An absent or empty family list gives zero colours,
  // and draw_chart is still called so that its own error becomes the diagnostic.
  const size_t series = space.chart.plot_area.families && !space.chart.plot_area.families->empty()
                            ? space.chart.plot_area.families->front().series.size()
                            : 0;
  // The palette is a temporary that lives until the end of this statement; that is enough, since
  // paint_at hands out copies and the result keeps no view of it.
  auto drawn = draw_chart(space, width, height, default_chart_series_colours(series), fonts);
  if (drawn) return {text::PageItem{std::move(*drawn)}};
  return refuse_chart(rel_id, drawn.error().to_string(), width, height, fonts, diagnostics);
}

std::vector<text::PageItem> inline_chart_items(const LayoutInput& input, std::string_view rel_id, double width,
                                               double height, text::FontContext* fonts,
                                               std::vector<std::string>* diagnostics, std::string_view story_rel_id) {
  // Binds the arguments that are the same for every failure below, so each exit gives only its
  // reason.
  auto refuse = [&](std::string_view why) { return refuse_chart(rel_id, why, width, height, fonts, diagnostics); };
  // A chart without a story id is stored under its relationship id alone; with one, the key is
  // built from both. The lookup has to use the same form as the code that filled the map.
  const auto it =
      input.charts.find(story_rel_id.empty() ? std::string(rel_id) : story_image_key(story_rel_id, rel_id));
  if (it == input.charts.end()) return refuse("relationship was not resolved from the document part");
  if (const auto* failed = std::get_if<ChartResource::Failed>(&it->second.value)) return refuse(failed->message);
  // Failed has been dealt with above, so the resource must hold Loaded here; std::get would throw
  // on anything else.
  const chart::ChartSpace& space = std::get<ChartResource::Loaded>(it->second.value).chart_space;
  const chart::PlotArea& area = space.chart.plot_area;
  // This test has to precede the call to front() below, which needs a non-empty family list. Such
  // a chart takes the path with the default palette, where draw_chart settles whether it can be
  // drawn.
  if (!area.is_typed() || area.families->empty())
    return draw_chart_or_placeholder(space, rel_id, width, height, fonts, diagnostics);
  // The colours come from the document's theme rather than the built-in accents. A failure here
  // refuses the chart and does not fall back to those accents.
  auto paints = resolve_chart_series_paints(area.families->front().series, input.theme.elements.colour_scheme,
                                            drawing::kDefaultColourMap);
  if (!paints) return refuse(paints.error().to_string());
  // Called directly, not through draw_chart_or_placeholder, because that function would replace
  // the resolved paints with the default palette.
  auto drawn = draw_chart(space, width, height, *paints, fonts);
  if (!drawn) return refuse(drawn.error().to_string());
  return {text::PageItem{std::move(*drawn)}};
}

}  // namespace tavro::layout

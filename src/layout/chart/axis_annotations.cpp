// Tested by tests/cpp/layout/chart/axis_annotations_test.cpp.
//
// Each axis is walked once: its line, then per tick or category the gridline, the tick
// mark and the label, so every list comes out in axis order and, within an axis, in
// tick or category order. Category positions are symmetric under maxMin, which only
// changes which category a position is labelled with.
#include "layout/chart/axis_annotations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "chart/axis_scale.h"
#include "chart/number_format.h"
#include "chart/series_values.h"
#include "core/str_cat.h"
#include "layout/chart/chart_drawing.h"
#include "layout/chart/chart_label.h"
#include "layout/chart/detail/chart_items.h"

namespace tavro::layout {

namespace {

using chart::ChartError;
using chart::PlotRect;
using detail::chart_mark_line;
using detail::kChartAxisBlack;
using detail::kChartGridGrey;

// Lengths of a tick mark inside and outside the edge it stands on; none for `none`.
std::optional<std::pair<double, double>> annotation_tick_extents(chart::ST_TickMark kind) {
  // Each drawn kind is 4 long in total and differs only in how that is split across the edge; None
  // leaves the switch and returns no value, so a caller can skip the mark with a single test.
  switch (kind) {
    case chart::ST_TickMark::Cross: return std::pair{2.0, 2.0};
    case chart::ST_TickMark::In: return std::pair{4.0, 0.0};
    case chart::ST_TickMark::Out: return std::pair{0.0, 4.0};
    case chart::ST_TickMark::None: break;
  }
  return std::nullopt;
}

// The context names the kind of plot being walked. Both walks return this before their first loop
// over the categories, so a vast count costs neither time nor items.
ChartError annotation_too_many_categories(std::string_view context, uint32_t count) {
  return ChartError::invalid_value(std::string(context),
                                   str_cat({"logical category count ", std::to_string(count), " exceeds ",
                                            std::to_string(kMaxAnnotatedCategories)}));
}

// The scale of a value axis over the plot's data, honouring its fixed bounds.
Result<chart::AxisScale, ChartError> annotation_value_scale(const chart::ChartRenderView& view,
                                                            const chart::ChartAxis& axis, chart::BlanksMode blanks) {
  TAVRO_ASSIGN_OR_RETURN(const chart::ValueDomain domain, chart::axis_value_domain(view.plot, axis.id, blanks));
  return chart::compute_nice_axis_scale(domain.minimum, domain.maximum, axis.scaling.min, axis.scaling.max);
}

// A tick is a multiple of its step, and the product carries the step's binary error
// (0.1 x 3 is 0.30000000000000004); General would show that error in full. The tick
// is labelled as the nearest value of 15 significant digits, which every step the scale
// chooses is exact in.
double annotation_tick_as_shown(double tick) {
  // Infinities and NaN skip the trip through text and reach the formatter as they are.
  if (!std::isfinite(tick)) return tick;
  // The longest output of %.15g is a sign, 15 digits, a point and a five-character exponent such
  // as e+308: 22 characters, so 32 leaves room for the terminator.
  char text[32];
  // For 0.30000000000000004 this writes 0.3, and strtod then gives the double nearest to 0.3,
  // which formats without the trailing error.
  std::snprintf(text, sizeof text, "%.15g", tick);
  return std::strtod(text, nullptr);
}

// Category texts by index: the first series that has a text for an index gives it.
Result<std::map<uint32_t, std::string>, ChartError> annotation_category_texts(const chart::ChartRenderView& view,
                                                                              const chart::ChartAxis& axis) {
  std::map<uint32_t, std::string> out;
  // An axis without labels never asks the series for their texts, so an error in them cannot fail
  // it. The caller then finds no text for any category and draws only lines and marks.
  if (axis.tick_label_position == chart::ST_TickLblPos::None) return out;
  for (const chart::ChartSeries& s : view.plot.series) {
    TAVRO_ASSIGN_OR_RETURN(auto labels, chart::series_category_labels(s, axis.number_format));
    // emplace leaves an index that is already present alone, which is what lets the earlier series
    // win. If the first series has texts for 0 and 2 and the second for 0, 1 and 2, only the text
    // for 1 is taken from the second.
    for (auto& entry : labels) out.emplace(entry.first, std::move(entry.second));
  }
  return out;
}

// The shared state of one annotation walk.
class AnnotationWriter {
 public:
  // The rectangle is kept by reference, so it must outlive the writer. A null font context turns
  // both label methods into successful no-ops.
  AnnotationWriter(const PlotRect& r, text::FontContext* fonts) : r_(r), fonts_(fonts) {}

  // The walks push lines, gridlines and ticks here directly; only the texts go through label().
  ChartAxisAnnotations out;

  // The label origin for coordinate `c` on an axis at `position`, none for no label.
  std::optional<chart::PlotPoint> side_origin(chart::ST_AxPos position, chart::ST_TickLblPos where, double c) const {
    const double left = r_.x, top = r_.y, right = r_.x + r_.width, bottom = r_.y + r_.height;
    using Pos = chart::ST_AxPos;
    using Lbl = chart::ST_TickLblPos;
    // Page y grows downwards, so adding to the bottom edge places a label below the plot. The
    // offsets are fixed and no text is measured: with the left edge at 50 and c at 100, a leftward
    // label starts at (20, 103).
    const chart::PlotPoint below{c - 4, bottom + 12}, above{c - 4, top - 4};
    const chart::PlotPoint leftward{left - 30, c + 3}, rightward{right + 4, c + 3};
    switch (where) {
      case Lbl::None: return std::nullopt;
      // NextTo is the one setting that follows the side the axis stands on.
      case Lbl::NextTo:
        switch (position) {
          case Pos::B: return below;
          case Pos::L: return leftward;
          case Pos::R: return rightward;
          case Pos::T: return above;
        }
        break;
      // Low and High depend only on the direction of the axis: Low puts the labels of a right axis
      // at the left edge, and those of a top axis below the plot.
      case Lbl::Low:
        return position == Pos::B || position == Pos::T ? below : leftward;
      case Lbl::High:
        return position == Pos::B || position == Pos::T ? above : rightward;
    }
    return std::nullopt;
  }

  Result<void, ChartError> label(const chart::ChartAxis& axis, std::string_view text, chart::PlotPoint at) {
    if (fonts_ == nullptr) return {};
    const chart::ChartTextProperties* properties = axis.text_properties ? &*axis.text_properties : nullptr;
    // A shaping error returns from here before anything is added to the texts.
    TAVRO_ASSIGN_OR_RETURN(text::PlainText item, shape_chart_label(*fonts_, text, properties, at.x, at.y));
    out.texts.push_back(std::move(item));
    return {};
  }

  Result<void, ChartError> value_label(const chart::ChartAxis& axis, double tick, chart::PlotPoint at) {
    // Tested before the number is formatted, not only in label(), so that a run without fonts
    // cannot fail on a number format.
    if (fonts_ == nullptr) return {};
    TAVRO_ASSIGN_OR_RETURN(const std::string text,
                           chart::format_data_label_value(axis.number_format, annotation_tick_as_shown(tick)));
    return label(axis, text, at);
  }

 private:
  const PlotRect& r_;
  text::FontContext* fonts_;
};

// Radar axes radiate from the centre: the value axis straight up with its rings, one
// spoke per category.
Result<ChartAxisAnnotations, ChartError> radar_annotations(const chart::ChartRenderView& view, const PlotRect& r,
                                                           chart::BlanksMode blanks, text::FontContext* fonts) {
  AnnotationWriter w(r, fonts);
  TAVRO_ASSIGN_OR_RETURN(const uint32_t count, chart::chart_category_count(view.plot.series));
  // Checked ahead of the axis loop because the value axis needs the count too: each of its rings
  // is a polygon with one vertex per category.
  if (count > kMaxAnnotatedCategories) return Err(annotation_too_many_categories("c:radarChart annotations", count));
  const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  // Half the shorter side keeps the outer ring within the rectangle: a plot of 300 by 200 has a
  // radius of 100.
  const double radius = std::min(r.width, r.height) / 2;
  const double turn = 2 * std::numbers::pi;
  using Lbl = chart::ST_TickLblPos;
  for (const chart::ChartAxis& axis : view.axes) {
    if (axis.delete_axis) continue;
    const bool reversed = axis.scaling.orientation == chart::ST_Orientation::MaxMin;
    const auto extents = annotation_tick_extents(axis.major_tick_mark.value_or(chart::ST_TickMark::None));
    const Lbl where = axis.tick_label_position;
    if (axis.kind == chart::AxisKind::ValAx) {
      TAVRO_ASSIGN_OR_RETURN(const chart::AxisScale scale, annotation_value_scale(view, axis, blanks));
      w.out.axis_lines.push_back(chart_mark_line({cx, cy}, {cx, cy - radius}, kChartAxisBlack, 1.0));
      for (double t : scale.ticks) {
        TAVRO_ASSIGN_OR_RETURN(const double p,
                               chart::position_in_domain(reversed, t, {scale.minimum, scale.maximum}));
        const double ring = radius * p;
        // A ring of zero radius would collapse to a single point at the centre, so the tick there
        // gets a mark and a label but no gridline.
        if (ring > 0 && axis.major_gridlines) {
          std::vector<chart::PlotPoint> vertices;
          vertices.reserve(count);
          for (uint32_t k = 0; k < count; ++k) {
            // Taking off a quarter turn points vertex 0 straight up, and with y growing downwards
            // the rest follow clockwise: four categories lie up, right, down and left.
            const double theta = turn * k / count - std::numbers::pi / 2;
            vertices.push_back({cx + ring * std::cos(theta), cy + ring * std::sin(theta)});
          }
          w.out.gridlines.push_back(detail::chart_stroked_item(polyline_path(vertices, true), kChartGridGrey, 0.5));
        }
        // The value axis stands upright, so its marks are horizontal, with the inside length to
        // the left of it and the outside length to the right.
        if (extents)
          w.out.ticks.push_back(chart_mark_line({cx - extents->first, cy - ring}, {cx + extents->second, cy - ring},
                                                kChartAxisBlack, 1.0));
        if (where == Lbl::None) continue;
        // High stands right of the outer ring, Low left of it, and the other settings just beside
        // the axis. With cx 200 and radius 100 these are 304, 70 and 204.
        const double x = where == Lbl::High ? cx + radius + 4 : where == Lbl::Low ? cx - radius - 30 : cx + 4;
        TAVRO_TRY(w.value_label(axis, t, {x, cy - ring + 3}));
      }
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(const auto texts, annotation_category_texts(view, axis));
    for (uint32_t i = 0; i < count; ++i) {
      // i is the category and j the spoke it is drawn on. With five categories reversed, category
      // 0 takes spoke 4. The subtraction cannot wrap because i stays below count.
      const uint32_t j = reversed ? count - 1 - i : i;
      // The same angle formula as for the ring vertices, so the corners of the gridlines lie on
      // the spokes. Reversal needs no change there, as it only permutes the same set of angles.
      const double theta = turn * j / count - std::numbers::pi / 2;
      const double dx = std::cos(theta), dy = std::sin(theta);
      w.out.axis_lines.push_back(chart_mark_line({cx, cy}, {cx + radius * dx, cy + radius * dy}, kChartAxisBlack, 1.0));
      if (extents) {
        // Spoke marks run along the spoke and straddle its outer end, unlike those of the value
        // axis, which cross their line.
        const double from = radius - extents->first, to = radius + extents->second;
        w.out.ticks.push_back(
            chart_mark_line({cx + from * dx, cy + from * dy}, {cx + to * dx, cy + to * dy}, kChartAxisBlack, 1.0));
      }
      // The text is looked up by category i although the place came from j. A category without a
      // text keeps its spoke and mark.
      const auto text = texts.find(i);
      if (text == texts.end() || where == Lbl::None) continue;
      // The floor of zero keeps a Low label from crossing to the opposite side of a tiny plot: a
      // radius of 6 gives 0, not -4.
      const double rho = where == Lbl::High  ? radius + 18
                         : where == Lbl::Low ? std::max(radius - 10, 0.0)
                                             : radius + 10;
      chart::PlotPoint at{cx + rho * dx - 4, cy + rho * dy + 3};
      if (where == Lbl::High) {
        // Labels beyond the outer ring stay inside the chart box.
        at.x = std::clamp(at.x, r.x - 36, r.x + r.width + 12);
        // On a square plot of side 200 the top label would have its baseline 15 above the
        // rectangle (100 - 118 + 3); the clamp moves it to 12 above.
        at.y = std::clamp(at.y, r.y - 12, r.y + r.height + 28);
      }
      TAVRO_TRY(w.label(axis, text->second, at));
    }
  }
  // A member is not moved implicitly on return; without std::move the four lists would be copied.
  return std::move(w.out);
}

}  // namespace

void push_gridline_item(std::vector<text::PageItem>& items, const PlotRect& r, chart::ST_AxPos position, double c) {
  // This is the direction of the axis, not of the line: a vertical axis has gridlines running
  // across the plot.
  const bool vertical = position == chart::ST_AxPos::L || position == chart::ST_AxPos::R;
  items.push_back(vertical ? chart_mark_line({r.x, c}, {r.x + r.width, c}, kChartGridGrey, 0.5)
                           : chart_mark_line({c, r.y}, {c, r.y + r.height}, kChartGridGrey, 0.5));
}

void push_tick_mark_item(std::vector<text::PageItem>& items, const PlotRect& r, chart::ST_AxPos position,
                         chart::ST_TickMark kind, double c) {
  const auto extents = annotation_tick_extents(kind);
  if (!extents) return;
  // Outside points away from the plot, so it is added at the bottom and right edges and subtracted
  // at the left and top. A cross mark on a left edge at 50 runs from 52 to 48.
  const double inside = extents->first, outside = extents->second;
  const double bottom = r.y + r.height, right = r.x + r.width;
  switch (position) {
    case chart::ST_AxPos::B:
      items.push_back(chart_mark_line({c, bottom - inside}, {c, bottom + outside}, kChartAxisBlack, 1.0));
      break;
    case chart::ST_AxPos::L:
      items.push_back(chart_mark_line({r.x + inside, c}, {r.x - outside, c}, kChartAxisBlack, 1.0));
      break;
    case chart::ST_AxPos::R:
      items.push_back(chart_mark_line({right - inside, c}, {right + outside, c}, kChartAxisBlack, 1.0));
      break;
    case chart::ST_AxPos::T:
      items.push_back(chart_mark_line({c, r.y + inside}, {c, r.y - outside}, kChartAxisBlack, 1.0));
      break;
  }
}

Result<ChartAxisAnnotations, ChartError> build_chart_axis_annotations(const chart::ChartRenderView& view,
                                                                      const PlotRect& r, chart::BlanksMode blanks,
                                                                      text::FontContext* fonts) {
  const chart::PlotFamilyKind kind = view.plot.kind;
  // Returns before the series are read, so a plot without axes cannot fail here on its data.
  if (!chart::plot_family_owns_axes(kind)) return ChartAxisAnnotations{};
  if (kind == chart::PlotFamilyKind::Radar) return radar_annotations(view, r, blanks, fonts);
  AnnotationWriter w(r, fonts);
  // Without series the category count is not asked for, and a category axis is walked as one band
  // with a mark in its middle and no label.
  uint32_t count = 1;
  if (!view.plot.series.empty()) {
    TAVRO_ASSIGN_OR_RETURN(count, chart::chart_category_count(view.plot.series));
  }
  const double left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
  for (const chart::ChartAxis& axis : view.axes) {
    if (axis.delete_axis) continue;
    switch (axis.position) {
      case chart::ST_AxPos::B:
        w.out.axis_lines.push_back(chart_mark_line({left, bottom}, {right, bottom}, kChartAxisBlack, 1.0));
        break;
      case chart::ST_AxPos::L:
        w.out.axis_lines.push_back(chart_mark_line({left, top}, {left, bottom}, kChartAxisBlack, 1.0));
        break;
      case chart::ST_AxPos::R:
        w.out.axis_lines.push_back(chart_mark_line({right, top}, {right, bottom}, kChartAxisBlack, 1.0));
        break;
      case chart::ST_AxPos::T:
        w.out.axis_lines.push_back(chart_mark_line({left, top}, {right, top}, kChartAxisBlack, 1.0));
        break;
    }
    const bool vertical = axis.position == chart::ST_AxPos::L || axis.position == chart::ST_AxPos::R;
    const bool reversed = axis.scaling.orientation == chart::ST_Orientation::MaxMin;
    const chart::ST_TickMark tick_kind = axis.major_tick_mark.value_or(chart::ST_TickMark::None);
    if (axis.kind == chart::AxisKind::ValAx) {
      TAVRO_ASSIGN_OR_RETURN(const chart::AxisScale scale, annotation_value_scale(view, axis, blanks));
      const chart::ValueDomain span{scale.minimum, scale.maximum};
      for (double t : scale.ticks) {
        double c = 0;
        if (vertical) {
          TAVRO_ASSIGN_OR_RETURN(c, chart::chart_y_coordinate(reversed, t, span, r.y, r.height));
        } else {
          TAVRO_ASSIGN_OR_RETURN(c, chart::chart_x_coordinate(reversed, t, span, r.x, r.width));
        }
        if (axis.major_gridlines) push_gridline_item(w.out.gridlines, r, axis.position, c);
        push_tick_mark_item(w.out.ticks, r, axis.position, tick_kind, c);
        // No origin means no label; the gridline and the mark of the tick are already in their
        // lists by then.
        if (const auto at = w.side_origin(axis.position, axis.tick_label_position, c))
          TAVRO_TRY(w.value_label(axis, t, *at));
      }
      continue;
    }
    // Only this branch is bound by the cap, so a plot whose axes are all value axes may have more
    // points than that.
    if (count > kMaxAnnotatedCategories) return Err(annotation_too_many_categories("c:catAx annotations", count));
    TAVRO_ASSIGN_OR_RETURN(const auto texts, annotation_category_texts(view, axis));
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t j = reversed ? count - 1 - i : i;
      // The half puts the mark in the middle of its band: with four categories over a width of
      // 200, position 0 lies at 0.125, 25 from the left edge.
      const double f = (j + 0.5) / count;
      const double c = vertical ? top + r.height * f : left + r.width * f;
      if (axis.major_gridlines) push_gridline_item(w.out.gridlines, r, axis.position, c);
      push_tick_mark_item(w.out.ticks, r, axis.position, tick_kind, c);
      const auto text = texts.find(i);
      if (text == texts.end()) continue;
      if (const auto at = w.side_origin(axis.position, axis.tick_label_position, c))
        TAVRO_TRY(w.label(axis, text->second, *at));
    }
  }
  return std::move(w.out);
}

}  // namespace tavro::layout

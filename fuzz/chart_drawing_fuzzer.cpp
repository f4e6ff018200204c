// Drives chart drawing with charts built straight from the bytes, past the reader's
// checks: any plot kind and options, up to eight series of up to a few thousand
// points, values that may be NaN, infinite, subnormal or near the largest doubles,
// sparse caches, names, categories, axes with fixed bounds and reversed orientation,
// data labels, a legend, and boxes from tiny to vast. Drawing may refuse a chart, with
// exactly one diagnostic and its placeholder, but never crashes, and every item it
// gives, texts included, is finite.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_space.h"
#include "fuzz_checks.h"
#include "layout/chart/chart_drawing.h"
#include "text/font/builtin_fonts.h"

namespace chart_drawing_fuzzer {

using namespace tavro::chart;
using tavro::fuzzing::check;
using tavro::fuzzing::kMaxInput;

// Turns one input into a single chart model and draws it in four boxes, checking what each drawing
// returns. One cursor over the input feeds the builders for numbers, labels, axes and the whole
// chart in turn, so each choice decides which bytes the next one sees, and moving a read changes
// the chart a saved input gives. Once the input runs out, reads yield zero, so a short or empty
// input still builds a complete chart. The bytes left after the chart set the last box's size.
class ChartBytes {
 public:
  ChartBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
  double raw_double() {
    uint64_t bits = 0;
    // Placing the bytes by shifts, lowest first, gives the same bit pattern on a host of either
    // byte order; every pattern is accepted, NaN payloads included.
    for (int i = 0; i < 8; ++i) bits |= uint64_t{byte()} << (8 * i);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // A value of one of several families, hostile ones included.
  double value() {
    static constexpr double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          0.0,
                                          -0.0,
                                          std::numeric_limits<double>::denorm_min(),
                                          std::numeric_limits<double>::max(),
                                          -std::numeric_limits<double>::max(),
                                          1e-300};
    // The first byte picks the family and the rest is read from what follows: eight bytes for a
    // raw double, one for a whole number from -128 to 127 or a special value, two for a fraction
    // from 0 to about 9362. With the input used up this takes case 0 and gives 0.0.
    switch (byte() % 4) {
      case 0: return raw_double();
      case 1: return static_cast<double>(static_cast<int8_t>(byte()));
      case 2: return kSpecial[byte() % std::size(kSpecial)];
      default: return static_cast<double>(word()) / 7.0;
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Builds a numeric cache of `points` values. A dense one leaves `point_indices` empty; a sparse
// one pairs each value with an index.
ChartDataReference chart_drawing_numbers(ChartBytes& in, uint32_t points, bool sparse) {
  ChartDataReference r;
  r.formula = "Sheet1!$A$1";
  r.format_code = "General";
  // A sparse count stays above every index. With three points the indices fall in 0-1, 2-3 and
  // 4-5, so they rise strictly and end at 5 at most, while the count is 6 to 9. With no points the
  // count may still be 0 to 3, a cache that declares points and holds none.
  r.point_count = sparse ? points * 2 + (in.byte() & 3) : points;
  for (uint32_t i = 0; i < points; ++i) {
    if (sparse) r.point_indices.push_back(i * 2 + (in.byte() & 1));
    r.numbers.push_back(in.value());
  }
  return r;
}

// One flag byte switches the options; the position and the number format take a further byte only
// when their flag is set.
DataLabelOptions chart_drawing_labels(ChartBytes& in) {
  DataLabelOptions o;
  const uint8_t flags = in.byte();
  o.show_value = flags & 1;
  o.show_category_name = flags & 2;
  o.show_series_name = flags & 4;
  o.show_percent = flags & 8;
  o.show_bubble_size = flags & 16;
  if (flags & 32) o.position = static_cast<ST_DLblPos>(in.byte() % 9);
  if (flags & 64) {
    o.number_format.emplace();
    o.number_format->format_code = in.byte() & 1 ? "0.00%" : "0.0";
  }
  if (flags & 128) o.separator = "; ";
  return o;
}

ChartAxis chart_drawing_axis(ChartBytes& in, AxisKind kind, int64_t id, int64_t cross, ST_AxPos position) {
  ChartAxis a;
  a.kind = kind;
  a.id = id;
  a.cross_axis_id = cross;
  a.position = position;
  const uint8_t options = in.byte();
  // Needs all three low bits, so one value in eight deletes the axis and most charts keep theirs.
  a.delete_axis = (options & 7) == 7;
  a.scaling.orientation = options & 8 ? ST_Orientation::MaxMin : ST_Orientation::MinMax;
  if (options & 16) a.major_gridlines.emplace();
  a.major_tick_mark = static_cast<ST_TickMark>(in.byte() % 4);
  a.tick_label_position = static_cast<ST_TickLblPos>(in.byte() % 4);
  // The bounds are drawn independently, so either may be missing, NaN or infinite, and the minimum
  // may exceed the maximum.
  if (options & 32) a.scaling.min = in.value();
  if (options & 64) a.scaling.max = in.value();
  if (options & 128) {
    a.number_format.emplace();
    a.number_format->format_code = "0%";
  }
  return a;
}

ChartSpace chart_drawing_space(ChartBytes& in) {
  ChartSpace space;
  PlotFamily plot;
  plot.kind = static_cast<PlotFamilyKind>(in.byte() % 7);
  const uint8_t options = in.byte();
  plot.direction = options & 1 ? ST_BarDir::Bar : ST_BarDir::Col;
  plot.bar_grouping = static_cast<ST_BarGrouping>((options >> 1) % 4);
  // Shares its bits with the marker and data label flags, since the shift keeps bits 3 to 7.
  // Options 40 gives 40 >> 3 = 5 and 5 % 3 = 2, and sets the marker as well.
  plot.grouping = static_cast<ST_Grouping>((options >> 3) % 3);
  plot.marker = options & 32;
  plot.scatter_style = static_cast<ST_ScatterStyle>(in.byte() % 6);
  plot.radar_style = static_cast<ST_RadarStyle>(in.byte() % 3);
  plot.gap_width = static_cast<uint16_t>(in.word() % 501);
  // The subtraction is done in int, giving -100 to 100, which fits int8_t; a byte of 255 gives 54
  // - 100 = -46.
  plot.overlap = static_cast<int8_t>(static_cast<int>(in.byte() % 201) - 100);
  plot.first_slice_angle = static_cast<uint16_t>(in.word() % 361);
  plot.doughnut_hole_size = static_cast<uint8_t>(10 + in.byte() % 81);
  if (options & 64) plot.data_labels = chart_drawing_labels(in);
  const size_t series = 1 + in.byte() % 8;
  for (size_t s = 0; s < series; ++s) {
    ChartSeries ser;
    ser.index = ser.order = static_cast<uint32_t>(s);
    // Bit 4 has two uses: for a scatter plot it makes the x values sparse, for other kinds it adds
    // text categories.
    const uint8_t shape = in.byte();
    // Thousands of points now and then; a few otherwise.
    const uint32_t points = shape & 1 ? in.word() % 4000 : in.byte() % 12;
    ser.values.reference = chart_drawing_numbers(in, points, shape & 2);
    if (plot.kind == PlotFamilyKind::Scatter) {
      ser.uses_xy_wrappers = true;
      ChartDataSource x;
      // The x and y caches hold equally many values, but each is sparse or dense on its own, so
      // their indices and point counts can differ.
      x.reference = chart_drawing_numbers(in, points, shape & 4);
      ser.categories = std::move(x);
    } else if (shape & 4) {
      ChartDataSource cat;
      cat.reference.kind = ChartReferenceKind::String;
      cat.reference.formula = "Sheet1!$A$2";
      cat.reference.point_count = points;
      for (uint32_t i = 0; i < points; ++i) cat.reference.texts.push_back("Category " + std::to_string(i));
      ser.categories = std::move(cat);
    }
    if (shape & 8) {
      ChartDataSource name;
      name.reference.kind = ChartReferenceKind::String;
      name.reference.formula = "Sheet1!$B$1";
      name.reference.point_count = 1;
      // The long name makes the legend and labels deal with text far wider than the small boxes.
      name.reference.texts.push_back(shape & 16 ? std::string(300, 'N') : "Series");
      ser.title = std::move(name);
    }
    if (shape & 32) ser.data_labels = chart_drawing_labels(in);
    plot.series.push_back(std::move(ser));
  }
  PlotArea& area = space.chart.plot_area;
  // Must run before the plot is moved into the area below, as it reads the kind and direction and
  // stores the axis ids. The two axes name each other as their crossing axis, and horizontal bars
  // swap their sides: categories on the left, values at the bottom.
  if (plot_family_owns_axes(plot.kind)) {
    plot.axis_ids = {1, 2};
    const bool scatter = plot.kind == PlotFamilyKind::Scatter;
    const bool horizontal = plot.kind == PlotFamilyKind::Bar && plot.direction == ST_BarDir::Bar;
    area.axes.push_back(chart_drawing_axis(in, scatter ? AxisKind::ValAx : AxisKind::CatAx, 1, 2,
                                           horizontal ? ST_AxPos::L : ST_AxPos::B));
    area.axes.push_back(chart_drawing_axis(in, AxisKind::ValAx, 2, 1, horizontal ? ST_AxPos::B : ST_AxPos::L));
  }
  area.families = std::vector<PlotFamily>{std::move(plot)};
  if (in.byte() & 1) space.chart.legend.emplace();
  space.chart.display_blanks_as = static_cast<ST_DispBlanksAs>(in.byte() % 3);
  return space;
}

// Looks at text positions and advances, going down into groups; other items pass here, as path
// coordinates are checked separately by the caller.
bool chart_drawing_item_finite(const tavro::text::PageItem& item) {
  if (const auto* t = std::get_if<tavro::text::PlainText>(&item.variant())) {
    if (!std::isfinite(t->x) || !std::isfinite(t->baseline)) return false;
    for (double a : t->advances)
      if (!std::isfinite(a)) return false;
  }
  if (const auto* g = std::get_if<tavro::text::TransformedGroup>(&item.variant())) {
    for (const auto& child : g->children)
      if (!chart_drawing_item_finite(child)) return false;
  }
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  // Static, so the fonts are loaded once and shared by all inputs of the process.
  static tavro::text::FontContext fonts{tavro::text::load_builtin_fonts()};
  ChartBytes in(data, size);
  const ChartSpace space = chart_drawing_space(in);
  // The chart must be built first, because the last box reads on from the same cursor. If nothing
  // is left, that box is 0 by 0.
  const double sizes[][2] = {{400, 300}, {48.5, 40.5}, {1e300, 1e300}, {in.value(), in.value()}};
  for (const auto& box : sizes) {
    // Fresh for each box, so the limit of one diagnostic applies to a single drawing.
    std::vector<std::string> diagnostics;
    const auto items = tavro::layout::draw_chart_or_placeholder(space, "rId1", box[0], box[1], &fonts, &diagnostics);
    check(diagnostics.size() <= 1);
    check(items.size() <= 1);
    // An empty result needs a diagnostic unless the box has no area to draw in. Writing it as a
    // negated "greater than zero" also lets a NaN side through, which a test for "zero or less"
    // would miss.
    check(!items.empty() || !diagnostics.empty() || !(box[0] > 0 && box[1] > 0));
    check(tavro::layout::check_chart_paths_finite(items).ok());
    for (const auto& item : items) check(chart_drawing_item_finite(item));
  }
  return 0;
}

}  // namespace chart_drawing_fuzzer

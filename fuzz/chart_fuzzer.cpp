// Drives the chart-space reader over arbitrary bytes; when a read succeeds, reads the
// same bytes again and requires the same model, runs the checks chart drawing runs on
// a typed plot area, and requires the typed rich text of each title to write back and
// read again to the same value. Every chart that reads is then drawn, with its labels
// and legend, at a few box sizes: drawing either refuses it or gives items whose paths
// are all finite.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "chart/chart_space.h"
#include "chart/series_values.h"
#include "drawing/text_body.h"
#include "drawing/text_body_writer.h"
#include "fuzz_checks.h"
#include "layout/chart/chart_drawing.h"
#include "text/font/builtin_fonts.h"
#include "xml/writer.h"

namespace chart_fuzzer {

using namespace tavro::chart;

using tavro::fuzzing::kMaxInput;
using tavro::fuzzing::check;

void check_rich_text_round_trip(const std::optional<ChartTitle>& title) {
  if (!title || !title->rich_text) return;
  std::string out;
  tavro::xml::Writer writer(out);
  check(tavro::drawing::write_chart_rich_text(*title->rich_text, writer).ok());
  // The writer leaves out a character XML forbids (a raw control byte the reader passed
  // in a value); a part writer would refuse such output, so it is not comparable.
  if (writer.forbidden_character()) return;
  const auto again = tavro::drawing::read_text_body(out);
  check(again.ok() && *again == *title->rich_text);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto space = tavro::fuzzing::read_or_format_error(read_chart_space_part, input);
  if (!space) return 0;
  auto again = read_chart_space_part(input);
  check(again.ok() && *again == *space);
  check_rich_text_round_trip(space->chart.title);
  const PlotArea& area = space->chart.plot_area;
  for (const auto& axis : area.axes) check_rich_text_round_trip(axis.title);
  if (area.is_typed()) {
    check(validate_typed_plot_area(area).ok());
    for (const auto& series : area.families->front().series) {
      check(series_numeric_cache_points(series.values.reference).ok());
      (void)series_category_labels(series, std::nullopt);
    }
    for (const auto& axis : area.axes) (void)linear_axis_scale(axis.scaling, 0, 10);
  }
  const size_t series = area.is_typed() && !area.families->empty() ? area.families->front().series.size() : 0;
  const auto colours = tavro::layout::default_chart_series_colours(series);
  static tavro::text::FontContext fonts{tavro::text::load_builtin_fonts()};
  for (const auto& [width, height] : {std::pair{400.0, 300.0}, std::pair{48.5, 40.5}, std::pair{1e300, 1e300}}) {
    const auto drawn = tavro::layout::draw_chart(*space, width, height, colours, &fonts);
    if (drawn) check(tavro::layout::check_chart_paths_finite(drawn->children).ok());
  }
  return 0;
}

}  // namespace chart_fuzzer

// Tested by tests/cpp/drawing/line_properties_test.cpp.
#include "drawing/line_properties_writer.h"

#include <string>

#include "drawing/fill_writer.h"

namespace tavro::drawing {
namespace {

// Stops are checked one by one while writing, so an error on the second leaves custDash open with
// the first already written.
Result<void, LineError> write_dash(const LineDash& dash, xml::Writer& writer) {
  if (const auto* preset = std::get_if<PresetDash>(&dash)) {
    writer.begin_tag("a:prstDash");
    writer.attribute("val", preset_line_dash_token(preset->preset));
    finish_with_retained("a:prstDash", preset->retained, writer);
    return Ok{};
  }
  const auto& custom = std::get<CustomDash>(dash);
  if (custom.stops.empty() && custom.retained.empty()) {
    writer.empty("a:custDash");
    return Ok{};
  }
  writer.start("a:custDash");
  const size_t n = custom.stops.size();
  // Runs once more than there are stops: two stops give positions 0, 1 and 2, the last for
  // children after the final ds. The break comes before stops[n] would be read.
  for (size_t i = 0; i <= n; ++i) {
    write_retained_at_position(custom.retained, static_cast<uint32_t>(i), writer);
    if (i == n) break;
    const DashStop& stop = custom.stops[i];
    // The reader refuses such values already, but a model built in code can hold them. Checking
    // before begin_tag avoids a half-written ds.
    TAVRO_TRY(require_positive_value("ds", "d", stop.dash_length));
    TAVRO_TRY(require_positive_value("ds", "sp", stop.space_length));
    writer.begin_tag("a:ds");
    writer.attribute("d", std::to_string(stop.dash_length));
    writer.attribute("sp", std::to_string(stop.space_length));
    finish_with_retained("a:ds", stop.retained, writer);
  }
  writer.end("a:custDash");
  return Ok{};
}

Result<void, LineError> write_join(const LineJoin& join, xml::Writer& writer) {
  if (const auto* round = std::get_if<RoundJoin>(&join)) {
    writer.begin_tag("a:round");
    finish_with_retained("a:round", round->retained, writer);
  } else if (const auto* bevel = std::get_if<BevelJoin>(&join)) {
    writer.begin_tag("a:bevel");
    finish_with_retained("a:bevel", bevel->retained, writer);
  } else {
    const auto& miter = std::get<MiterJoin>(join);
    // Checked before the tag is begun, so an error leaves no open a:miter behind.
    if (miter.limit) TAVRO_TRY(require_positive_value("miter", "lim", *miter.limit));
    writer.begin_tag("a:miter");
    if (miter.limit) writer.attribute("lim", std::to_string(*miter.limit));
    finish_with_retained("a:miter", miter.retained, writer);
  }
  return Ok{};
}

}  // namespace

void write_line_end(std::string_view name, const LineEnd& end, xml::Writer& writer) {
  writer.begin_tag(name);
  if (end.kind) writer.attribute("type", line_end_kind_token(*end.kind));
  if (end.width) writer.attribute("w", line_end_size_token(*end.width));
  if (end.length) writer.attribute("len", line_end_size_token(*end.length));
  // Completes the tag begun above, so both calls must get the same name.
  finish_with_retained(name, end.retained, writer);
}

Result<void, LineError> write_line_properties(const LineProperties& line, xml::Writer& writer) {
  // These two checks come before the first write, so their errors leave the writer untouched. An
  // error from the fill, dash or join comes when a:ln is already open, and the output is then
  // incomplete.
  if (line.width && *line.width > kMaxLineWidth) return Err(LineError::width_out_of_range(*line.width));
  if (line.fill && std::holds_alternative<PictureFill>(*line.fill))
    return Err(LineError::unexpected_element("a:blipFill"));
  writer.begin_tag("a:ln");
  if (line.width) writer.attribute("w", std::to_string(*line.width));
  if (line.cap) writer.attribute("cap", line_cap_token(*line.cap));
  write_extra_attributes(writer, line.extra_attributes);
  // Must name every member that is written as a child; one left out here would be lost whenever it
  // is the only content.
  if (!line.fill && !line.dash && !line.join && !line.head_end && !line.tail_end && line.retained.empty()) {
    writer.finish_empty();
    return Ok{};
  }
  writer.finish_start();
  // Retained children alternate with the modelled slots, and the numbers must agree with those
  // read_line_properties assigns. They hold even when a slot is empty: a child at 3 is written
  // after the place of the join, whether or not there is one.
  write_retained_at_position(line.retained, 0, writer);
  if (line.fill) TAVRO_TRY(write_fill(*line.fill, writer));
  write_retained_at_position(line.retained, 1, writer);
  if (line.dash) TAVRO_TRY(write_dash(*line.dash, writer));
  write_retained_at_position(line.retained, 2, writer);
  if (line.join) TAVRO_TRY(write_join(*line.join, writer));
  write_retained_at_position(line.retained, 3, writer);
  if (line.head_end) write_line_end("a:headEnd", *line.head_end, writer);
  write_retained_at_position(line.retained, 4, writer);
  if (line.tail_end) write_line_end("a:tailEnd", *line.tail_end, writer);
  write_retained_at_position(line.retained, 5, writer);
  writer.end("a:ln");
  return Ok{};
}

}  // namespace tavro::drawing

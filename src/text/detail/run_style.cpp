// Tested by tests/cpp/text/detail/run_style_test.cpp.
#include "text/detail/run_style.h"

namespace tavro::text::detail {

// The fields are listed one by one; a field added to ShapedRun must be added here (the
// test sets every field and compares).
#if defined(__GLIBCXX__) && defined(__x86_64__)
static_assert(sizeof(ShapedRun) == 384, "a ShapedRun field changed: update copy_run_style");
#endif

ShapedRun copy_run_style(const ShapedRun& run) {
  ShapedRun out;
  assign_run_style(run, out);
  return out;
}

void assign_run_style(const ShapedRun& run, ShapedRun& out) {
  out.width = run.width;
  out.font_size = run.font_size;
  out.ascent = run.ascent;
  out.descent = run.descent;
  out.line_gap = run.line_gap;
  out.char_range = run.char_range;
  out.font_id = run.font_id;
  out.bold = run.bold;
  out.italic = run.italic;
  out.kerning = run.kerning;
  out.embedding_direction = run.embedding_direction;
  out.color = run.color;
  out.baseline_shift = run.baseline_shift;
  out.highlight = run.highlight;
  out.underline = run.underline;
  out.strike = run.strike;
  out.double_strike = run.double_strike;
  out.direction_mark = run.direction_mark;
  out.link_target = run.link_target;
  out.note_reference = run.note_reference;
  out.dynamic_number = run.dynamic_number;
  out.source = run.source;
  out.source_start = run.source_start;
  out.source_end = run.source_end;
}

}  // namespace tavro::text::detail

// copy_run_style: a ShapedRun's fields without its arrays, the start of a piece cut
// from it. Tested by tests/cpp/text/detail/run_style_test.cpp.
#ifndef TAVRO_TEXT_DETAIL_RUN_STYLE_H_
#define TAVRO_TEXT_DETAIL_RUN_STYLE_H_

#include "text/shaped_run.h"

namespace tavro::text::detail {

// A run with every field of `run` but its text, glyph ids and advances, which stay
// empty: a piece replaces them, so copying them (a whole paragraph's glyphs for every
// word cut from it) would only be thrown away.
ShapedRun copy_run_style(const ShapedRun& run);

// The same fields of `run` assigned onto `out`, whose text, glyph ids and advances are
// left as they are: a piece made in place takes its style without a whole run moved.
void assign_run_style(const ShapedRun& run, ShapedRun& out);

}  // namespace tavro::text::detail

#endif  // TAVRO_TEXT_DETAIL_RUN_STYLE_H_

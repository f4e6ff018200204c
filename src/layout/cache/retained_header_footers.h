// The laid-out headers and footers an output engine keeps from its last run, so that a
// layout after an edit of the body takes them instead of laying them out again.
// Tested by tests/cpp/layout/cache/incremental_layout_test.cpp.
//
// They are kept only when every header and footer of the input is plain (cache-safe
// paragraphs alone: no fields, tables, watermarks or retained XML; none numbered) and
// the run wrote no diagnostics, since a reused story neither records anything in the
// run's registry nor repeats its diagnostics. They are taken only while the
// document-wide inputs (the parts themselves, styles and sections among them) are
// the snapshot's and the source table numbers the stories' paragraphs as before, or,
// the notes being unchanged too, only the body has more or fewer ids: the stories'
// ids follow the body's, so they are then taken as copies with their ids moved by as
// many (retained_header_footers in engine_reuse.h).
#ifndef TAVRO_LAYOUT_CACHE_RETAINED_HEADER_FOOTERS_H_
#define TAVRO_LAYOUT_CACHE_RETAINED_HEADER_FOOTERS_H_

#include <cstddef>

#include "layout/header/section_header_footers.h"

namespace tavro::layout {

struct RetainedHeaderFooters {
  HeaderFooterMemo memo;          // shared laid-out stories by part and geometry
  std::size_t source_count = 0;   // entries of the source table they were numbered in
  std::size_t body_sources = 0;   // of which the body's
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_RETAINED_HEADER_FOOTERS_H_

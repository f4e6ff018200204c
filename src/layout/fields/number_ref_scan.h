// Whether a layout run needs a second pass: a REF field that prints a paragraph
// number or a position (\n, \r, \w or \p) may name a paragraph that comes after it,
// whose number only a first pass over the whole document knows.
// Tested by tests/cpp/layout/fields/layout_field_test.cpp.
//
//   if (needs_second_pass(input)) ... lay out again, seeded with the first pass's
//   list contexts and bookmark sources
//
// Stops at the first such field; linear in the runs before it.
#ifndef TAVRO_LAYOUT_FIELDS_NUMBER_REF_SCAN_H_
#define TAVRO_LAYOUT_FIELDS_NUMBER_REF_SCAN_H_

#include "layout/input/layout_input.h"
#include "oxml/body/paragraph.h"

namespace tavro::layout {

// A field named exactly "REF" (upper case) with one of those switches, in the
// paragraph's inline-item listing.
bool paragraph_has_number_ref(const oxml::CT_P& paragraph);

// Over the body (tables and content controls opened), the headers, the footers and
// the notes.
bool needs_second_pass(const LayoutInput& input);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FIELDS_NUMBER_REF_SCAN_H_

// FieldLookups: what the fields of one layout run look up, built once before the
// body is laid out: the body's paragraph order, the page-reference targets and the
// bookmark index. Paragraph layout reads it through the run's registry.
// Tested by tests/cpp/layout/fields/field_lookups_test.cpp.
//
//   FieldLookups lookups = build_field_lookups(input);
//   registry.fields = &lookups;
//
// Linear in the body; it points into the input's body and must not outlive it.
#ifndef TAVRO_LAYOUT_FIELDS_FIELD_LOOKUPS_H_
#define TAVRO_LAYOUT_FIELDS_FIELD_LOOKUPS_H_

#include "layout/fields/bookmark_index.h"
#include "layout/fields/pageref_targets.h"
#include "layout/input/layout_input.h"

namespace tavro::layout {

struct FieldLookups {
  PageRefTargets targets;
  BookmarkIndex bookmarks;
};

FieldLookups build_field_lookups(const LayoutInput& input);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FIELDS_FIELD_LOOKUPS_H_

// overlay_run_properties: lays one CT_RPr over another, the single step of run
// formatting inheritance (document defaults, style chains, direct formatting).
// Tested by tests/cpp/oxml/properties/run_property_overlay_test.cpp.
//
// Every property the source sets (an optional that holds a value, whatever the value;
// a non-empty language_extra_attributes) replaces the target's; every other keeps the
// target's. Tracked changes, retained XML and what is kept only for writing back
// (unknown tokens, extra attributes) are never copied: they belong to the record that
// was read. Cannot fail; linear in the sizes of the copied texts.
//
//   CT_RPr effective; overlay_run_properties(effective, defaults);
//   overlay_run_properties(effective, style); overlay_run_properties(effective, direct);
#ifndef TAVRO_OXML_PROPERTIES_RUN_PROPERTY_OVERLAY_H_
#define TAVRO_OXML_PROPERTIES_RUN_PROPERTY_OVERLAY_H_

#include "oxml/properties/run_properties.h"

namespace tavro::oxml {

void overlay_run_properties(CT_RPr& target, const CT_RPr& source);

// Carries the edits that turned `before` into `after` over to `target`, another record
// that stood beside `before` (the other runs of one field): every property that the two
// hold differently (set, changed or cleared) takes `after`'s value in `target`, every
// other keeps `target`'s. The properties of overlay_run_properties, and the underline and
// highlight tokens kept as written, which go with their values. Gives whether `target`
// changed. Cannot fail.
//
//   if (carry_run_property_edits(other_run, as_read, edited)) ... write other_run ...
bool carry_run_property_edits(CT_RPr& target, const CT_RPr& before, const CT_RPr& after);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_PROPERTIES_RUN_PROPERTY_OVERLAY_H_

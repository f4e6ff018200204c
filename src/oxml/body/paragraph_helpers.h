// Small operations on the paragraph and run models that other subsystems call: adding a
// text run, telling whether a run fragment reads, and laying one set of paragraph
// properties over another. Tested by tests/cpp/oxml/body/paragraph_helpers_test.cpp.
//
//   push_text_run(paragraph, "Reply").properties = rpr;
//   copy_modeled_paragraph_properties(effective, style_ppr);
#ifndef TAVRO_OXML_BODY_PARAGRAPH_HELPERS_H_
#define TAVRO_OXML_BODY_PARAGRAPH_HELPERS_H_

#include <string>
#include <string_view>

#include "oxml/body/paragraph.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/properties/paragraph_properties.h"

namespace tavro::oxml {

// Appends new_text_run(text) to the paragraph's runs and gives it (valid until the runs
// change).
CT_R& push_text_run(CT_P& paragraph, std::string text);

// Whether parse_run_fragment yields a run from `bytes` in `scope`; every failure is false.
bool is_readable_run_xml(std::string_view bytes, const WordPrefixScope& scope);

// For each modelled member that `source` sets, replaces `destination`'s with a copy;
// members `source` leaves absent stay. Lists and records are replaced whole. The run
// properties of the mark, numbering sources, section properties, changes and retained
// children are never copied. A kept w:jc token goes with the justification it spells.
void copy_modeled_paragraph_properties(CT_PPr& destination, const CT_PPr& source);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_PARAGRAPH_HELPERS_H_

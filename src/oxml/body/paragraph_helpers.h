// Small operations on the paragraph and run models that other subsystems call: adding a
// text run, telling whether a run fragment reads, laying one set of paragraph
// properties over another, and bringing bookmark markers back in line after an edit. Tested by tests/cpp/oxml/body/paragraph_helpers_test.cpp.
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

// Writes the paragraph (no indentation, no paragraph id), reads it back and takes the
// bookmark markers of the result, so that they follow the paragraph's present fragments
// and runs; nothing else changes. The re-read binds w, r and mc and what the markers
// recorded in scope. False, with the paragraph unchanged, when writing or reading fails
// or the output holds no w:p start tag (an empty paragraph is written <w:p/>).
bool reparse_paragraph_xml(CT_P& paragraph);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_PARAGRAPH_HELPERS_H_

// Small operations on the paragraph and run models that other subsystems call: listing
// the complex fields of a paragraph's XML, adding a text run, telling whether a run fragment reads, laying one set of paragraph
// properties over another, and bringing bookmark markers back in line after an edit. Tested by tests/cpp/oxml/body/paragraph_helpers_test.cpp.
//
//   push_text_run(paragraph, "Reply").properties = rpr;
//   copy_modeled_paragraph_properties(effective, style_ppr);
#ifndef TAVRO_OXML_BODY_PARAGRAPH_HELPERS_H_
#define TAVRO_OXML_BODY_PARAGRAPH_HELPERS_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/body/paragraph.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/properties/paragraph_properties.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// Reads `bytes`, whose first element must be a Word `w:p` (its prefix bound to the
// WordprocessingML namespace in `scope` or by the element's own declarations), and lists
// the source XML of the complex fields its paragraph holds: those of the runs in
// document order (the runs of inline content controls where the controls stand), each
// field before the fields nested in its instruction, then those inside the paragraphs
// that tracked changes carry, nested changes after their outer one. A nested field is
// passed over, with what it nests, when its field's instruction was edited into an
// equivalent one with another raw text. Nothing after the paragraph is read.
// Errors: MissingElement "w:p root" (no element, or a first element that is not a Word
// `p`); the reader's Xml error; those of extend_namespace_scope and read_paragraph.
[[nodiscard]] Result<std::vector<std::string>, xml::OxmlError> parse_paragraph_xml_root(std::string_view bytes,
                                                                                       const WordPrefixScope& scope);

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

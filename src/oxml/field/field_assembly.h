// Field assembly at read time: a w:fldSimple read as a Field, and the complex fields
// whose characters are spread over a paragraph's runs paired up and put in runs of
// their own. Tested by tests/cpp/oxml/field/field_assembly_test.cpp.
//
// The paragraph reader calls parse_simple_field_fragment for each w:fldSimple and
// assemble_paragraph_complex_fields once per paragraph after its children are read.
// Assembly re-reads each run's source, pairs begin, separate and end characters with a
// stack, and replaces the runs of each well-formed outermost field by one run holding
// the field, moving every position the paragraph records. What cannot be modelled
// keeps its runs exactly as read: characters that do not pair up, a field crossing a
// bookmark, comment range, tracked change, content control or hyperlink boundary,
// fields sharing a run, fields whose first or last run holds content outside the field
// (text before the begin character or after the end character), and groups nested
// deeper than kMaxFieldNestingDepth.
//
// Every run with a source is read once more; linear in the paragraph's size times the
// nesting depth (a nested field's source is collected once per level).
//
//   TAVRO_TRY(assemble_paragraph_complex_fields(paragraph, run_sources, scope));
#ifndef TAVRO_OXML_FIELD_FIELD_ASSEMBLY_H_
#define TAVRO_OXML_FIELD_FIELD_ASSEMBLY_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/body/paragraph.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/field/field.h"
#include "xml/event.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// The field of a captured w:fldSimple, or nothing when it holds none (no start tag
// named fldSimple, not Word's, no w:instr, an instruction without a name).
// Errors: those of reading its w:r children and of the XML reader.
[[nodiscard]] Result<std::optional<Field>, xml::OxmlError> parse_simple_field_fragment(
    std::string_view bytes, const WordPrefixScope& scope);

// The field of an empty-element w:fldSimple tag (its serialized bytes the source), or
// nothing. Never fails.
std::optional<Field> read_empty_simple_field(const xml::Event& tag, const WordPrefixScope& scope);

// Pairs the field characters of `paragraph`'s runs. `run_sources` holds, per run, the
// bytes of the w:r it was read from (none for a run not read from one); it is updated
// with the runs. Nothing is done when the lists differ in length.
// Errors: those of re-reading a run's source (Xml, Utf8).
[[nodiscard]] Result<void, xml::OxmlError> assemble_paragraph_complex_fields(
    CT_P& paragraph, std::vector<std::optional<std::string>>& run_sources, const WordPrefixScope& scope);

// The run that holds one field and nothing else, with the run properties the field was
// read with (none for a field made by the program).
CT_R field_run(Field field);

// The field of a run whose only content item is a field, or null.
const Field* sole_field_of(const CT_R& run);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FIELD_FIELD_ASSEMBLY_H_

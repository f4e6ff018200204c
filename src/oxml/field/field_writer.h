// The writers of a Field: the choice of road (its source copied, its source patched in
// place, or the field written anew), the runs of a complex field written anew, and the
// in-place updates of retained complex and simple fields.
// Tested by tests/cpp/oxml/field/field_writer_test.cpp.
//
// Roads, in order:
// 1. a field read and not changed: its source XML, byte for byte;
// 2. a read field whose instruction still has the same text and the same nested fields:
//    its source with the typed values written into it (w:dirty on the field
//    characters or the w:fldSimple, the result text, legacy form data, nested fields);
// 3. anything else: anew from the model, as w:fldChar runs when it nests fields or was
//    read as a complex field, else as a w:fldSimple. A field read as a complex field
//    keeps its w:ffData and the run properties of its begin run on this road.
// The run that holds a field stands for all the field's runs: the properties it was
// read with are those of the field's first run, and edits of them are written onto
// every run of the field, on each road.
// The in-place updates read the retained source with the pull reader and copy every
// event except those they change, so run properties, revision marks, bookmarks and
// unknown elements stay as read.
//
// Writing recurses over nested fields; a field nested deeper than kMaxFieldNestingDepth
// (only a model built in memory) fails with InvalidValue instead.
//
//   TAVRO_TRY(write_field(writer, field, run.properties, std::nullopt));
#ifndef TAVRO_OXML_FIELD_FIELD_WRITER_H_
#define TAVRO_OXML_FIELD_FIELD_WRITER_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/field/field.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// Writes `field` on the road it takes. `run_properties` are those of the run that holds
// the field: a field written anew carries them on its runs (on the result run of a
// w:fldSimple); in a retained source, what they changed against the properties the
// field was read with (ParsedFieldSource::run_properties) is carried onto the
// properties of every run of the field, the rest of each run's properties as read.
// `word_namespace` is set when the run stands
// where w is bound to another namespace (the namespace it denotes there): fields written
// anew then declare xmlns:w on their runs, retained sources that use w unbound get the
// given binding. Errors: those of the in-place updates and of the legacy form data
// write-back; MissingElement "typed legacy form data" when the form data of a read
// field was removed; InvalidValue "field nesting exceeds 64 levels".
[[nodiscard]] Result<void, xml::OxmlError> write_field(xml::Writer& writer, const Field& field,
                                                     const BoxedOptional<CT_RPr>& run_properties,
                                                     const std::optional<std::string>& word_namespace);

// Whether the nested fields of `current` pair up with those of `as_read`: position by
// position in arguments and switch arguments, nested in both or in neither, and paired
// nested fields both Parsed with equal source ids.
bool nested_field_sources_correspond(const FieldInstruction& current, const FieldInstruction& as_read);

// A w:r holding an empty w:fldChar of `type` ("begin", "separate", "end") with w:dirty
// when `dirty` is given.
void write_field_char_run(xml::Writer& writer, std::string_view type, std::optional<bool> dirty, bool declare_w);

// A w:r holding a space-preserving w:instrText with `text`.
void write_instruction_text_run(xml::Writer& writer, std::string_view text, bool declare_w);

// The field anew as complex-field runs: begin, instruction text (split around nested
// fields, arguments before switches), separate, the result run, end. The instruction's
// raw text is not used. Errors: InvalidValue for nesting past the limit.
[[nodiscard]] Result<void, xml::OxmlError> write_complex_field_runs(xml::Writer& writer, const Field& field,
                                                                  bool declare_w);

// A nested field of a field written anew: a copy with its effective instruction,
// written by write_complex_field_runs.
[[nodiscard]] Result<void, xml::OxmlError> write_nested_field_runs(xml::Writer& writer, const Field& field,
                                                                 bool declare_w);

// The field anew as a w:fldSimple (instr, dirty, one result run carrying
// `run_properties`). Errors: those of writing the run properties.
[[nodiscard]] Result<void, xml::OxmlError> write_new_simple_field(xml::Writer& writer, const Field& field,
                                                                const std::optional<CT_RPr>& run_properties,
                                                                bool declare_w);

// The retained complex-field `source` with its field characters re-tagged (w:dirty of
// the begin character from the model, none on the others) and, with `result_changed`,
// the field's own result text replaced; everything else as read.
// Errors: Xml, XmlAttr and the scope errors on a source that does not read.
[[nodiscard]] Result<std::string, xml::OxmlError> write_complex_field(const Field& field, std::string_view source,
                                                                    const WordPrefixScope& word_prefixes,
                                                                    bool result_changed);

// The retained w:fldSimple `source` with w:instr and w:dirty from the model and, with
// `result_changed`, its result text replaced. An empty-element source gains a start
// tag, the result run and an end tag when the result changed.
// Errors as write_complex_field.
[[nodiscard]] Result<std::string, xml::OxmlError> write_simple_field(const Field& field, std::string_view source,
                                                                   const WordPrefixScope& word_prefixes,
                                                                   bool result_changed);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FIELD_FIELD_WRITER_H_

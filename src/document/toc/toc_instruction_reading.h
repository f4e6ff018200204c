// read_toc_field_instructions: the switches of each scoped TOC field, read by rebuilding
// the field's instruction runs as one standalone paragraph and evaluating the TOC field
// found in it; a field whose switches field evaluation cannot take is left alone.
// Tested by tests/cpp/document/toc/toc_instruction_reading_test.cpp.
//
// The document comes before the layout, so a switch that needs laid-out paragraph
// numbers (a REF with \n, \r or \w nested in the instruction) gets them from the
// caller's `numbering` source, asked at most once per call.
//
//   TAVRO_ASSIGN_OR_RETURN(auto read, read_toc_field_instructions(copy, xml, scopes, {}));
//   read.options[i]   // the switches of scope i, or nothing when it is left alone
#ifndef TAVRO_DOCUMENT_TOC_TOC_INSTRUCTION_READING_H_
#define TAVRO_DOCUMENT_TOC_TOC_INSTRUCTION_READING_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/field/paragraph_numbering.h"
#include "document/field/toc_switches.h"
#include "document/model/word_document.h"
#include "document/toc/toc_field_scope.h"
#include "oxml/body/paragraph.h"

namespace tavro::document {

// The laid-out paragraph numbering of the document, for the rare instruction that asks.
using TocNumberingSource = std::function<Result<std::shared_ptr<const ParagraphNumbering>, DocumentError>()>;

struct TocInstructions {
  std::vector<std::optional<TocOptions>> options;  // one per scope, in scope order
  uint64_t left_alone = 0;                         // fields whose stored result stays
};

// Fails with Other "table of contents instruction run has no start tag", "invalid table
// of contents instruction run: {}", "invalid table of contents field: {}", "table of
// contents instruction paragraph was not found", "table of contents instruction could
// not be parsed: {}", "table of contents instruction was not recognized"; Oxml when the
// paragraph reader rejects a fragment; the numbering source's errors.
[[nodiscard]] Result<TocInstructions, DocumentError> read_toc_field_instructions(
    const WordDocument& document, std::string_view xml, const std::vector<TocFieldScope>& scopes,
    const TocNumberingSource& numbering);

// The first paragraph of a fragment (events before its start tag are skipped).
[[nodiscard]] Result<oxml::CT_P, DocumentError> parse_toc_paragraph_fragment(std::string_view bytes);

// Appends "</name>" for each name, from the last to the first.
void append_closing_tags(std::string& buffer, const std::vector<std::string>& names);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_TOC_INSTRUCTION_READING_H_

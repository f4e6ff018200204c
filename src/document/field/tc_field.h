// The TC field: one explicit table-of-contents entry. Evaluating it gives the entry and
// no text.
// Tested by tests/cpp/document/field/tc_field_test.cpp.
//
//   evaluate_tc_field(parse_field_instruction("TC Intro \\l 2 \\f B \\n"), text_only)
//       gives text "Intro", level 2, identifier "B", page number omitted
//
// Linear in the instruction.
#ifndef TAVRO_DOCUMENT_FIELD_TC_FIELD_H_
#define TAVRO_DOCUMENT_FIELD_TC_FIELD_H_

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "document/field/field_argument_text.h"
#include "document/field/field_error.h"
#include "document/field/toc_level.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {

struct TcFieldResult {
  std::string text;                             // the entry text, never empty
  std::optional<std::string> table_identifier;  // \f, never empty
  uint8_t level = kMinTocLevel;                 // \l, 1 to 9
  bool omit_page_number = false;                // \n

  friend bool operator==(const TcFieldResult&, const TcFieldResult&) = default;
};

// The entry of a TC instruction. The argument is read through `text` first (its failure
// is the result; an empty text fails with TcEntryText), then the switches in instruction
// order, each argument read just before its switch. Fails with FieldSwitchNeedsText,
// FieldSwitchTakesNoArgument and FieldSwitchUnsupported (naming TC), TcTableIdentifier
// and TocLevel with the label "TC". Without exactly one argument (which the evaluation
// frame rules out) fails with FieldOperandCount.
[[nodiscard]] Result<TcFieldResult, FieldError> evaluate_tc_field(const oxml::FieldInstruction& instruction,
                                                                  const FieldArgumentText& text);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_TC_FIELD_H_

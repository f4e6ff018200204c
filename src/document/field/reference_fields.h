// The reference fields: PAGEREF (the page of a bookmark), REF (the text or list number
// of a bookmark) and STYLEREF (the text of the nearest paragraph in a style).
// Tested by tests/cpp/document/field/reference_fields_test.cpp.
//
// The evaluators run after the frame's common checks (one operand, accepted switches).
// A REF shows the bookmark's text as stored: fields inside a bookmark are not evaluated
// again, so references between bookmarks can never loop.
//
//   evaluate_ref_field(context, parse_field_instruction("REF x \\p"), 0) == "below"
//       (for a bookmark x starting after the field's paragraph 0)
#ifndef TAVRO_DOCUMENT_FIELD_REFERENCE_FIELDS_H_
#define TAVRO_DOCUMENT_FIELD_REFERENCE_FIELDS_H_

#include <cstddef>
#include <string>

#include "core/result.h"
#include "document/field/bookmark_index.h"
#include "document/field/field_error.h"
#include "document/field/field_evaluation_context.h"
#include "document/field/field_evaluation_result.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {

// DeferredPagination for a bookmark in the index; PageRefName when the first argument
// is not text, PageRefNotFound for a name not indexed. \h and \p change nothing.
[[nodiscard]] Result<DeferredPagination, FieldError> evaluate_pageref_field(const FieldEvaluationContext& context,
                                                                            const oxml::FieldInstruction& instruction);

// The bookmark's text, or with \w, \r or \n its full-context, relative or own-level
// list number from the context's layout (the text when the layout has no number for
// it); \t takes the numeric variants; \p appends " above" or " below" to a number and
// alone gives the position word. Fails with RefName, RefNotFound and, for \p alone,
// RefContainsField.
[[nodiscard]] Result<std::string, FieldError> evaluate_ref_field(const FieldEvaluationContext& context,
                                                                 const oxml::FieldInstruction& instruction,
                                                                 size_t position);

// "above" or "below" for a bookmark whose paragraph lies before or after the field's;
// RefContainsField when it is the field's own.
[[nodiscard]] Result<std::string, FieldError> ref_relative_position(const BookmarkTarget& target, size_t position);

// The plain text of the nearest paragraph whose style reference is the id of a style
// named (id or name, ASCII case ignored) by the first argument: backwards from the
// field, then forwards; with \l backwards from the end. Never the field's own
// paragraph. \p appends " above" or " below". Fails with StyleRefName,
// StyleRefNotFound and, with \n, \r, \t or \w on a paragraph that resolves to a list,
// StyleRefNumbered.
[[nodiscard]] Result<std::string, FieldError> evaluate_styleref_field(const FieldEvaluationContext& context,
                                                                      const oxml::FieldInstruction& instruction,
                                                                      const ParagraphSequence& paragraphs,
                                                                      size_t position);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_REFERENCE_FIELDS_H_

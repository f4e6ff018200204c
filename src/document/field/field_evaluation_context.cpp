// Tested by tests/cpp/document/field/field_evaluation_test.cpp.
#include "document/field/field_evaluation_context.h"

namespace tavro::document {

// Builds the starting context by indexing bookmarks over the body's paragraphs once;
// `document.body` must be set, and the shared index serves later fresh contexts.
FieldEvaluationContext build_bookmark_index(const WordDocument& document, const FieldEvaluationInputs& inputs) {
  return FieldEvaluationContext(document, inputs,
                                std::make_shared<const BookmarkIndex>(
                                    index_bookmarks(build_paragraph_sequence(document.body->body))));
}

}  // namespace tavro::document

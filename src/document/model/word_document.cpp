// Tested by tests/cpp/document/model/word_document_test.cpp.
#include "document/model/word_document.h"

#include "core/str_cat.h"

namespace tavro::document {

Result<void, DocumentError> check_footnotes_editable(const WordDocument& document) {
  if (!document.footnotes_read_error) return Ok{};
  return Err(DocumentError::other(str_cat({"footnotes part ", document.footnotes_part_name.value_or(""),
                                           " could not be read, so its notes cannot be edited: ",
                                           *document.footnotes_read_error})));
}

}  // namespace tavro::document

// Tested by tests/cpp/document/model/word_document_test.cpp.
#include "document/model/word_document.h"

#include "core/ascii.h"
#include "core/str_cat.h"

namespace tavro::document {

Result<void, DocumentError> check_footnotes_editable(const WordDocument& document) {
  if (!document.footnotes_read_error) return Ok{};
  return Err(DocumentError::other(str_cat({"footnotes part ", document.footnotes_part_name.value_or(""),
                                           " could not be read, so its notes cannot be edited: ",
                                           *document.footnotes_read_error})));
}

Result<void, DocumentError> check_part_editable(const WordDocument& document, std::string_view part_name) {
  // Asked of every small modelled part at each open and save: compared in place, without
  // a lower-cased copy of each name.
  for (const std::string& kept : document.strict_vocabulary_parts)
    if (equals_ignore_ascii_case(kept, part_name))
      return Err(DocumentError::other(
          str_cat({"part ", kept, " is in the strict vocabulary, which is kept as read and cannot be edited"})));
  for (const UnmodelledPart& kept : document.unmodelled_parts)
    if (equals_ignore_ascii_case(kept.name, part_name))
      return Err(DocumentError::other(str_cat(
          {"part ", kept.name, " could not be modelled, so it is kept as read and cannot be edited: ", kept.reason})));
  return Ok{};
}

}  // namespace tavro::document

// FieldEvaluationInputs: the values of a field evaluation that only the caller can
// supply. Every one is absent (or empty) unless supplied; the table-of-contents
// rebuild supplies none.
// Tested by tests/cpp/document/field/merge_field_test.cpp.
#ifndef TAVRO_DOCUMENT_FIELD_FIELD_EVALUATION_INPUTS_H_
#define TAVRO_DOCUMENT_FIELD_FIELD_EVALUATION_INPUTS_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "document/field/field_date_time.h"

namespace tavro::document {

struct FieldEvaluationInputs {
  std::optional<std::string> file_name;  // FILENAME
  std::optional<std::string> file_path;  // FILENAME \p
  std::optional<FieldDateTime> date_time;  // DATE, TIME and \@ on them
  std::optional<uint32_t> merge_record;    // one-based
  std::optional<uint32_t> merge_sequence;  // one-based
  std::map<std::string, std::string> merge_fields;   // MERGEFIELD name to value, one record
  std::map<std::string, std::string> include_texts;  // INCLUDETEXT source key to text
};

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_FIELD_EVALUATION_INPUTS_H_

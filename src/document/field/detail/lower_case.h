// The full Unicode lower-case mapping, beside core's upper-case one, for the "lower"
// general format and the text order of the field comparisons.
// Tested by tests/cpp/document/field/general_format_test.cpp.
#ifndef TAVRO_DOCUMENT_FIELD_DETAIL_LOWER_CASE_H_
#define TAVRO_DOCUMENT_FIELD_DETAIL_LOWER_CASE_H_

#include <string>
#include <string_view>

namespace tavro::document::detail {

// The text under the full lower-case mapping of the root locale. Invalid UTF-8 comes
// back unchanged. Linear in the text.
std::string to_lower_full(std::string_view utf8);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_FIELD_DETAIL_LOWER_CASE_H_

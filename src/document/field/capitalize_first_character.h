// The first character of a text in upper case, everything after it exactly as it was:
// the primitive behind the "firstcap" and "caps" general formats.
// Tested by tests/cpp/document/field/capitalize_first_character_test.cpp.
//
//   capitalize_first_character(U'h', "ello world") == "Hello world"
//   capitalize_first_character(U'\u00DF', "e") == "SSe"
//
// Linear in the rest; characters below U+00B5 are mapped without a table lookup.
#ifndef TAVRO_DOCUMENT_FIELD_CAPITALIZE_FIRST_CHARACTER_H_
#define TAVRO_DOCUMENT_FIELD_CAPITALIZE_FIRST_CHARACTER_H_

#include <string>
#include <string_view>

namespace tavro::document {

// The full default upper-case mapping of `first` (one to three characters; no language
// rule, so the Turkish i is not special), as UTF-8, followed by `rest` byte for byte.
// The caller has decoded `first`, a scalar value, from the start of a non-empty text.
std::string capitalize_first_character(char32_t first, std::string_view rest);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_CAPITALIZE_FIRST_CHARACTER_H_

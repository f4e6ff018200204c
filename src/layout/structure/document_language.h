// document_language: the language a document declares for its text, which a tagged
// PDF names as its /Lang: the language of the run properties that the document
// defaults and the default paragraph style give every run (w:lang w:val).
// Tested by tests/cpp/layout/structure/document_language_test.cpp.
//
//   std::optional<std::string> lang = document_language(input.styles);  // "en-US"
//
// A value that is not a language tag (letters, digits and hyphens; a first subtag of
// two or three letters, or "i"/"x" before a hyphen; at most 35 characters) gives
// nothing rather than being passed on.
#ifndef TAVRO_LAYOUT_STRUCTURE_DOCUMENT_LANGUAGE_H_
#define TAVRO_LAYOUT_STRUCTURE_DOCUMENT_LANGUAGE_H_

#include <optional>
#include <string>
#include <string_view>

#include "oxml/styles/styles.h"

namespace tavro::layout {

// The longest tag passed on (the longest well-formed one with its common extensions
// fits easily).
inline constexpr std::size_t kMaxLanguageTagLength = 35;

std::optional<std::string> document_language(const oxml::CT_Styles& styles);

// Whether the text reads as a language tag as described above.
bool is_language_tag(std::string_view text);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_STRUCTURE_DOCUMENT_LANGUAGE_H_

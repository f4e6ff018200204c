// The quoted form of a text used inside error messages.
// Tested by tests/cpp/core/quote_test.cpp.
#ifndef TAVRO_CORE_QUOTE_H_
#define TAVRO_CORE_QUOTE_H_

#include <string>
#include <string_view>

namespace tavro {

// The text between double quotes, with `"` and `\` preceded by a backslash; tab, CR,
// LF and NUL as \t \r \n \0; other non-printable and grapheme-extending characters
// as \u{hex} (lower case, no leading zeros); everything else, the apostrophe
// included, as it is. Invalid UTF-8 bytes show as U+FFFD.
//   quoted_form("a\"b\n") == "\"a\\\"b\\n\""
std::string quoted_form(std::string_view utf8);

}  // namespace tavro

#endif  // TAVRO_CORE_QUOTE_H_

// Character properties and whitespace handling over UTF-8 text, answered by ICU in
// the root locale so that results never depend on the process's locale.
// Tested by tests/cpp/core/unicode_test.cpp.
#ifndef TAVRO_CORE_UNICODE_H_
#define TAVRO_CORE_UNICODE_H_

#include <string>
#include <string_view>

namespace tavro {

// The Unicode White_Space property (25 code points, including U+0085 and U+3000).
bool is_white_space(char32_t c);

// The Grapheme_Extend property: combining marks and other characters that attach to
// the preceding character.
bool is_grapheme_extend(char32_t c);

// False for controls, format characters, surrogates, private-use and unassigned code
// points, line and paragraph separators, and space separators other than U+0020.
bool is_printable(char32_t c);

// The text without leading and trailing White_Space characters. Invalid UTF-8 is
// never trimmed into. Views point into the argument.
std::string_view trim_white_space(std::string_view utf8);
std::string_view trim_white_space_start(std::string_view utf8);
std::string_view trim_white_space_end(std::string_view utf8);

// True when the text is empty or holds only White_Space characters.
bool is_all_white_space(std::string_view utf8);

// The text under the full Unicode upper-case mapping of the root locale ("ß" becomes
// "SS"). Invalid UTF-8 comes back unchanged.
std::string to_upper_full(std::string_view utf8);

// The same under the full lower-case mapping ("\u0130" becomes "i\u0307").
std::string to_lower_full(std::string_view utf8);

}  // namespace tavro

#endif  // TAVRO_CORE_UNICODE_H_

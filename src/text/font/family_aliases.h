// The fixed substitution table of family names and the fallback chain appended to
// every substitution list.
// Tested by tests/cpp/text/font/font_context_test.cpp.
#ifndef TAVRO_TEXT_FONT_FAMILY_ALIASES_H_
#define TAVRO_TEXT_FONT_FAMILY_ALIASES_H_

#include <string>
#include <string_view>
#include <vector>

namespace tavro::text {

// The names tried for `family`, in order: its row of the substitution table (compared
// exactly, case-sensitive, beginning with the family itself) or nothing, then each of
// Carlito, Arial, Liberation Sans, Helvetica, DejaVu Sans and Noto Sans it lacks.
std::vector<std::string_view> family_substitution_list(std::string_view family);

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_FAMILY_ALIASES_H_

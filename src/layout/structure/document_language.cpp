// Tested by tests/cpp/layout/structure/document_language_test.cpp.
#include "layout/structure/document_language.h"

#include "layout/paragraph/style_resolution.h"

namespace tavro::layout {

// Checks the shape of a language tag in one pass and reads the document's default language through
// that check. The scan measures each subtag up to its hyphen and remembers the length of the
// first, which decides the result at the end: "en-US" passes with a first length of 2, "english"
// fails with 7, and "en_US" fails at the underscore.
bool is_language_tag(std::string_view text) {
  if (text.empty() || text.size() > kMaxLanguageTagLength) return false;
  std::size_t subtag = 0;  // length of the subtag being read
  std::size_t first = 0;   // length of the first subtag, once it ends
  bool first_done = false;
  bool first_letters = true;
  for (const char c : text) {
    if (c == '-') {
      // A length of 0 here means a leading or doubled hyphen.
      if (subtag == 0 || subtag > 8) return false;
      if (!first_done) {
        first_done = true;
        first = subtag;
      }
      subtag = 0;
      continue;
    }
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) return false;
    if (!first_done && !letter) first_letters = false;
    ++subtag;
  }
  // The last subtag has no hyphen to end it, so it is checked here; "en-" fails with length 0.
  if (subtag == 0 || subtag > 8) return false;
  if (!first_done) first = subtag;
  if (!first_letters) return false;
  if (first == 2 || first == 3) return true;
  // Private-use and grandfathered forms ("x-...", "i-...") need what follows.
  return first == 1 && first_done && (text[0] == 'x' || text[0] == 'X' || text[0] == 'i' || text[0] == 'I');
}

std::optional<std::string> document_language(const oxml::CT_Styles& styles) {
  const oxml::CT_RPr rpr = resolve_run_style_properties(std::nullopt, std::nullopt, styles);
  if (!rpr.language || !is_language_tag(*rpr.language)) return std::nullopt;
  return *rpr.language;
}

}  // namespace tavro::layout

// The word-level hyphenation patterns compiled into the library, UTF-8, one Liang
// pattern a line. Made at build time by patterns/embed_patterns.py from the committed
// .dic files (see patterns/MANIFEST for their sources and licences).
#ifndef TAVRO_TEXT_LINE_DETAIL_EMBEDDED_PATTERNS_H_
#define TAVRO_TEXT_LINE_DETAIL_EMBEDDED_PATTERNS_H_

#include <string_view>

namespace tavro::text::detail {

std::string_view embedded_english_patterns();
std::string_view embedded_french_patterns();
std::string_view embedded_german_patterns();
std::string_view embedded_spanish_patterns();

}  // namespace tavro::text::detail

#endif  // TAVRO_TEXT_LINE_DETAIL_EMBEDDED_PATTERNS_H_

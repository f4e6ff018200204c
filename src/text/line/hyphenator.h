// Hyphenation of single words by Liang's method over the embedded patterns of English,
// French, German and Spanish.
// Tested by tests/cpp/text/line/hyphenator_test.cpp.
//
//   if (auto lang = hyphenation_language("en-GB")) {
//     auto splits = hyphenate_word(*lang, U"hyphenation");  // {2, 6}: hy-phen-ation
//   }
//
// A language's patterns are parsed on first use (once per process, thread-safe) and
// kept; the German list, the largest, takes about a megabyte. A word costs
// O(length × longest pattern) hash look-ups.
#ifndef TAVRO_TEXT_LINE_HYPHENATOR_H_
#define TAVRO_TEXT_LINE_HYPHENATOR_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavro::text {

enum class HyphenationLanguage : std::uint8_t { English, French, German, Spanish };

// The language of a tag whose primary subtag (the text before the first "-") is
// exactly "en", "fr", "de" or "es" in any letter case; nothing for any other tag
// ("eng", "en_US" and "" included).
std::optional<HyphenationLanguage> hyphenation_language(std::string_view tag);

// Words longer than this are left whole: no real word needs it, and it bounds the
// work a hostile text can ask for.
inline constexpr std::size_t kMaxHyphenatedWordChars = 128;

// The character offsets 0 < p < word.size() before which the word may take a hyphen,
// ascending; at least 2 characters stay before a split and 3 (English) or 2 (the
// others) after it. `word` is letters; case does not matter.
std::vector<std::size_t> hyphenate_word(HyphenationLanguage language, std::u32string_view word);

}  // namespace tavro::text

#endif  // TAVRO_TEXT_LINE_HYPHENATOR_H_

// Liang's hyphenation. A pattern such as ".ad4der" is a letter string ("." marks a
// word edge) with a digit between some of its letters; every pattern that occurs in
// ".word." raises the value between the letters it covers to its digit, and the word
// may be split where the final value is odd.
//
// Tested by tests/cpp/text/line/hyphenator_test.cpp.
#include "text/line/hyphenator.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "core/ascii.h"
#include "core/utf8.h"
#include "text/line/detail/embedded_patterns.h"

namespace tavro::text {

namespace {

struct PatternTable {
  std::unordered_map<std::u32string, std::vector<std::uint8_t>> points;  // letters → values
  std::size_t longest = 0;                                               // letters of the longest
};

PatternTable parse_patterns(std::string_view text) {
  PatternTable table;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    std::u32string letters;
    std::vector<std::uint8_t> values(1, 0);
    size_t i = 0;
    while (i < line.size()) {
      if (line[i] >= '0' && line[i] <= '9') {
        values.back() = static_cast<std::uint8_t>(line[i] - '0');
        ++i;
        continue;
      }
      auto c = decode_utf8(line, i);
      if (!c) break;  // the embedded lists are valid UTF-8
      letters.push_back(static_cast<char32_t>(u_tolower(static_cast<UChar32>(*c))));
      values.push_back(0);
    }
    if (letters.empty()) continue;
    table.longest = std::max(table.longest, letters.size());
    auto& slot = table.points[letters];
    if (slot.empty()) {
      slot = std::move(values);
    } else {
      for (size_t k = 0; k < slot.size(); ++k) slot[k] = std::max(slot[k], values[k]);
    }
  }
  return table;
}

const PatternTable& table_for(HyphenationLanguage language) {
  switch (language) {
    case HyphenationLanguage::English: {
      static const PatternTable t = parse_patterns(detail::embedded_english_patterns());
      return t;
    }
    case HyphenationLanguage::French: {
      static const PatternTable t = parse_patterns(detail::embedded_french_patterns());
      return t;
    }
    case HyphenationLanguage::German: {
      static const PatternTable t = parse_patterns(detail::embedded_german_patterns());
      return t;
    }
    case HyphenationLanguage::Spanish: {
      static const PatternTable t = parse_patterns(detail::embedded_spanish_patterns());
      return t;
    }
  }
  static const PatternTable empty;
  return empty;
}

}  // namespace

std::optional<HyphenationLanguage> hyphenation_language(std::string_view tag) {
  const std::string_view primary = tag.substr(0, tag.find('-'));
  if (equals_ignore_ascii_case(primary, "en")) return HyphenationLanguage::English;
  if (equals_ignore_ascii_case(primary, "fr")) return HyphenationLanguage::French;
  if (equals_ignore_ascii_case(primary, "de")) return HyphenationLanguage::German;
  if (equals_ignore_ascii_case(primary, "es")) return HyphenationLanguage::Spanish;
  return std::nullopt;
}

std::vector<std::size_t> hyphenate_word(HyphenationLanguage language, std::u32string_view word) {
  const std::size_t n = word.size();
  const std::size_t left_min = 2;
  const std::size_t right_min = language == HyphenationLanguage::English ? 3 : 2;
  std::vector<std::size_t> splits;
  if (n < left_min + right_min || n > kMaxHyphenatedWordChars) return splits;
  const PatternTable& table = table_for(language);
  std::u32string w;
  w.reserve(n + 2);
  w.push_back(U'.');
  for (char32_t c : word) w.push_back(static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  w.push_back(U'.');
  std::vector<std::uint8_t> values(w.size() + 1, 0);
  std::u32string key;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const std::size_t longest = std::min(table.longest, w.size() - i);
    for (std::size_t len = 1; len <= longest; ++len) {
      key.assign(w, i, len);
      auto it = table.points.find(key);
      if (it == table.points.end()) continue;
      for (std::size_t k = 0; k < it->second.size(); ++k) {
        values[i + k] = std::max(values[i + k], it->second[k]);
      }
    }
  }
  // The value before word character j sits between w[j] and w[j + 1].
  for (std::size_t j = left_min; j + right_min <= n; ++j) {
    if (values[j + 1] % 2 == 1) splits.push_back(j);
  }
  return splits;
}

}  // namespace tavro::text

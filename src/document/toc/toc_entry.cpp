// Tested by tests/cpp/document/toc/toc_entry_test.cpp.
#include "document/toc/toc_entry.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf8.h"

namespace tavro::document {
namespace {

// The name without White_Space, ASCII letters lower-cased; invalid bytes are kept.
std::string folded_without_white_space(std::string_view name) {
  std::string out;
  size_t pos = 0;
  while (pos < name.size()) {
    // Remembers where the character began, so that all bytes of a multi-byte character are copied
    // once decoding has moved the position past it.
    const size_t before = pos;
    const std::optional<char32_t> c = decode_utf8(name, pos);
    if (!c) {
      // Copying and stepping over a single byte keeps the loop moving on malformed input.
      out += name[pos++];
      continue;
    }
    if (is_white_space(*c)) continue;
    for (size_t i = before; i < pos; ++i) out += ascii_lower(name[i]);
  }
  return out;
}

const oxml::CT_Style* style_with_id(const oxml::CT_Styles& styles, std::string_view id) {
  for (const oxml::CT_Style& s : styles.styles)
    if (s.style_id == id) return &s;
  return nullptr;
}

}  // namespace

std::optional<uint8_t> heading_style_level(std::string_view name) {
  constexpr std::string_view kHeading = "heading";
  const std::string folded = folded_without_white_space(name);
  // A bare "heading" is refused here, which also guarantees that rest has a first character to
  // test for '+'.
  if (!folded.starts_with(kHeading) || folded.size() <= kHeading.size()) return std::nullopt;
  std::string_view rest = std::string_view(folded).substr(kHeading.size());
  if (rest.front() == '+') rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  uint32_t value = 0;
  for (const char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // Testing after each digit stops long digit strings before the value can overflow. "heading
    // 12" reaches 1, then 12, and is refused, while "heading 02" gives 2.
    if (value > kMaxTocLevel) return std::nullopt;
  }
  if (value < kMinTocLevel) return std::nullopt;
  return static_cast<uint8_t>(value);
}

std::optional<uint8_t> toc_paragraph_level(const oxml::CT_P& paragraph, const oxml::CT_Styles& styles,
                                           const TocOptions& options) {
  const oxml::CT_PPr* properties = paragraph.properties ? &*paragraph.properties : nullptr;
  // Without properties this binds to an empty temporary, whose lifetime the reference extends to
  // the end of the function.
  const std::optional<std::string>& style_id = properties ? properties->style_id : std::nullopt;
  if (style_id) {
    const oxml::CT_Style* style = style_with_id(styles, *style_id);
    const std::optional<std::string>* style_name = style && style->name ? &style->name : nullptr;
    // The list order decides when several custom styles match. The id must match exactly, the name
    // may differ in ASCII case.
    for (const TocCustomStyle& custom : options.custom_styles)
      if (*style_id == custom.style_name || (style_name && equals_ignore_ascii_case(**style_name, custom.style_name)))
        return custom.level;
    if (options.heading_levels) {
      const TocLevelRange range = *options.heading_levels;
      for (const std::string* name : {&*style_id, style_name ? &**style_name : nullptr}) {
        if (!name) continue;
        const std::optional<uint8_t> level = heading_style_level(*name);
        // A heading level outside the range does not end the search. With range 1 to 3, a "heading
        // 4" paragraph falls through to its outline level, if those are in use.
        if (level && *level >= range.first && *level <= range.last) return level;
      }
    }
  }
  // Stored outline levels count from 0, so 0 to 8 become 1 to 9 and higher values give no entry.
  // The paragraph's own properties are read here, not those of its style.
  if (options.use_outline_levels && properties && properties->outline_lvl && *properties->outline_lvl <= 8)
    return static_cast<uint8_t>(*properties->outline_lvl + 1);
  return std::nullopt;
}

bool toc_takes_tc_entry(const TocOptions& options, const TcFieldResult& entry) {
  if (!options.tc_identifier) return false;
  // A switch without an identifier takes every TC entry, whether or not the entry names a table.
  if (!options.tc_identifier->text) return true;
  return entry.table_identifier && equals_ignore_ascii_case(*entry.table_identifier, *options.tc_identifier->text);
}

bool toc_omits_page_number(const TocOptions& options, uint8_t level) {
  return options.omit_page_numbers && level >= options.omit_page_numbers->first &&
         level <= options.omit_page_numbers->last;
}

void sort_toc_entries(std::vector<TocEntry>& entries) {
  // Stability matters because one paragraph can yield several TC entries as well as its own
  // heading entry.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TocEntry& a, const TocEntry& b) { return a.source_paragraph < b.source_paragraph; });
}

}  // namespace tavro::document

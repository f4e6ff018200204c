// Tested by tests/cpp/layout/paragraph/numbering_label_test.cpp.
//
// The steps of a label, in order: deeper counters restarted, the paragraph's counter
// moved on, the format checked, the placeholders of the level text replaced, and the
// list context derived from the per-level numbers and the separators between them
// (list_number_format.h). REF fields read the context: its texts are the paragraph's
// number seen with all, some or none of its higher levels (relative_texts by the count
// of leading levels a referring paragraph shares).
#include "layout/paragraph/numbering_label.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "core/utf8.h"
#include "layout/paragraph/detail/code_points.h"
#include "layout/paragraph/list_number_format.h"
#include "layout/paragraph/run_formatting.h"
#include "layout/paragraph/style_resolution.h"
#include "text/output/color.h"

namespace tavro::layout {
namespace {

using FormatKind = oxml::ST_NumberFormat::Kind;

oxml::ST_NumberFormat format_of(const oxml::CT_Lvl* level) {
  return level != nullptr && level->num_fmt ? *level->num_fmt : oxml::ST_NumberFormat{};
}

bool shows_no_number(const oxml::ST_NumberFormat& format) {
  return format.kind == FormatKind::Bullet || format.kind == FormatKind::None;
}

bool text_contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

void drop_trailing_full_stops(std::string& text) {
  while (!text.empty() && text.back() == '.') text.pop_back();
}

// A placeholder "%" d (d 1 to 9) at `at`.
bool placeholder_at(std::string_view text, std::size_t at) {
  return text[at] == '%' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9';
}

bool is_word_piece(std::string_view piece) { return punctuation_of(piece).empty(); }

// Of the level text, the numbers by their placeholders (deeper levels' dropped) and the
// punctuation between them: the number alone with its delimiters.
std::string level_number_of(std::string_view level_text, const std::vector<std::string>& numbers) {
  std::string out;
  std::size_t at = 0;
  while (at < level_text.size()) {
    if (placeholder_at(level_text, at)) {
      const auto d = static_cast<std::size_t>(level_text[at + 1] - '1');
      if (d < numbers.size()) out += numbers[d];
      at += 2;
      continue;
    }
    std::size_t end = at + 1;
    while (end < level_text.size() && (static_cast<unsigned char>(level_text[end]) & 0xC0) == 0x80) ++end;
    const std::string_view piece = level_text.substr(at, end - at);
    if (!is_word_piece(piece)) out += piece;
    at = end;
  }
  drop_trailing_full_stops(out);
  return out;
}

// The punctuation after the level text's last placeholder.
std::string trailing_punctuation(std::string_view level_text) {
  for (std::size_t at = level_text.size(); at-- > 0;) {
    if (placeholder_at(level_text, at)) return punctuation_of(level_text.substr(at + 2));
  }
  return punctuation_of(level_text);
}

ListContext list_context_of(const NumberingState& state, std::string_view level_text, const std::string& label) {
  ListContext c;
  const std::uint32_t L = state.level;
  c.list_id = state.num_id;
  c.level = L;
  c.current_number = state.value;
  for (std::uint32_t x = 0; x <= L; ++x) format_level_number(state, x, c.level_numbers);
  for (std::uint32_t g = 1; g <= L; ++g) level_separator(state, g, c.separators);
  c.level_text = label;
  c.shown_label = label;
  drop_trailing_full_stops(c.level_text);
  c.level_number = level_number_of(level_text, c.level_numbers);

  std::uint32_t m = L;
  for (std::uint32_t k = 0; k < L; ++k) {
    if (text_contains(level_text, level_placeholder(k + 1))) {
      m = k;
      break;
    }
  }
  const std::string punctuation = trailing_punctuation(level_text);
  for (std::uint32_t d = 0; d <= L; ++d) {
    std::string text;
    if (m > 0) {
      for (std::uint32_t i = d; i < m; ++i) text += c.level_numbers[i] + c.separators[i];
      text += c.level_number;
    } else {
      for (std::uint32_t i = d; i < L; ++i) text += c.level_numbers[i] + c.separators[i];
      text += c.level_numbers[L] + punctuation;
      drop_trailing_full_stops(text);
    }
    c.relative_texts.push_back(std::move(text));
  }
  c.full_number = c.relative_texts[0];
  bool all_shown = true;
  for (std::uint32_t g = 1; g <= L; ++g) all_shown = all_shown && text_contains(level_text, level_placeholder(g));
  if (all_shown) {
    c.full_text = c.level_text;
  } else if (c.full_number.ends_with(c.level_number)) {
    c.full_text = c.full_number.substr(0, c.full_number.size() - c.level_number.size()) + c.level_text;
  } else {
    c.full_text = c.level_text;
  }
  c.relative_flag = m < L;
  return c;
}

// The character a bullet of the Symbol or Wingdings font stands for. Those fonts
// place their signs at the codes of Latin letters (or at U+F000 plus the code), and
// none of them is among the fonts layout has: drawn in another face the code would
// show a letter or nothing. Codes without an entry are kept.
char32_t symbol_font_character(std::string_view family, char32_t c) {
  const bool symbol = family == "Symbol";
  const bool wingdings = family == "Wingdings";
  if (!symbol && !wingdings) return c;
  const char32_t code = c >= 0xF000 && c <= 0xF0FF ? c - 0xF000 : c;
  if (code > 0xFF) return c;
  struct Sign {
    char32_t code;
    char32_t character;
  };
  static constexpr Sign kSymbol[] = {{0x20, U' '}, {0x2D, U'\u2212'}, {0xA8, U'\u2666'}, {0xB7, U'\u2022'}};
  static constexpr Sign kWingdings[] = {{0x20, U' '},        {0x6C, U'\u25CF'}, {0x6E, U'\u25A0'},
                                        {0x71, U'\u2751'},   {0x76, U'\u2756'}, {0x9F, U'\u2022'},
                                        {0xA7, U'\u25AA'},   {0xA8, U'\u25FB'}, {0xD8, U'\u27A2'},
                                        {0xFC, U'\u2713'}};
  for (const Sign& sign : symbol ? std::span<const Sign>(kSymbol) : std::span<const Sign>(kWingdings)) {
    if (sign.code == code) return sign.character;
  }
  return c;
}

}  // namespace

std::string bullet_display_text(std::string_view text, const std::optional<std::string>& family) {
  if (!family) return std::string(text);
  std::string out;
  detail::for_each_code_point(text, [&](std::optional<char32_t> c, std::string_view bytes) {
    if (c) {
      append_utf8(out, symbol_font_character(*family, *c));
    } else {
      out += bytes;
    }
  });
  return out;
}

std::optional<NumberingLabel> number_paragraph(const NumberingIndex& numbering, std::uint32_t num_id,
                                               std::uint32_t ilvl, ListCounters& counters) {
  if (num_id == 0 || ilvl > kDeepestListLevel) return std::nullopt;
  const NumberingLevelLookup own = numbering.lookup(num_id, ilvl);
  if (!own.found) return std::nullopt;

  // 1. Deeper levels start again, unless their lvlRestart names a level above this one
  // (0: never).
  for (std::uint32_t d = ilvl + 1; d <= kDeepestListLevel; ++d) {
    const NumberingLevelLookup deeper = numbering.lookup(num_id, d);
    const bool kept = deeper.found && deeper.abstract_level->lvl_restart && ilvl >= *deeper.abstract_level->lvl_restart;
    if (!kept) counters.erase(ListCounterKey{num_id, d});
  }
  // 2. The paragraph's own number.
  std::uint32_t value = own.start();
  if (const auto it = counters.find(ListCounterKey{num_id, ilvl}); it != counters.end()) {
    value = it->second == std::numeric_limits<std::uint32_t>::max() ? it->second : it->second + 1;
  }
  counters[ListCounterKey{num_id, ilvl}] = value;

  // 3. Format.
  const oxml::CT_Lvl* level = own.effective();
  const bool legal = level->is_lgl.value_or(false);
  oxml::ST_NumberFormat format = format_of(level);
  if (legal && format.kind != FormatKind::Bullet) format = oxml::ST_NumberFormat{};
  if (format.kind == FormatKind::None) return std::nullopt;
  // 4. Level text.
  const std::string level_text = level->lvl_text.value_or("%1.");
  // 5. Every level the text shows must show a number.
  if (!legal) {
    for (std::uint32_t k = 0; k <= ilvl; ++k) {
      if (!text_contains(level_text, level_placeholder(k + 1))) continue;
      const NumberingLevelLookup shown = numbering.lookup(num_id, k);
      if (shown.found && shows_no_number(format_of(shown.effective()))) return std::nullopt;
    }
  }
  // 6. Label text.
  NumberingLabel label;
  label.level = level;
  label.text = level_text;
  if (format.kind != FormatKind::Bullet) {
    for (std::uint32_t k = 0; k <= kDeepestListLevel; ++k) {
      const std::string mark = level_placeholder(k + 1);
      if (!text_contains(label.text, mark)) continue;
      const NumberingLevelLookup shown = numbering.lookup(num_id, k);
      std::uint32_t number = value;
      if (k != ilvl) {
        number = shown.found ? shown.start() : 1;
        if (const auto it = counters.find(ListCounterKey{num_id, k}); it != counters.end() && it->second != 0) {
          number = it->second;
        }
      }
      const oxml::ST_NumberFormat shown_format =
          k <= ilvl && legal ? oxml::ST_NumberFormat{} : format_of(shown.found ? shown.effective() : nullptr);
      replace_all(label.text, mark, format_list_number(number, shown_format));
    }
  }
  // 7. What REF fields print.
  const NumberingState state{&numbering, num_id, ilvl, value, legal, &counters};
  label.context = list_context_of(state, level_text, label.text);
  if (level->r_pr) label.context.label_properties = *level->r_pr;
  label.context.suffix = std::string(oxml::level_suffix_token(level->suffix.value_or(oxml::LevelSuffix::Tab)));
  return label;
}

void record_list_context(const NumberingLabel& label, const oxml::CT_P& paragraph, std::uint32_t source_id,
                         ParagraphLayoutRegistry& registry) {
  if (source_id != 0) registry.list_contexts_by_source_id.insert_or_assign(source_id, label.context);
  for (const oxml::BookmarkMarker& marker : paragraph.bookmark_markers) {
    if (marker.start && marker.name) registry.list_contexts_by_bookmark.insert_or_assign(*marker.name, label.context);
  }
}

Result<void, document::TextLayoutError> append_label_items(const NumberingLabel& label, const oxml::CT_P& paragraph,
                                                          const LayoutInput& input, text::FontContext& fonts,
                                                          detail::StyleCache* styles,
                                                          std::vector<text::RichTextItem>& items) {
  // The level's run properties alone: neither the paragraph's nor its runs' formatting
  // reaches the label, only the paragraph style's size when the level sets none.
  static const oxml::CT_RPr kNone;
  const oxml::CT_RPr& own = label.level->r_pr ? *label.level->r_pr : kNone;
  RunFormat format;
  if (own.sz) {
    format.base_size = own.sz->value / 2.0;
  } else {
    const std::optional<std::string> style =
        paragraph.properties ? paragraph.properties->style_id : std::nullopt;
    const oxml::CT_RPr chain = resolve_run_style_properties(style, std::nullopt, input.styles, styles);
    format.base_size = chain.sz ? chain.sz->value / 2.0 : kDefaultRunSize;
  }
  format.size = format.base_size;
  format.family = own.font_ascii;
  format.bold = own.bold.value_or(false);
  format.italic = own.italic.value_or(false);
  format.color = own.color ? text::color_from_hex(*own.color) : text::Color{0, 0, 0, 1};
  if (!label.text.empty()) {
    TAVRO_ASSIGN_OR_RETURN(text::ShapedRun run,
                           shape_styled_text(fonts, format, bullet_display_text(label.text, own.font_ascii)));
    items.push_back(text::rich_item::ListLabel{std::move(run)});
  }
  switch (label.level->suffix.value_or(oxml::LevelSuffix::Tab)) {
    case oxml::LevelSuffix::Tab:
      items.push_back(text::rich_item::Tab{});
      break;
    case oxml::LevelSuffix::Space: {
      TAVRO_ASSIGN_OR_RETURN(text::ShapedRun space, shape_styled_text(fonts, format, " "));
      items.push_back(text::rich_item::Text{std::move(space)});
      break;
    }
    case oxml::LevelSuffix::Nothing:
      break;
  }
  return Ok();
}

void add_label_tab_stop(std::vector<text::TabStop>& stops, double hanging) {
  if (!(hanging > 0)) return;
  const auto at = std::find_if(stops.begin(), stops.end(), [&](const text::TabStop& s) { return s.position >= hanging; });
  if (at != stops.end() && std::abs(at->position - hanging) < 0.01) return;
  stops.insert(at, text::TabStop{hanging, 0, 0});
}

}  // namespace tavro::layout

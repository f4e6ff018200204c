// Tested by tests/cpp/layout/paragraph/list_number_format_test.cpp.
#include "layout/paragraph/list_number_format.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include <unicode/uchar.h>

#include "layout/paragraph/detail/code_points.h"

namespace tavro::layout {
namespace {

using Kind = oxml::ST_NumberFormat::Kind;

// Takes the largest amount that still fits until nothing is left. The subtractive pairs are table
// entries of their own, so 14 gives X (4 left) and then IV; 0 gives the empty text. The output
// grows by one M per thousand, which is why format_list_number checks the limit before it calls
// this.
std::string roman(std::uint32_t value, bool upper) {
  static constexpr std::array<std::pair<std::uint32_t, std::string_view>, 13> kPairs{{
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}}};
  std::string out;
  for (const auto& [amount, numeral] : kPairs) {
    for (; value >= amount; value -= amount) out += numeral;
  }
  if (!upper) {
    for (char& c : out) c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Goes by Unicode properties rather than ASCII ranges, so ideographs, circled digits and fractions
// count as letters or digits, and punctuation_of drops them along with white space.
bool is_letter_digit_or_space(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) != 0 || u_getIntPropertyValue(cp, UCHAR_NUMERIC_TYPE) != U_NT_NONE ||
         u_hasBinaryProperty(cp, UCHAR_WHITE_SPACE) != 0;
}

// The level text of level `x` of the state's instance, when the lookup succeeds and the
// level has one.
const std::string* level_text_of(const NumberingState& state, std::uint32_t x) {
  if (state.numbering == nullptr || state.num_id == 0) return nullptr;
  const NumberingLevelLookup lookup = state.numbering->lookup(state.num_id, x);
  if (!lookup.found) return nullptr;
  // The effective level may be the instance's replacement level. The returned pointer leads into
  // the numbering part, not into the local lookup, so it outlives this call.
  const oxml::CT_Lvl* level = lookup.effective();
  return level->lvl_text ? &*level->lvl_text : nullptr;
}

}  // namespace

std::string format_list_number(std::uint32_t value, const oxml::ST_NumberFormat& format) {
  switch (format.kind) {
    case Kind::UpperRoman:
    case Kind::LowerRoman:
      // Roman numerals have no digit above M: past 3999 they would only repeat it, a
      // label of millions of characters for a large start value.
      if (value > kLargestRomanNumber) return std::to_string(value);
      return roman(value, format.kind == Kind::UpperRoman);
    case Kind::UpperLetter:
    case Kind::LowerLetter:
      // For 0 the unsigned value - 1 below would wrap round and still yield a letter. From 1 on
      // the letters cycle: 28 gives 27 % 26 = 1, a B.
      if (value == 0) return {};
      return std::string(1, static_cast<char>((format.kind == Kind::UpperLetter ? 'A' : 'a') + (value - 1) % 26));
    case Kind::Bullet:
    case Kind::None:
      return {};
    default:
      // Decimal, and every format without a rule of its own: a number is shown rather
      // than none.
      return std::to_string(value);
  }
}

// Appends exactly one text per call, even for a missing level, because list_context_of indexes the
// numbers by level.
void format_level_number(const NumberingState& state, std::uint32_t x, std::vector<std::string>& out) {
  const std::uint32_t num_id = state.numbering != nullptr ? state.num_id : 0;
  std::optional<NumberingLevelLookup> lookup;
  if (num_id != 0) lookup = state.numbering->lookup(num_id, x);
  std::uint32_t value = state.value;
  if (x != state.level) {
    // Another level shows its running counter. Without one, or with a counter of 0, it shows its
    // start, and 0 when the lookup finds no such level.
    value = lookup && lookup->found ? lookup->start() : 0;
    if (state.counters != nullptr) {
      const auto it = state.counters->find(ListCounterKey{num_id, x});
      if (it != state.counters->end() && it->second != 0) value = it->second;
    }
  }
  oxml::ST_NumberFormat format;  // decimal
  // A legal paragraph shows its own and all higher levels in decimal: an upper Roman level 0
  // standing at 2 reads 2, not II. Levels deeper than its own keep their format.
  const bool decimal = (state.level >= x && state.legal) || num_id == 0;
  if (!decimal && lookup && lookup->found && lookup->effective()->num_fmt) format = *lookup->effective()->num_fmt;
  out.push_back(format_list_number(value, format));
}

void level_separator(const NumberingState& state, std::uint32_t g, std::vector<std::string>& out) {
  if (state.numbering != nullptr && state.num_id != 0 && g >= 1) {
    const std::string own = level_placeholder(g);
    const std::string next = level_placeholder(g + 1);
    // Runs from the paragraph's level down to g, the zero-based level whose own placeholder is g +
    // 1. For g = 1 a level text "%1.%2)" gives ".". A text without both placeholders in this
    // order, or with no punctuation between them, leaves the choice to the next higher level.
    for (std::uint32_t l = state.level + 1; l-- > g;) {
      const std::string* text = level_text_of(state, l);
      if (text == nullptr) continue;
      const std::size_t at = text->find(own);
      if (at == std::string::npos) continue;
      const std::size_t from = at + own.size();
      const std::size_t to = text->find(next, from);
      if (to == std::string::npos) continue;
      std::string kept = punctuation_of(std::string_view(*text).substr(from, to - from));
      if (!kept.empty()) {
        out.push_back(std::move(kept));
        return;
      }
    }
    // No text had punctuation between the two, so the level's own text decides from its last
    // placeholder on: "%1)" gives ")" for g = 1.
    if (const std::string* text = level_text_of(state, g - 1)) {
      const std::size_t at = text->rfind(own);
      if (at != std::string::npos) {
        out.push_back(punctuation_of(std::string_view(*text).substr(at + own.size())));
        return;
      }
    }
  }
  // The empty entry keeps the separators in step with the level numbers, which list_context_of
  // reads pairwise.
  out.emplace_back();
}

std::string level_placeholder(std::uint32_t g) {
  std::string out(1, '%');
  out += std::to_string(g);
  return out;
}

std::string punctuation_of(std::string_view text) {
  std::string out;
  detail::for_each_code_point(text, [&](std::optional<char32_t> c, std::string_view bytes) {
    // Bytes that arrive without a code point are dropped as well.
    if (c && !is_letter_digit_or_space(*c)) out += bytes;
  });
  return out;
}

}  // namespace tavro::layout

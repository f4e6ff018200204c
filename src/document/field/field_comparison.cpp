// Tested by tests/cpp/document/field/field_comparison_test.cpp.
//
// The wildcard match cuts the pattern at its stars. The first piece must match at the
// start of the text and the last at its end; each piece between is taken at its
// leftmost place after the previous one, which is the only choice that can matter,
// since whatever a later placement allows an earlier one allows too. Pieces without
// '?' are found by Knuth-Morris-Pratt, so no text character is looked at twice for
// them; a piece with '?' between its literals by bit-parallel Shift-And, whose cost per
// text character is the core's length over 64, bounded by kMaxWildcardCore. (Anchoring
// such a piece on its longest literal run and checking each place whole took
// |text| x |piece| when that run is common in the text.) A regular-expression engine
// that backtracks would instead take exponential time on patterns such as "*a*a*a*b".
#include "document/field/field_comparison.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "core/utf8.h"
#include "document/field/detail/decimal_number.h"

namespace tavro::document {
namespace {

// Folded characters are scalar values; a byte that is not UTF-8 maps above them, and
// the two wildcards above those.
constexpr char32_t kRawByte = 0x110000;
constexpr char32_t kAnyOne = kRawByte + 0x100;
constexpr char32_t kAnyRun = kAnyOne + 1;

std::vector<char32_t> fold(std::string_view s, bool pattern) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    const std::optional<char32_t> c = decode_utf8(s, pos);
    if (!c) {
      out.push_back(kRawByte + static_cast<unsigned char>(s[pos++]));
    } else if (pattern && *c == '*') {
      out.push_back(kAnyRun);
    } else if (pattern && *c == '?') {
      out.push_back(kAnyOne);
    } else {
      out.push_back(static_cast<char32_t>(u_foldCase(static_cast<UChar32>(*c), U_FOLD_CASE_DEFAULT)));
    }
  }
  return out;
}

using Piece = std::basic_string_view<char32_t>;
using Text = std::basic_string_view<char32_t>;

bool matches_at(Piece piece, Text text, size_t at) {
  for (size_t k = 0; k < piece.size(); ++k)
    if (piece[k] != kAnyOne && piece[k] != text[at + k]) return false;
  return true;
}

// The leftmost place at or after `from` where a piece without '?' starts, ending by
// `limit`: Knuth-Morris-Pratt, linear in the piece and the text searched.
std::optional<size_t> find_literal(Piece piece, Text text, size_t from, size_t limit) {
  if (piece.empty()) return from;
  if (limit < from || limit - from < piece.size()) return std::nullopt;
  std::vector<size_t> border(piece.size(), 0);
  for (size_t i = 1, k = 0; i < piece.size(); ++i) {
    while (k > 0 && piece[i] != piece[k]) k = border[k - 1];
    if (piece[i] == piece[k]) ++k;
    border[i] = k;
  }
  for (size_t i = from, k = 0; i < limit; ++i) {
    while (k > 0 && text[i] != piece[k]) k = border[k - 1];
    if (text[i] == piece[k]) ++k;
    if (k == piece.size()) return i + 1 - piece.size();
  }
  return std::nullopt;
}

// Bit-parallel masks of a piece's core over its distinct characters: bit k of a
// character's mask is set when core position k is that character or '?'.
class CoreMasks {
 public:
  explicit CoreMasks(Piece core) : words_((core.size() + 63) / 64), any_(words_, 0) {
    for (const char32_t c : core)
      if (c != kAnyOne) keys_.push_back(c);
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
    for (size_t k = 0; k < core.size(); ++k)
      if (core[k] == kAnyOne) any_[k / 64] |= uint64_t{1} << (k % 64);
    masks_.resize(keys_.size() * words_);
    for (size_t i = 0; i < keys_.size(); ++i) std::copy(any_.begin(), any_.end(), masks_.begin() + i * words_);
    for (size_t k = 0; k < core.size(); ++k) {
      if (core[k] == kAnyOne) continue;
      const size_t i = static_cast<size_t>(std::lower_bound(keys_.begin(), keys_.end(), core[k]) - keys_.begin());
      masks_[i * words_ + k / 64] |= uint64_t{1} << (k % 64);
    }
  }

  size_t words() const { return words_; }

  const uint64_t* mask(char32_t c) const {
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), c);
    if (it == keys_.end() || *it != c) return any_.data();
    return masks_.data() + static_cast<size_t>(it - keys_.begin()) * words_;
  }

 private:
  size_t words_;
  std::vector<char32_t> keys_;  // the core's literal characters, sorted, distinct
  std::vector<uint64_t> any_;   // the mask of a character the core does not hold
  std::vector<uint64_t> masks_;  // words_ per key, in key order
};

// The leftmost place at or after `from` where a core (a piece that begins and ends
// with a literal and holds '?') starts, ending by `limit`: Shift-And, so each text
// character costs one pass over the core's words.
std::optional<size_t> find_core(Piece core, Text text, size_t from, size_t limit) {
  if (limit < from || limit - from < core.size()) return std::nullopt;
  const CoreMasks masks(core);
  const size_t words = masks.words();
  const size_t last_word = (core.size() - 1) / 64;
  const uint64_t last_bit = uint64_t{1} << ((core.size() - 1) % 64);
  std::vector<uint64_t> state(words, 0);
  for (size_t i = from; i < limit; ++i) {
    const uint64_t* mask = masks.mask(text[i]);
    uint64_t carry = 1;
    for (size_t w = 0; w < words; ++w) {
      const uint64_t next = state[w] >> 63;
      state[w] = ((state[w] << 1) | carry) & mask[w];
      carry = next;
    }
    if ((state[last_word] & last_bit) != 0) return i + 1 - core.size();
  }
  return std::nullopt;
}

// The leftmost place at or after `from` where the piece matches and ends by `limit`.
// The '?' before the first literal and after the last only need room; between them
// lies the core, found by Knuth-Morris-Pratt when it holds no '?' and by Shift-And
// otherwise. A core with '?' longer than kMaxWildcardCore is not matched at all.
std::optional<size_t> find_piece(Piece piece, Text text, size_t from, size_t limit) {
  if (limit < from || limit - from < piece.size()) return std::nullopt;
  size_t lead = 0;
  while (lead < piece.size() && piece[lead] == kAnyOne) ++lead;
  if (lead == piece.size()) return from;
  size_t trail = 0;
  while (piece[piece.size() - 1 - trail] == kAnyOne) ++trail;
  const Piece core = piece.substr(lead, piece.size() - lead - trail);
  const bool literal = std::find(core.begin(), core.end(), kAnyOne) == core.end();
  if (!literal && core.size() > kMaxWildcardCore) return std::nullopt;
  const std::optional<size_t> at = literal ? find_literal(core, text, from + lead, limit - trail)
                                           : find_core(core, text, from + lead, limit - trail);
  if (!at) return std::nullopt;
  return *at - lead;
}

bool glob_matches(const std::vector<char32_t>& pattern, const std::vector<char32_t>& folded_text) {
  const Text text(folded_text.data(), folded_text.size());
  std::vector<Piece> pieces;
  size_t start = 0;
  for (size_t i = 0; i <= pattern.size(); ++i) {
    if (i == pattern.size() || pattern[i] == kAnyRun) {
      pieces.emplace_back(pattern.data() + start, i - start);
      start = i + 1;
    }
  }
  const Piece first = pieces.front();
  if (pieces.size() == 1) return first.size() == text.size() && matches_at(first, text, 0);
  const Piece last = pieces.back();
  if (first.size() + last.size() > text.size()) return false;
  if (!matches_at(first, text, 0) || !matches_at(last, text, text.size() - last.size())) return false;
  size_t pos = first.size();
  const size_t limit = text.size() - last.size();
  for (size_t i = 1; i + 1 < pieces.size(); ++i) {
    const std::optional<size_t> at = find_piece(pieces[i], text, pos, limit);
    if (!at) return false;
    pos = *at + pieces[i].size();
  }
  return true;
}

// -1, 0 or 1: numbers in IEEE total order when both texts are finite numbers, else
// the lower-cased texts byte by byte.
int order(std::string_view left, std::string_view right) {
  const std::optional<double> a = detail::parse_decimal_number(left);
  const std::optional<double> b = detail::parse_decimal_number(right);
  if (a && b && std::isfinite(*a) && std::isfinite(*b)) {
    if (*a < *b) return -1;
    if (*a > *b) return 1;
    if (*a == 0) return static_cast<int>(std::signbit(*b)) - static_cast<int>(std::signbit(*a));
    return 0;
  }
  const int c = to_lower_full(left).compare(to_lower_full(right));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

ComparisonOutcome outcome(bool b) { return b ? ComparisonOutcome::True : ComparisonOutcome::False; }

}  // namespace

bool wildcard_pattern_matches(std::string_view pattern, std::string_view text) {
  return glob_matches(fold(pattern, true), fold(text, false));
}

ComparisonOutcome compare_field_operands(std::string_view left, std::string_view op, std::string_view right) {
  if (op == "=" || op == "<>") {
    const bool equal = has_wildcard(right) ? wildcard_pattern_matches(right, left) : order(left, right) == 0;
    return outcome(equal == (op == "="));
  }
  if (op == "<") return outcome(order(left, right) < 0);
  if (op == "<=") return outcome(order(left, right) <= 0);
  if (op == ">") return outcome(order(left, right) > 0);
  if (op == ">=") return outcome(order(left, right) >= 0);
  return ComparisonOutcome::UnsupportedOperator;
}

Result<bool, FieldError> evaluate_field_condition(std::string_view field, std::string_view left, std::string_view op,
                                                  std::string_view right) {
  switch (compare_field_operands(left, op, right)) {
    case ComparisonOutcome::True: return true;
    case ComparisonOutcome::False: return false;
    case ComparisonOutcome::UnsupportedOperator: break;
  }
  return Err(FieldError::of_field(FieldErrorKind::OperatorUnsupported, std::string(field), std::string(op)));
}

}  // namespace tavro::document

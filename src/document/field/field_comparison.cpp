// Tested by tests/cpp/document/field/field_comparison_test.cpp.
//
// The wildcard match cuts the pattern at its stars. The first piece must match at the
// start of the text and the last at its end; each piece between is taken at its
// leftmost place after the previous one, which is the only choice that can matter,
// since whatever a later placement allows an earlier one allows too. Pieces without
// '?' are found by Knuth-Morris-Pratt, so no text character is looked at twice for
// them; a piece with '?' is looked for through its longest literal run. A
// regular-expression engine that backtracks would instead take exponential time on
// patterns such as "*a*a*a*b".
#include "document/field/field_comparison.h"

#include <unicode/uchar.h>

#include <cmath>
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

// The leftmost place at or after `from` where the piece matches and ends by `limit`.
// A piece with '?' is anchored on its longest run without '?': only the places where
// that run occurs are checked whole, and a piece of '?' alone matches at once.
std::optional<size_t> find_piece(Piece piece, Text text, size_t from, size_t limit) {
  if (limit < from || limit - from < piece.size()) return std::nullopt;
  size_t anchor = 0, anchor_size = 0;
  for (size_t i = 0; i < piece.size();) {
    if (piece[i] == kAnyOne) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < piece.size() && piece[j] != kAnyOne) ++j;
    if (j - i > anchor_size) anchor = i, anchor_size = j - i;
    i = j;
  }
  if (anchor_size == piece.size()) return find_literal(piece, text, from, limit);
  if (anchor_size == 0) return from;
  const Piece run = piece.substr(anchor, anchor_size);
  // The run stands `anchor` places into the piece and leaves room for the rest after it.
  const size_t run_limit = limit - (piece.size() - anchor - anchor_size);
  for (size_t search = from + anchor;;) {
    const std::optional<size_t> at = find_literal(run, text, search, run_limit);
    if (!at) return std::nullopt;
    if (matches_at(piece, text, *at - anchor)) return *at - anchor;
    search = *at + 1;
  }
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

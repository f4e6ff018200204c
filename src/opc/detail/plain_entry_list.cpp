// Tested by tests/cpp/opc/plain_entry_list_test.cpp.
//
// The shape is kept narrow so that the general reader provably agrees on it: names of
// ASCII letters only (no prefix, so no namespace but the root's default one), values in
// quotes of printable ASCII without "&", "<" or ">" (nothing to decode or normalise, no
// byte the reader checks), whitespace only between tags, no comment, no processing
// instruction but the declaration at the very start, no content in an entry.
#include "opc/detail/plain_entry_list.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavro::opc::detail {

namespace {

// The declarations producers write, byte for byte; the tokenizer takes any well-formed
// declaration without looking inside, and these are.
constexpr std::string_view kPlainDeclarations[] = {
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)",
    R"(<?xml version="1.0" encoding="UTF-8"?>)",
    R"(<?xml version='1.0' encoding='UTF-8' standalone='yes'?>)",
};

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether the byte ends a plain value or leaves the shape: a quote of either kind, "&",
// "<", ">", or a byte outside printable ASCII.
bool is_value_stop(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  return c < 0x20 || c > 0x7e || c == '"' || c == '\'' || c == '&' || c == '<' || c == '>';
}

// The first byte of [from, end) that is_value_stop, or `end`. Most of a list's bytes are
// in values, so they are passed over sixteen at a time.
const char* next_value_stop(const char* from, const char* end) {
#if defined(__SSE2__)
  while (end - from >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    // As signed bytes, the controls and every byte from 0x80 on are below 0x20.
    __m128i stop = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7f)));
    for (const char c : {'"', '\'', '&', '<', '>'}) stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
    if (const int mask = _mm_movemask_epi8(stop); mask != 0)
      return from + __builtin_ctz(static_cast<unsigned>(mask));
    from += 16;
  }
#endif
  while (from != end && !is_value_stop(*from)) ++from;
  return from;
}

// The steps of the reading, each moving `at` past what it took.
bool skip(const char*& at, const char* end, std::string_view literal) {
  if (static_cast<size_t>(end - at) < literal.size() || std::string_view(at, literal.size()) != literal) return false;
  at += literal.size();
  return true;
}

bool skip(const char*& at, const char* end, char c) {
  if (at == end || *at != c) return false;
  ++at;
  return true;
}

bool skip_space(const char*& at, const char* end) {
  const char* const from = at;
  while (at != end && is_space(*at)) ++at;
  return at != from;
}

std::string_view name(const char*& at, const char* end) {
  const char* const from = at;
  while (at != end && is_letter(*at)) ++at;
  return std::string_view(from, static_cast<size_t>(at - from));
}

std::optional<std::string_view> value(const char*& at, const char* end) {
  if (at == end || (*at != '"' && *at != '\'')) return std::nullopt;
  const char quote = *at;
  const char* const from = at + 1;
  const char* stop = next_value_stop(from, end);
  // The other quote is a byte of the value.
  while (stop != end && *stop != quote && (*stop == '"' || *stop == '\'')) stop = next_value_stop(stop + 1, end);
  if (stop == end || *stop != quote) return std::nullopt;
  at = stop + 1;
  return std::string_view(from, static_cast<size_t>(stop - from));
}

}  // namespace

bool PlainEntryScan::read_root(std::string_view root, std::string_view ns, bool& empty) {
  // Whitespace before the root is passed over only behind a declaration: without one,
  // the root must open the bytes.
  for (const std::string_view declaration : kPlainDeclarations) {
    if (skip(at_, end_, declaration)) {
      skip_space(at_, end_);
      break;
    }
  }
  if (!skip(at_, end_, '<') || name(at_, end_) != root || !skip_space(at_, end_) || name(at_, end_) != "xmlns" ||
      !skip(at_, end_, '='))
    return false;
  if (value(at_, end_) != ns) return false;
  skip_space(at_, end_);
  empty = skip(at_, end_, "/>");
  if (empty) {
    skip_space(at_, end_);
    return at_ == end_;
  }
  return skip(at_, end_, '>');
}

std::optional<bool> PlainEntryScan::next(std::string_view root, std::initializer_list<std::string_view> names,
                                         PlainEntry& entry) {
  skip_space(at_, end_);
  if (!skip(at_, end_, '<')) return std::nullopt;
  if (skip(at_, end_, '/')) {
    if (name(at_, end_) != root) return std::nullopt;
    skip_space(at_, end_);
    if (!skip(at_, end_, '>')) return std::nullopt;
    skip_space(at_, end_);
    if (at_ != end_) return std::nullopt;
    return false;
  }
  entry.name = name(at_, end_);
  if (entry.name.empty()) return std::nullopt;
  entry.values.fill(std::nullopt);
  for (;;) {
    const bool spaced = skip_space(at_, end_);
    if (skip(at_, end_, "/>")) return true;
    if (!spaced) return std::nullopt;
    const std::string_view attribute = name(at_, end_);
    size_t index = 0;
    for (const std::string_view allowed : names) {
      if (allowed == attribute) break;
      ++index;
    }
    // An unknown name, or one repeated (which the general reader refuses).
    if (index == names.size() || index >= kMaxPlainAttributes || entry.values[index]) return std::nullopt;
    if (!skip(at_, end_, '=')) return std::nullopt;
    entry.values[index] = value(at_, end_);
    if (!entry.values[index]) return std::nullopt;
  }
}

}  // namespace tavro::opc::detail

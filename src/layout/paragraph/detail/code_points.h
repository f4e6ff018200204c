// The first code point of a UTF-8 text that a predicate accepts, and a walk over all
// of them; bytes that are not UTF-8 are passed over one at a time. Linear in the text.
#ifndef TAVRO_LAYOUT_PARAGRAPH_DETAIL_CODE_POINTS_H_
#define TAVRO_LAYOUT_PARAGRAPH_DETAIL_CODE_POINTS_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/utf8.h"

namespace tavro::layout::detail {

template <class Pred>
std::optional<char32_t> find_code_point(std::string_view text, Pred pred) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::optional<char32_t> c = decode_utf8(text, pos);
    if (!c) {
      ++pos;
      continue;
    }
    if (pred(*c)) return c;
  }
  return std::nullopt;
}

// Calls visit(code point, its bytes) for every code point of the text in order; a
// byte that does not start valid UTF-8 is visited alone, as std::nullopt.
template <class Visit>
void for_each_code_point(std::string_view text, Visit visit) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t begin = pos;
    const std::optional<char32_t> c = decode_utf8(text, pos);
    if (!c) pos = begin + 1;
    visit(c, text.substr(begin, pos - begin));
  }
}

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_PARAGRAPH_DETAIL_CODE_POINTS_H_

// The first code point of a UTF-8 text that a predicate accepts; bytes that are not
// UTF-8 are passed over one at a time. Linear in the text.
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

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_PARAGRAPH_DETAIL_CODE_POINTS_H_

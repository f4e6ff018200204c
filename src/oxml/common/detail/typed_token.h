// The two rules by which the readers keep a value of a token type (ST_Jc, ST_SectionType,
// ...): the typed value for layout and the text as written for saving. Internal to
// src/oxml; tested through the readers that use them.
//
// Not every token is read so: where the typed value is not optional (a tab stop's
// alignment, a border edge's style) the reader keeps the value it has beside the
// token, and a cell's vertical alignment maps every text to a value; those rules stay
// at their readers.
#ifndef TAVRO_OXML_COMMON_DETAIL_TYPED_TOKEN_H_
#define TAVRO_OXML_COMMON_DETAIL_TYPED_TOKEN_H_

#include <optional>
#include <string>
#include <utility>

namespace tavro::oxml::detail {

// A value that parses sets `typed` and clears `token`; one that does not clears
// `typed` and keeps its text in `token`. `parse` returns an optional or a Result.
template <typename T, typename Parse>
void set_typed_or_token(std::string value, Parse&& parse, std::optional<T>& typed,
                        std::optional<std::string>& token) {
  if (auto v = parse(value)) {
    typed = *v;
    token.reset();
  } else {
    typed.reset();
    token = std::move(value);
  }
}

// As set_typed_or_token, except that a value that parses keeps its text in `token` too
// when `canonical(typed)` spells it otherwise (an alias such as "justify" for Both), so
// that a save writes back the spelling read.
template <typename T, typename Parse, typename Canonical>
void set_typed_keeping_spelling(std::string value, Parse&& parse, Canonical&& canonical, std::optional<T>& typed,
                                std::optional<std::string>& token) {
  auto v = parse(value);
  if (!v) {
    typed.reset();
    token = std::move(value);
    return;
  }
  typed = *v;
  if (value == canonical(*v)) {
    token.reset();
  } else {
    token = std::move(value);
  }
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_TYPED_TOKEN_H_

// Tested by tests/cpp/xml/forbidden_character_test.cpp.
#include "xml/forbidden_character.h"

#include <cstdio>
#include <optional>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "xml/detail/forbidden_scan.h"

namespace tavro::xml {

std::string forbidden_character_text(char32_t c) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
  return std::string("text holds ") + hex + ", a character XML 1.0 does not allow";
}

Result<void, OxmlError> refuse_forbidden_character(const Writer& writer) {
  const std::optional<char32_t> c = writer.forbidden_character();
  if (!c) return Ok{};
  return Err(OxmlError::invalid_value(forbidden_character_text(*c)));
}

std::optional<char32_t> find_forbidden_character(std::string_view text) {
  // The writer's own rule (detail/forbidden_scan.h), without writing the text. Every
  // forbidden character begins with a byte below 0x20 or with 0xEF: sixteen bytes that
  // hold neither are passed over at once (every attribute value and run of text of a
  // part comes through here), the others are looked at byte by byte.
  const size_t n = text.size();
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i lead = _mm_set1_epi8(static_cast<char>(0xEF));
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i at_least_space = _mm_cmpeq_epi8(_mm_max_epu8(v, space), v);
    if (_mm_movemask_epi8(at_least_space) == 0xFFFF && _mm_movemask_epi8(_mm_cmpeq_epi8(v, lead)) == 0) {
      i += 16;
      continue;
    }
    for (const size_t end = i + 16; i < end; ++i)
      if (const size_t len = detail::forbidden_at(text, i)) return detail::forbidden_code_point_at(text, i, len);
  }
#endif
  for (; i < n; ++i)
    if (const size_t len = detail::forbidden_at(text, i)) return detail::forbidden_code_point_at(text, i, len);
  return std::nullopt;
}

}  // namespace tavro::xml

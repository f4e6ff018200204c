// Tested by tests/cpp/xml/forbidden_character_test.cpp.
#include "xml/forbidden_character.h"

#include <cstdio>
#include <optional>
#include <string>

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
  // The writer's own rule (detail/forbidden_scan.h), without writing the text.
  for (size_t i = 0; i < text.size(); ++i)
    if (const size_t len = detail::forbidden_at(text, i)) return detail::forbidden_code_point_at(text, i, len);
  return std::nullopt;
}

}  // namespace tavro::xml

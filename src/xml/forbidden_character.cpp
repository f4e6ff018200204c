// Tested by tests/cpp/xml/forbidden_character_test.cpp.
#include "xml/forbidden_character.h"

#include <cstdio>
#include <optional>
#include <string>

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
  // Writing the text is the writer's rule itself; a second copy of it could drift.
  std::string scratch;
  Writer writer(scratch);
  writer.text(text);
  return writer.forbidden_character();
}

}  // namespace tavro::xml

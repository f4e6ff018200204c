// Tested by tests/cpp/xml/forbidden_character_test.cpp.
#include "xml/forbidden_character.h"

#include <cstdio>
#include <optional>
#include <string>

namespace tavro::xml {

Result<void, OxmlError> refuse_forbidden_character(const Writer& writer) {
  const std::optional<char32_t> c = writer.forbidden_character();
  if (!c) return Ok{};
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(*c));
  return Err(OxmlError::invalid_value(std::string("text holds ") + hex + ", a character XML 1.0 does not allow"));
}

}  // namespace tavro::xml

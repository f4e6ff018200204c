// Refusing output that lost a character XML 1.0 cannot carry: the writer leaves such a
// character out (xml/writer.h), and every part writer turns that into one error, so
// that no part is written without it. Tested by
// tests/cpp/xml/forbidden_character_test.cpp.
//
//   xml::Writer w(out);
//   ...
//   TAVRO_TRY(xml::refuse_forbidden_character(w));
#ifndef TAVRO_XML_FORBIDDEN_CHARACTER_H_
#define TAVRO_XML_FORBIDDEN_CHARACTER_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::xml {

// InvalidValue "text holds U+XXXX, a character XML 1.0 does not allow" for the first
// character `writer` left out; Ok when it left none out.
[[nodiscard]] Result<void, OxmlError> refuse_forbidden_character(const Writer& writer);

// The first character of UTF-8 `text` that the writer would leave out, by the writer's
// own rule, so that input can be refused before anything is stored; linear in the text.
[[nodiscard]] std::optional<char32_t> find_forbidden_character(std::string_view text);

// "text holds U+XXXX, a character XML 1.0 does not allow": the one wording of the refusal.
std::string forbidden_character_text(char32_t c);

}  // namespace tavro::xml

#endif  // TAVRO_XML_FORBIDDEN_CHARACTER_H_

// The two decoders of escaped XML text: plain unescaping and attribute-value
// normalisation. Tested by tests/cpp/xml/unescape_test.cpp.
//
// Both resolve the five predefined entities (amp, lt, gt, apos, quot) and decimal
// (&#10;) and hexadecimal (&#xA;) character references; any other entity is an error,
// since this system never reads a DTD. A character reference must name a Unicode
// scalar value other than NUL (U+0001 is accepted here; the well-formedness gate
// rejects it separately).
//
// The forms taking a scratch string return a view of the input itself when nothing
// needs decoding, else a view of `scratch`; that view stays valid until `scratch`
// changes, and in the first case while the input lives. Cost: linear in the input.
//
//   std::string scratch;
//   TAVRO_ASSIGN_OR_RETURN(std::string_view v, unescape(attr.value, scratch));
#ifndef TAVRO_XML_UNESCAPE_H_
#define TAVRO_XML_UNESCAPE_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "xml/error.h"

namespace tavro::xml {

// Resolves references; every other byte is kept ("a&#10;b" gives "a\nb").
// Errors (offset: of the '&' within `raw`): EscapeUnknownEntity, EscapeInvalidCharRef,
// EscapeUnterminated.
[[nodiscard]] Result<std::string_view, Error> unescape(std::string_view raw, std::string& scratch);
[[nodiscard]] Result<std::string, Error> unescape(std::string_view raw);

// Attribute-value normalisation: references resolved as by unescape, and each literal
// tab, line feed and carriage return becomes one space, a CR LF pair counting as one
// ("a\r\nb" gives "a b", while "a&#10;b" gives "a\nb"). Errors as unescape.
[[nodiscard]] Result<std::string_view, Error> normalize_attribute_value(std::string_view raw,
                                                                        std::string& scratch);
[[nodiscard]] Result<std::string, Error> normalize_attribute_value(std::string_view raw);

// The character a reference name stands for ("amp" -> "&", "#x41" -> "A"), appended
// to `out` as UTF-8; nothing appended and false when it names no character.
bool append_reference(std::string_view name, std::string& out);
// Whether `name` is one of the five predefined entities.
bool is_predefined_entity(std::string_view name);
// The code point of a character reference name ("#10", "#x1F600"); nothing when the
// number is malformed, zero, a surrogate or above U+10FFFF.
std::optional<char32_t> parse_char_ref(std::string_view name);

}  // namespace tavro::xml

#endif  // TAVRO_XML_UNESCAPE_H_

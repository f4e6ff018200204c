// The fonts a document carries, as plain font files for the layout's font database:
// gather_embedded_fonts and the de-obfuscation it uses. An obfuscated font has its first
// 32 bytes XORed with a key that the document gives, in its font table or in the font
// part's file name; no key is stored here. Tested by
// tests/cpp/layout/input/embedded_fonts_test.cpp.
//
//   for (EmbeddedFont& f : gather_embedded_fonts(document)) ... f.name, f.data ...
//
// Nothing fails: a font that cannot be found, keyed or de-obfuscated is left out, and a
// font whose bytes do not parse is the font layer's to skip. Each candidate of the
// de-obfuscation is one copy of the font bytes; the result is another.
#ifndef TAVRO_LAYOUT_INPUT_EMBEDDED_FONTS_H_
#define TAVRO_LAYOUT_INPUT_EMBEDDED_FONTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/word_document.h"
#include "layout/input/layout_input.h"

namespace tavro::layout {

// The font table's embedded faces when the document has a font table part, else the
// font parts found under "/word/font..." in the package.
std::vector<EmbeddedFont> gather_embedded_fonts(const document::WordDocument& document);

// The font hidden in `data` with `key` ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// upper-case hexadecimal digits only). Both key orders in use are tried; the one whose
// result has a plausible header and a consistent table directory wins, A before B,
// then a merely plausible one. Nothing for short data, a malformed key or no
// plausible result.
std::optional<std::string> deobfuscate_embedded_font(std::string_view data, std::string_view key);

// Whether `data` starts like a font file: a collection header, or an sfnt header with
// 1 to 512 tables whose first tags are printable.
bool is_plausible_font_data(std::string_view data);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_INPUT_EMBEDDED_FONTS_H_

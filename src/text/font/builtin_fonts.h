// The 24 fonts that travel inside the module, and the database that holds only them.
// Tested by tests/cpp/text/font/builtin_fonts_test.cpp.
//
// Their files are embedded at build time (fonts/ at the repository root, with their
// licences and MANIFEST); nothing here reads a file.
#ifndef TAVRO_TEXT_FONT_BUILTIN_FONTS_H_
#define TAVRO_TEXT_FONT_BUILTIN_FONTS_H_

#include <array>
#include <string_view>

#include "text/font/font_database.h"

namespace tavro::text {

struct BuiltinFont {
  std::string_view family;  // a label only: the database uses the names the file declares
  FontStyle style;
  bool bold;
  std::string_view file;    // the file's name under fonts/
};

inline constexpr size_t kBuiltinFontCount = 24;

// The built-in faces in the order they are added, so that they come first in every database.
extern const std::array<BuiltinFont, kBuiltinFontCount> kBuiltinFonts;

// The complete font file of row `index` of kBuiltinFonts, in the module's constant data.
std::string_view builtin_font_bytes(size_t index);

// A new database of the built-in faces, in table order, each file's bytes copied into
// a buffer the database shares with its copies. About 9.4 MB copied per call.
FontDatabase load_builtin_fonts();

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_BUILTIN_FONTS_H_

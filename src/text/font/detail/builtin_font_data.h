// The embedded bytes of the built-in font files, in the order of kBuiltinFonts
// (text/font/builtin_fonts.h). Defined by a source the build generates from
// builtin_font_data.cpp.in: an assembler .incbin of each file under fonts/, so the
// files enter the object as they are, with no C++ array to compile.
#ifndef TAVRO_TEXT_FONT_DETAIL_BUILTIN_FONT_DATA_H_
#define TAVRO_TEXT_FONT_DETAIL_BUILTIN_FONT_DATA_H_

#include <cstddef>
#include <string_view>

namespace tavro::text::detail {

// `index` below kBuiltinFontCount.
std::string_view embedded_builtin_font(size_t index);

}  // namespace tavro::text::detail

#endif  // TAVRO_TEXT_FONT_DETAIL_BUILTIN_FONT_DATA_H_

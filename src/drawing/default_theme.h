// The built-in default theme: the theme part a blank document stores, and the theme
// the layout falls back to when a document offers no usable one.
// Tested by tests/cpp/drawing/default_theme_test.cpp.
//
// The bytes are fixed and shared by all threads; every use reads its own Theme from
// them (nothing is cached).
//
//   put_part(pkg, "/word/theme/theme1.xml", std::string(kBuiltInThemeXml));
//   TAVRO_ASSIGN_OR_RETURN(Theme theme, read_built_in_theme());
#ifndef TAVRO_DRAWING_DEFAULT_THEME_H_
#define TAVRO_DRAWING_DEFAULT_THEME_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "drawing/drawing_error.h"
#include "drawing/theme.h"

namespace tavro::drawing {

// The complete theme part: one line of UTF-8, "Office Theme" with three schemes named
// "Office", 8,721 bytes.
extern const std::string_view kBuiltInThemeXml;

// The part name and content type under which a blank document stores it.
inline constexpr std::string_view kBuiltInThemePartName = "/word/theme/theme1.xml";
inline constexpr std::string_view kThemeContentType = "application/vnd.openxmlformats-officedocument.theme+xml";

// read_theme_part over kBuiltInThemeXml. The text is fixed, so this cannot fail; a
// caller that meets an error anyway treats it as an internal failure with
// built_in_theme_invalid_text.
[[nodiscard]] Result<Theme, ThemeError> read_built_in_theme();

// "built-in Office theme is invalid: {}" with the error's text.
std::string built_in_theme_invalid_text(const ThemeError& error);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_DEFAULT_THEME_H_

// Writing a Theme back as the XML text of a theme part.
// Tested by tests/cpp/drawing/theme_writer_test.cpp and theme_corpus_test.cpp.
//
// The inverse of read_theme_part: modelled elements and attributes in schema order
// under the prefix `a`, the extra attributes of each element after its modelled ones,
// and every retained child byte for byte in the slot it was read from. Besides
// a:themeElements nothing is written of the writer's own: object defaults, extra
// colour scheme lists and extension lists exist only as retained children. No
// indentation or line breaks are added.
//
// One growable buffer; linear in the size of the model.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string part, write_theme_part(theme));
#ifndef TAVRO_DRAWING_THEME_WRITER_H_
#define TAVRO_DRAWING_THEME_WRITER_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "drawing/drawing_error.h"
#include "drawing/theme.h"
#include "xml/writer.h"

namespace tavro::drawing {

// The theme part's bytes: the XML declaration (version 1.0, UTF-8, standalone), then
// a:theme with `xmlns:a` (the theme's DrawingML namespace), `name` when present and
// the extra attributes.
// Errors: Fill, Line, Effect when a style list entry fails its writer's checks (a
// gradient stop, line width, dash stop, miter limit or outer shadow out of range);
// Xml (InvalidValue "text holds U+XXXX, a character XML 1.0 does not allow") when a
// name, typeface or other value holds a character XML 1.0 cannot carry.
[[nodiscard]] Result<std::string, ThemeError> write_theme_part(const Theme& theme);

// `name` ("a:fillStyleLst" or "a:bgFillStyleLst") with its extra attributes, each fill
// after the retained children before it. Errors: Fill.
[[nodiscard]] Result<void, ThemeError> write_fill_style_list(std::string_view name, const FillStyleList& list,
                                                             xml::Writer& writer);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_THEME_WRITER_H_

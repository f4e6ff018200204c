// Theme: the typed model of a theme part (a:theme), which names a document's colours,
// fonts and formatting styles.
// Read by drawing/theme_reader.h, written by drawing/theme_writer.h; the built-in
// theme of blank documents is drawing/default_theme.h.
//
// Whatever the model does not cover is kept at every level: unmodelled attributes in
// `extra_attributes`, unmodelled child elements (a:objectDefaults,
// a:extraClrSchemeLst, a:extLst, ...) in `retained` with their place among the
// modelled children. A Theme is a plain value, cloned with the document that holds it.
#ifndef TAVRO_DRAWING_THEME_H_
#define TAVRO_DRAWING_THEME_H_

#include <optional>
#include <string>
#include <vector>

#include "drawing/colour_scheme.h"
#include "drawing/font_scheme.h"
#include "drawing/format_scheme.h"
#include "drawing/reader_conventions.h"
#include "drawing/retained_child.h"

namespace tavro::drawing {

// a:themeElements.
struct ThemeElements {
  ColourScheme colour_scheme;
  FontScheme font_scheme;
  FormatScheme format_scheme;
  ExtraAttributes extra_attributes;  // every attribute
  // 0 before any scheme, 1 after clrScheme, 2 after fontScheme, 3 after fmtScheme.
  std::vector<RetainedChild> retained;
  friend bool operator==(const ThemeElements&, const ThemeElements&) = default;
};

struct Theme {
  std::optional<std::string> name;  // absent when the attribute is
  ThemeElements elements;
  // The namespace the writer binds to `a`: the source root's `xmlns:a`, so a theme in
  // the strict DrawingML namespace stays in it; kDrawingMlNamespace when the root
  // declares none.
  std::string drawingml_namespace = std::string(kDrawingMlNamespace);
  // Every attribute but `name` and `xmlns:a`; other namespace declarations are kept
  // here and written back, so retained children keep the prefixes they use.
  ExtraAttributes extra_attributes;
  std::vector<RetainedChild> retained;  // 0 before themeElements, 1 after it
  friend bool operator==(const Theme&, const Theme&) = default;
};

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_THEME_H_

// Theme: the typed model of a theme part (a:theme), which names a document's colours,
// fonts and formatting styles.
// Read below, written by drawing/theme_writer.h; the built-in
// theme of blank documents is drawing/default_theme.h.
//
// Whatever the model does not cover is kept at every level: unmodelled attributes in
// `extra_attributes`, unmodelled child elements (a:objectDefaults,
// a:extraClrSchemeLst, a:extLst, ...) in `retained` with their place among the
// modelled children. A Theme is a plain value, cloned with the document that holds it.
//
// Reading a theme part (a:theme) into a Theme.
//
// Elements are matched by local name; prefixes are not looked at, so a theme written
// without prefixes reads like a prefixed one. The modelled children of each container
// must come in schema order (a repeated one is out of order too); every child the
// model does not name is kept as retained XML with its place, every attribute it does
// not name as an extra attribute. Text, comments and processing instructions between
// the elements are dropped.
//
// One forward pass over the bytes with no document tree; unmodelled subtrees are copied
// as they stream past. Linear in the input; memory is the model plus the reader's
// stack of open names (at most xml::kMaxNestingDepth).
//
//   TAVRO_ASSIGN_OR_RETURN(Theme theme, read_theme_part(part_bytes));
#ifndef TAVRO_DRAWING_THEME_H_
#define TAVRO_DRAWING_THEME_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "drawing/colour_scheme.h"
#include "drawing/drawing_error.h"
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

// The Theme of the complete XML text of a theme part; reads up to the end of the root
// element and nothing after it. No partial Theme is returned.
// Errors (texts in drawing/drawing_error.h):
//   MissingChild: no element at all ("theme"); an empty-element root, or a root without
//     a:themeElements ("themeElements"); an empty-element a:themeElements
//     ("themeElements children"), scheme ("fmtScheme children"), slot ("dk1 colour"),
//     font collection ("minorFont children") or style list ("fillStyleLst entries");
//     a slot without colour ("theme colour choice"); a missing scheme, slot, font
//     collection, text font or style list (its local name), reported at the end tag of
//     its container in schema order;
//   UnexpectedElement: a root of another local name (qualified name);
//   Duplicate: a second a:themeElements, a second colour in a slot ("theme colour
//     choice"), a second a:effectLst in an a:effectStyle;
//   OutOfOrder: a modelled child met after a later sibling or repeated (containers
//     "themeElements", "clrScheme", "fontScheme", "font collection", "fmtScheme");
//   MissingAttribute: `name` of a:clrScheme or a:fontScheme (checked at the end tag,
//     before the children), `typeface` of a:latin, a:ea, a:cs, `script` then
//     `typeface` of a:font;
//   Colour: a colour element that fails to read, or an empty-element colour tag that
//     binds `a` to another namespace;
//   Fill, Line, Effect: a style list entry that its typed reader refuses (entries of a
//     theme outside the transitional DrawingML namespace are kept verbatim instead);
//   Xml: malformed XML, a malformed attribute, an attribute name not in UTF-8, or the
//     end of input inside an element (MissingElement "closing DrawingML {local}").
[[nodiscard]] Result<Theme, ThemeError> read_theme_part(std::string_view bytes);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_THEME_H_

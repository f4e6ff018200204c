// The format scheme of a theme (a:fmtScheme): the fill, line, effect and background
// fill style lists. Read by drawing/theme.h, written by drawing/theme_writer.h.
//
// The entries of the lists (fills, a:ln, a:effectLst) are kept as the XML they were
// read from, checked only for their element name, and written back byte for byte; the
// typed fill, line and effect models take their place once those readers exist. The
// lists, their order and count, and everything around the entries are modelled.
#ifndef TAVRO_DRAWING_FORMAT_SCHEME_H_
#define TAVRO_DRAWING_FORMAT_SCHEME_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/fill.h"
#include "drawing/retained_child.h"

namespace tavro::drawing {

// One style entry as read: a start tag captured with its subtree, or an empty-element
// tag serialized.
struct StyleEntryXml {
  std::string raw;
  friend bool operator==(const StyleEntryXml&, const StyleEntryXml&) = default;
};

// a:fillStyleLst or a:bgFillStyleLst.
struct FillStyleList {
  std::vector<StyleEntryXml> fills;     // the fill elements, document order, any number
  ExtraAttributes extra_attributes;     // every attribute
  std::vector<RetainedChild> retained;  // position = number of fills before it
  friend bool operator==(const FillStyleList&, const FillStyleList&) = default;
};

// a:lnStyleLst.
struct LineStyleList {
  std::vector<StyleEntryXml> lines;     // every a:ln, document order, any number
  ExtraAttributes extra_attributes;     // every attribute
  std::vector<RetainedChild> retained;  // position = number of lines before it
  friend bool operator==(const LineStyleList&, const LineStyleList&) = default;
};

// a:effectStyle.
struct EffectStyle {
  std::optional<StyleEntryXml> effect_list;  // a:effectLst; absent when there is none
  ExtraAttributes extra_attributes;          // every attribute
  std::vector<RetainedChild> retained;       // 0 before the effect list, 1 after it
  friend bool operator==(const EffectStyle&, const EffectStyle&) = default;
};

// a:effectStyleLst.
struct EffectStyleList {
  std::vector<EffectStyle> styles;      // every a:effectStyle, document order, any number
  ExtraAttributes extra_attributes;     // every attribute
  std::vector<RetainedChild> retained;  // position = number of styles before it
  friend bool operator==(const EffectStyleList&, const EffectStyleList&) = default;
};

struct FormatScheme {
  std::optional<std::string> name;  // absent when the attribute is
  FillStyleList fill_styles;
  LineStyleList line_styles;
  EffectStyleList effect_styles;
  FillStyleList background_fill_styles;
  ExtraAttributes extra_attributes;  // every attribute but `name`
  // 0 before any list, 1 after fillStyleLst, 2 after lnStyleLst, 3 after
  // effectStyleLst, 4 after bgFillStyleLst.
  std::vector<RetainedChild> retained;
  friend bool operator==(const FormatScheme&, const FormatScheme&) = default;
};

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_FORMAT_SCHEME_H_

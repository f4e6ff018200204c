// The format scheme of a theme (a:fmtScheme): the fill, line, effect and background
// fill style lists. Read by drawing/theme.h, written by drawing/theme_writer.h.
//
// The entries of the lists are typed: fills (drawing/fill.h), lines
// (drawing/line_properties.h) and effect lists (drawing/effect_list.h), each keeping what
// it does not model in its own retained lists.
#ifndef TAVRO_DRAWING_FORMAT_SCHEME_H_
#define TAVRO_DRAWING_FORMAT_SCHEME_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/effect_list.h"
#include "drawing/fill.h"
#include "drawing/line_properties.h"
#include "drawing/retained_child.h"

namespace tavro::drawing {

// a:fillStyleLst or a:bgFillStyleLst.
struct FillStyleList {
  std::vector<Fill> fills;               // the fill elements, document order, any number
  ExtraAttributes extra_attributes;     // every attribute
  std::vector<RetainedChild> retained;  // position = number of fills before it
  friend bool operator==(const FillStyleList&, const FillStyleList&) = default;
};

// a:lnStyleLst.
struct LineStyleList {
  std::vector<LineProperties> lines;     // every a:ln, document order, any number
  ExtraAttributes extra_attributes;     // every attribute
  std::vector<RetainedChild> retained;  // position = number of lines before it
  friend bool operator==(const LineStyleList&, const LineStyleList&) = default;
};

// a:effectStyle.
struct EffectStyle {
  std::optional<EffectList> effect_list;     // a:effectLst; absent when there is none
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

// The font scheme of a theme (a:fontScheme): the major (headings) and minor (body)
// font collections. Read by drawing/theme.h, written by drawing/theme_writer.h.
#ifndef TAVRO_DRAWING_FONT_SCHEME_H_
#define TAVRO_DRAWING_FONT_SCHEME_H_

#include <string>
#include <vector>

#include "drawing/retained_child.h"

namespace tavro::drawing {

// a:latin, a:ea or a:cs.
struct TextFont {
  std::string typeface;                 // required; empty is valid and common for ea and cs
  ExtraAttributes extra_attributes;     // every attribute but `typeface` (panose, charset, ...)
  std::vector<RetainedChild> retained;  // every child, all at 0
  friend bool operator==(const TextFont&, const TextFont&) = default;
};

// a:font: the typeface of one script.
struct ScriptFont {
  std::string script;                   // required, as written (a four-letter code, unchecked)
  std::string typeface;                 // required, may be empty
  ExtraAttributes extra_attributes;     // every attribute but `script` and `typeface`
  std::vector<RetainedChild> retained;  // every child, all at 0
  friend bool operator==(const ScriptFont&, const ScriptFont&) = default;
};

// a:majorFont or a:minorFont.
struct FontCollection {
  TextFont latin;
  TextFont ea;
  TextFont cs;
  std::vector<ScriptFont> script_fonts;  // document order; repeated scripts are all kept
  ExtraAttributes extra_attributes;      // every attribute
  // 0 before latin, 1 after latin, 2 after ea, 3 after cs, 3 + k after the k-th font.
  std::vector<RetainedChild> retained;
  friend bool operator==(const FontCollection&, const FontCollection&) = default;
};

struct FontScheme {
  std::string name;  // required, may be empty
  FontCollection major_font;
  FontCollection minor_font;
  ExtraAttributes extra_attributes;     // every attribute but `name`
  std::vector<RetainedChild> retained;  // 0 before majorFont, 1 after it, 2 after minorFont
  friend bool operator==(const FontScheme&, const FontScheme&) = default;
};

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_FONT_SCHEME_H_

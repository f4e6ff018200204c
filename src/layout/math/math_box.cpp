// Tested by tests/cpp/layout/math/math_box_test.cpp.
#include "layout/math/math_box.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/str_cat.h"
#include "text/font/font_fallback.h"
#include "text/font/shaping_cache.h"

namespace tavro::layout {

namespace {

// How far a stretched glyph may grow.
constexpr double kMaxStretch = 4.0;

// NaN fails the comparison and so becomes 0 as well.
double non_negative(double v) { return v > 0 ? v : 0; }

}  // namespace

void place_math_box(MathBox& parent, MathBox child, double dx, double dy) {
  // Adding to e and f moves the child after its own scaling: text widened by 1.1 and placed at dx
  // = 10 moves by 10, not 11. The parent's width, ascent and descent are left to the caller.
  child.content.transform.e += dx;
  child.content.transform.f += dy;
  parent.content.children.push_back(std::move(child.content));
}

MathBox join_math_boxes(std::vector<MathBox> boxes, double gap) {
  const double g = gap > 0 ? gap : 0;  // also NaN
  MathBox out;
  for (const MathBox& b : boxes) {
    out.ascent = std::max(out.ascent, b.ascent);
    out.descent = std::max(out.descent, b.descent);
  }
  double x = 0;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (i > 0) x += g;
    const double w = boxes[i].width;
    // Lowers each box until its baseline meets the common one: with ascents 8 and 5 the second box
    // moves down by 3.
    const double dy = out.ascent - boxes[i].ascent;
    place_math_box(out, std::move(boxes[i]), x, dy);
    x += w;
  }
  out.width = x;
  return out;
}

void stretch_math_box(MathBox& glyph, double target) {
  const double h = glyph.height();
  // Written as negated comparisons so that NaN also returns here, and the division below has a
  // positive height.
  if (!(h > 0) || !(target > h)) return;
  const double k = std::min(target / h, kMaxStretch);
  // Replaces the whole transform, any offset included, so a glyph must be stretched before it is
  // placed.
  glyph.content.transform = text::Transform{1, 0, 0, k, 0, 0};
  glyph.ascent *= k;
  glyph.descent *= k;
}

Result<MathBox, document::TextLayoutError> lay_out_math_text(std::string_view text, const MathContext& context,
                                                            bool bold, bool italic, double size,
                                                            std::string_view path) {
  const std::string_view family = context.family.empty() ? kDefaultMathFamily : std::string_view(context.family);
  TAVRO_ASSIGN_OR_RETURN(const text::FontId id,
                         text::resolve_font_for_text(context.fonts, family, bold, italic, text));
  TAVRO_ASSIGN_OR_RETURN(text::ShapedGlyphs glyphs, text::shape_text_run(context.fonts, id, text, size));
  const text::LoadedFont* face = context.fonts.find_loaded(id);
  if (face == nullptr) {
    return Err(document::TextLayoutError{document::TextLayoutErrorKind::FontNotFound,
                                         str_cat({"FontId(", std::to_string(id), ") not loaded"})});
  }
  // Converts font units to points: at size 11 with 1000 units per em, an ascender of 750 gives
  // 8.25.
  const double k = size / face->units_per_em;
  const double ascent = non_negative(face->ascender * k);
  // Descenders below the baseline are negative in the face, so the sign is turned: -250 gives 2.75
  // at the same scale.
  const double descent = non_negative(-face->descender * k);
  // Glyph 0 is the font's missing-glyph entry. The search must precede the move of glyph_ids into
  // the run.
  if (std::find(glyphs.glyph_ids.begin(), glyphs.glyph_ids.end(), 0) != glyphs.glyph_ids.end()) {
    context.diagnostics.push_back(str_cat({"OfficeMath text at ", path, " contains an unavailable glyph"}));
  }
  text::PlainText run;
  run.glyph_ids = std::move(glyphs.glyph_ids);
  run.advances = std::move(glyphs.advances);
  run.text = std::string(text);
  run.baseline = ascent;
  run.size = size;
  run.color = context.color;
  run.font = id;
  run.bold = bold ? 1 : 0;
  run.italic = italic ? 1 : 0;
  MathBox box;
  box.content.children.push_back(std::move(run));
  box.content.transform = text::Transform{kMathTextWidening, 0, 0, 1, 0, 0};
  // The box width has to grow with the transform, or the next box would overlap the widened text:
  // a shaped width of 10 becomes 11.
  box.width = non_negative(glyphs.width) * kMathTextWidening;
  box.ascent = ascent;
  box.descent = descent;
  return box;
}

}  // namespace tavro::layout

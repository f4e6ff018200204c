// MathBox, the unit of equation layout: a transformed group of page items with its
// width, ascent and descent; the context every math node is laid out in; the text box
// that all math text goes through; and the joining of boxes on one baseline.
// Tested by tests/cpp/layout/math/math_box_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(MathBox x, lay_out_math_text("x", context, false, true, 11.0, path));
//   MathBox row = join_math_boxes(std::move(boxes), 0.107 * 11.0);
//
// Box coordinates: origin at the top left, y downward, the baseline at y = ascent. All
// lengths are points.
#ifndef TAVRO_LAYOUT_MATH_MATH_BOX_H_
#define TAVRO_LAYOUT_MATH_MATH_BOX_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "text/font/font_context.h"
#include "text/page_item.h"
#include "text/paint.h"

namespace tavro::layout {

// The family math text uses when the document names none.
inline constexpr std::string_view kDefaultMathFamily = "Caladea";
// Every text box is widened by this factor, which its transform carries.
inline constexpr double kMathTextWidening = 1.1;

struct MathBox {
  text::TransformedGroup content;  // no shadows, no clip, opacity 1
  double width = 0;
  double ascent = 0;                // above the baseline
  double descent = 0;               // below the baseline
  double height() const { return ascent + descent; }
};

// What travels unchanged through the walk of one equation. The references must
// outlive the walk; math layout only appends to `diagnostics`.
struct MathContext {
  text::FontContext& fonts;
  std::string family;               // empty: kDefaultMathFamily
  text::Color color;
  std::vector<std::string>& diagnostics;
};

// Moves `child` into `parent` at (dx, dy) of the parent's coordinates: its transform
// gets the translation after it.
void place_math_box(MathBox& parent, MathBox child, double dx, double dy);

// The boxes side by side on one baseline, `gap` apart (a negative or NaN gap is 0);
// consumes them. No boxes give an empty box of zero size.
MathBox join_math_boxes(std::vector<MathBox> boxes, double gap);

// A glyph box stretched vertically to `target` (at most 4 times) when it is shorter;
// the stretch replaces the text box's widening.
void stretch_math_box(MathBox& glyph, double target);

// One piece of math text in the context's family at size `size`, one PlainText item
// under a transform that widens it by kMathTextWidening. A glyph missing from the face
// is drawn as shaped and reported once, with `path`, in the diagnostics.
// Errors: those of font resolution and shaping; FontNotFound "FontId({}) not loaded"
// when the resolved face is not among the loaded ones.
[[nodiscard]] Result<MathBox, document::TextLayoutError> lay_out_math_text(std::string_view text,
                                                                          const MathContext& context, bool bold,
                                                                          bool italic, double size,
                                                                          std::string_view path);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_MATH_MATH_BOX_H_

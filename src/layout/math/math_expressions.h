// lay_out_math_expressions: OfficeMath elements laid out bottom-up into nested
// MathBoxes: runs as text boxes, and the constructs (fractions, scripts, limits,
// accents, sub-superscripts, radicals, matrices, n-ary operators, delimiters) from the
// boxes of their argument lists. Tested by tests/cpp/layout/math/math_expressions_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(MathBox box, lay_out_math_expressions(eq.expressions, context,
//                                                              "paragraph/...", 11.0, 0.107 * 11.0));
//
// Every node has a location path, used only in diagnostics: element i of a list is
// "{list}/expression/{i}", and construct children extend their element's path
// ("/base", "/script", "/numerator", "/row/{r}/cell/{c}", ...). The walk recurses
// once per nesting level of the model; the reader keeps documents within
// kMaxMathLayoutDepth, and a model nested deeper (built in memory) has its deeper
// lists drawn as empty boxes with a diagnostic instead of exhausting the stack.
// Linear in the model's size.
#ifndef TAVRO_LAYOUT_MATH_MATH_EXPRESSIONS_H_
#define TAVRO_LAYOUT_MATH_MATH_EXPRESSIONS_H_

#include <span>
#include <string_view>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/math/math_box.h"
#include "oxml/math/office_math.h"

namespace tavro::layout {

// How many argument lists deep the walk goes before it stops drawing.
inline constexpr std::size_t kMaxMathLayoutDepth = 128;

// The elements at size `size`, joined `gap` apart. Errors: the first TextLayoutError of
// a text box (font resolution, shaping, a face missing from the context); the boxes
// made so far are dropped.
[[nodiscard]] Result<MathBox, document::TextLayoutError> lay_out_math_expressions(
    std::span<const oxml::MathElement> elements, const MathContext& context, std::string_view path, double size,
    double gap);

// A script attached to base box `base`: raised 0.43 size as a superscript, lowered
// 0.18 size as a subscript, 0.06 size after the base.
MathBox attach_math_script(MathBox base, MathBox script, bool superscript, double size);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_MATH_MATH_EXPRESSIONS_H_

// lay_out_paragraph_math: a paragraph's equations emitted into its inline items where
// they stand between its runs; inline math (m:oMath) as one box on the line, display
// math (m:oMathPara) on a line of its own, placed in the available width by the
// document's math settings. Also resolve_nary_limit_locations, which gives n-ary
// operators without a limit location the settings' one.
// Tested by tests/cpp/layout/math/paragraph_math_test.cpp.
//
//   MathCursor cursor;
//   for each inline run item:
//     TAVRO_TRY(lay_out_paragraph_math(p.equations, cursor, {item.run_boundary, mode, limit},
//                                      items, request, diagnostics));
//   TAVRO_TRY(lay_out_paragraph_math(p.equations, cursor, kAfterLastRun, items, request, diagnostics));
//
// Each equation becomes one InlineDrawing item whose baseline is the box's ascent and
// whose one page item is the box's transformed group. Retained XML that cannot be
// drawn is reported in the diagnostics and the model is drawn all the same.
#ifndef TAVRO_LAYOUT_MATH_PARAGRAPH_MATH_H_
#define TAVRO_LAYOUT_MATH_PARAGRAPH_MATH_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "oxml/math/office_math.h"
#include "oxml/settings/math_properties.h"
#include "text/font/font_context.h"
#include "text/paint.h"
#include "text/rich_text_item.h"

namespace tavro::layout {

// Where paragraph layout stands: before the runs of boundary `run_boundary`. Mode 2
// takes every equation at that boundary, mode 1 those whose raw child is below
// `limit`, any other mode none there.
struct MathPosition {
  std::uint64_t run_boundary = 0;
  std::uint8_t mode = 2;
  std::uint64_t limit = 0;
};
inline constexpr MathPosition kAfterLastRun{std::numeric_limits<std::uint64_t>::max(), 2, 0};

// What the current run gives the math laid out before it.
struct MathRequest {
  double font_size = 0;                         // not finite or not positive: 11
  double available_width = 0;                   // points
  text::Color color;
  text::FontContext* fonts = nullptr;           // required
  const oxml::CT_MathPr* settings = nullptr;    // the document's math settings, if any
};

// The equations of `equations` from `cursor` on that stand before `position`, appended
// to `items`; the cursor moves past each one emitted. Errors: the first TextLayoutError
// of math layout; the equation that failed is not emitted and the cursor stays on it.
[[nodiscard]] Result<void, document::TextLayoutError> lay_out_paragraph_math(
    std::span<const oxml::ParagraphEquation> equations, std::size_t& cursor, MathPosition position,
    std::vector<text::RichTextItem>& items, const MathRequest& request, std::vector<std::string>& diagnostics);

// Fills in every unset n-ary limit location below `elements`: intLim for integrals
// (an empty character or one holding U+222B to U+222E), naryLim for the rest. Walks with
// an explicit stack; linear in the model.
void resolve_nary_limit_locations(std::vector<oxml::MathElement>& elements, const oxml::CT_MathPr& settings);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_MATH_PARAGRAPH_MATH_H_

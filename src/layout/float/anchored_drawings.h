// collect_anchored_drawings: the floating (anchored) drawings of a paragraph's runs
// as AnchorRecords in points, their content made ready to draw: a picture's image key,
// a shape's class, fill and text-box paragraphs laid out at the box's width, or a
// chart's items (a chart that cannot be drawn shows its placeholder, never an error).
// Paragraph layout calls it last. Tested by
// tests/cpp/layout/float/anchored_drawings_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(out.anchored, collect_anchored_drawings(p, input, objects,
//                                                                  fonts, registry, diagnostics));
//
// Text boxes lay their paragraphs out with layout_paragraph, which comes back here for
// drawings inside them: that recursion is counted in the registry and stops at
// kMaxTextBoxDepth, deeper boxes keeping their shape without their text (one
// diagnostic each), so a hostile nesting costs a bounded stack. Linear in the runs
// plus the layout of the text boxes.
#ifndef TAVRO_LAYOUT_FLOAT_ANCHORED_DRAWINGS_H_
#define TAVRO_LAYOUT_FLOAT_ANCHORED_DRAWINGS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/input/layout_input.h"
#include "layout/paragraph/anchor_record.h"
#include "layout/paragraph/inline_items.h"
#include "layout/paragraph/layout_paragraph.h"
#include "layout/paragraph/paragraph_layout_registry.h"
#include "oxml/body/paragraph.h"
#include "text/font/font_context.h"

namespace tavro::layout {

// Text boxes inside text boxes laid out with their text, the outermost counting 1.
// Below the reader's own bound, so that a model built by other means is bounded too.
inline constexpr std::uint32_t kMaxTextBoxDepth = 4;

// The class of a preset geometry name, compared exactly.
ShapeKind shape_kind_of(const std::optional<std::string>& preset);

// The diagnostic of a text box too deep to lay out.
std::string text_box_depth_diagnostic();

// In document order: each run's drawings, then its alternate-content drawings. A
// drawing without an anchor, or whose anchor holds no picture, chart or shape, makes
// no record, and neither does a hidden run: `hidden` holds a flag per run as
// collect_paragraph_inline_items lists them (none, or fewer: not hidden). Errors: the
// first of laying out a text-box paragraph (layout_paragraph's).
[[nodiscard]] Result<std::vector<AnchorRecord>, document::TextLayoutError> collect_anchored_drawings(
    const oxml::CT_P& paragraph, const LayoutInput& input, const ObjectLookup& objects, text::FontContext& fonts,
    ParagraphLayoutRegistry& registry, std::vector<std::string>& diagnostics, const std::vector<bool>& hidden = {});

// The same from the paragraph's listing, as collect_paragraph_inline_items gives it
// with the input's revision markup, for a caller that holds it already.
[[nodiscard]] Result<std::vector<AnchorRecord>, document::TextLayoutError> collect_anchored_drawings(
    std::span<const InlineRunItem> listing, const LayoutInput& input, const ObjectLookup& objects,
    text::FontContext& fonts, ParagraphLayoutRegistry& registry, std::vector<std::string>& diagnostics,
    const std::vector<bool>& hidden = {});

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOAT_ANCHORED_DRAWINGS_H_

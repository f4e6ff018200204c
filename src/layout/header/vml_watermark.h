// draw_vml_watermark: a header's VML watermark (text or picture) as one transformed
// group that the page assembly paints first, behind everything else: the watermark's
// box centred in the text area (the margins box, not the page), rotated about its
// centre (a positive angle turns it clockwise), with the watermark's opacity.
// Tested by tests/cpp/layout/header/vml_watermark_test.cpp.
//
// A text watermark is one PlainText sized as if each character were 0.62 em wide and
// the line 0.62 of the box tall (never below 1 pt), centred in the box; a picture
// watermark is the image stretched over the box.
//
//   TAVRO_ASSIGN_OR_RETURN(auto group, draw_vml_watermark(mark, "rId7", geometry, fonts, images, diagnostics));
#ifndef TAVRO_LAYOUT_HEADER_VML_WATERMARK_H_
#define TAVRO_LAYOUT_HEADER_VML_WATERMARK_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/flow/image_table.h"
#include "layout/flow/page_geometry.h"
#include "oxml/header_footer/header_footer_part.h"
#include "text/font/font_context.h"
#include "text/page_item.h"

namespace tavro::layout {

// The six hexadecimal digits of a watermark colour: a CSS colour name of the basic
// sixteen (with cyan, magenta and grey), or six hexadecimal digits after any number of
// "#"; trimmed and compared in lower case. Nothing for anything else.
std::optional<std::string> watermark_colour_hex(std::string_view colour);

// The watermark's group, or nothing with a diagnostic when it cannot be drawn: "VML
// watermark colour {} is unsupported" (the colour as stored) or "VML watermark image
// relationship {} in header {} was not resolved". `header_rel_id` keys the header's
// images in `images`.
// Errors (the header story ends): those of resolving and shaping the text's face, and
// FontNotFound "FontId({}) not loaded".
[[nodiscard]] Result<std::optional<text::TransformedGroup>, document::TextLayoutError> draw_vml_watermark(
    const oxml::VmlWatermark& watermark, std::string_view header_rel_id, const PageGeometry& geometry,
    text::FontContext& fonts, const ImageTable& images, std::vector<std::string>& diagnostics);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_HEADER_VML_WATERMARK_H_

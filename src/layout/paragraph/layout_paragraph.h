// layout_paragraph: one paragraph of a story laid out: its properties resolved through
// the styles, its runs made into line-breaker items, its geometry and line spacing
// derived, and its lines broken. Called by the block flow for body paragraphs and by
// table, header and footer, text-box and watermark layout for theirs.
// Tested by tests/cpp/layout/paragraph/layout_paragraph_test.cpp.
//
//   ParagraphLayoutRegistry registry;            // one per layout run
//   std::vector<std::string> diagnostics;
//   TAVRO_ASSIGN_OR_RETURN(LaidOutParagraph laid,
//       layout_paragraph(p, input, objects, fonts, registry, diagnostics, 468.0, id, nullptr, nullptr));
//
// The steps, in order: properties (styles, numbering level, the paragraph's own);
// spacing and flags; bookmark sources; the number label; hyperlink targets; the runs
// of the inline-item listing (hidden runs make nothing); geometry; the paragraph
// mark's empty item when no run made an item; lines and their heights, a line with
// nothing of height on it (an empty paragraph's, one between two breaks) taking the
// paragraph mark's ascent, descent and line gap.
//
// A numbered paragraph starts with its number label and the label's suffix
// (numbering_label.h). Fields show their stored result, but PAGE, NUMPAGES, PAGEREF
// and REF, which layout shows itself (layout/fields/layout_field.h) with the run's
// bookmark index and page-reference targets from `registry.fields`; where a bookmark
// that a PAGEREF names starts, an invisible anchor marks it for pagination.
//
// The paragraph's structure node and its described pictures' figure nodes are
// stamped from registry.structure when the run has built its structure tree.
//
// An inline chart is drawn in its box; one that cannot be drawn shows its placeholder
// and adds one diagnostic.
//
// Anchored drawings end the steps: they become the paragraph's floating objects
// (layout/float/anchored_drawings.h), a text box's paragraphs laid out here again.
//
// Not built yet, each a step of its own to come: of the multilingual path all but the
// visual order (line_building.h).
//
// Writes nothing to the document. Linear in the paragraph's content plus the shaping.
#ifndef TAVRO_LAYOUT_PARAGRAPH_LAYOUT_PARAGRAPH_H_
#define TAVRO_LAYOUT_PARAGRAPH_LAYOUT_PARAGRAPH_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/input/layout_input.h"
#include "layout/paragraph/laid_out_paragraph.h"
#include "layout/paragraph/paragraph_layout_registry.h"
#include "oxml/body/paragraph.h"
#include "oxml/properties/paragraph_properties.h"
#include "text/font/font_context.h"
#include "text/line/line_breaker.h"

namespace tavro::layout {

// The key of the image table's empty entry (the FNV-1a basis): what a picture whose
// relationship the table lacks carries, so that it draws nothing.
inline constexpr std::uint64_t kEmptyImageKey = 14695981039346656037ULL;

// The images and charts inline drawings find. Pictures are looked up by their key in
// the layout input's image map (story_image_key of `story_rel_id` and the picture's
// relationship id; the relationship id alone in the body).
struct ObjectLookup {
  const std::unordered_map<std::string, std::uint64_t>* image_keys = nullptr;  // the run's image table
  std::uint64_t empty_image_key = kEmptyImageKey;
  std::string_view story_rel_id;  // a header's or footer's relationship id; empty in the body
};

// `source_id` 0: nothing is recorded under the paragraph. `base` lies beneath the
// style chain (a table cell's properties); `direction` receives the paragraph
// direction (1 left to right, 2 right to left) when given. `pieces` Joined gives the
// lines of the simple path with the pieces of each run that meet on a line in one
// item (text/line/line_breaker.h), for callers that join items of one style anyway.
// Errors (the paragraph ends, nothing is returned; the registry keeps what was
// recorded before): those of resolving a face (FontNotFound, FontParse), of its
// metrics (FontNotFound "FontId({}) not loaded"), of shaping and of line breaking.
[[nodiscard]] Result<LaidOutParagraph, document::TextLayoutError> layout_paragraph(
    const oxml::CT_P& paragraph, const LayoutInput& input, const ObjectLookup& objects, text::FontContext& fonts,
    ParagraphLayoutRegistry& registry, std::vector<std::string>& diagnostics, double available_width,
    std::uint32_t source_id, const oxml::CT_PPr* base, std::uint8_t* direction,
    text::LinePieces pieces = text::LinePieces::Apart);

// The bookmark-source step alone: what a paragraph that is not laid out again (its page
// was kept) records in the run's registry, as its layout would.
void register_bookmark_sources(const oxml::CT_P& paragraph, std::uint32_t source_id,
                               ParagraphLayoutRegistry& registry);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_LAYOUT_PARAGRAPH_H_

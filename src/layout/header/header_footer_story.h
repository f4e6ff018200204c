// HeaderFooterStory: one header or footer part laid out for the pages of a section:
// its paragraphs and tables (those of its content controls included) in part order,
// drawn one below the other, and a header's watermark; and
// lay_out_header_footer_story, which makes it.
// Tested by tests/cpp/layout/header/header_footer_pages_test.cpp.
//
// A story is laid out once per (relationship id, kind, text width) in a run and shared
// by every section and page that shows it. Its paragraphs carry the source ids of the
// run's source table under the story's key ([i] for paragraph i of the part); the
// paragraphs in its tables and content controls carry none.
//
//   TAVRO_ASSIGN_OR_RETURN(HeaderFooterStory story,
//       lay_out_header_footer_story(part, {true, "rId7", 468.0, geometry}, context, images));
#ifndef TAVRO_LAYOUT_HEADER_HEADER_FOOTER_STORY_H_
#define TAVRO_LAYOUT_HEADER_HEADER_FOOTER_STORY_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/flow/detail/block_context.h"
#include "layout/flow/flow_item.h"
#include "layout/flow/image_table.h"
#include "layout/flow/page_geometry.h"
#include "oxml/header_footer/header_footer_part.h"
#include "text/page_item.h"

namespace tavro::layout {

// One block of a story: a paragraph or a table (rows in row coordinates).
struct HeaderFooterBlock {
  SharedParagraph paragraph;    // set for a paragraph
  std::optional<FlowTable> table;  // set for a table
  std::uint8_t direction = 0;   // a paragraph's: 1 left to right, 2 right to left, 0 none
};

struct HeaderFooterStory {
  std::vector<HeaderFooterBlock> blocks;            // in part order
  std::optional<text::TransformedGroup> watermark;  // a header's first drawable watermark

  // The height the blocks take: each paragraph's extra height and lines, each table's rows.
  double height() const;
};

// What a story is laid out for.
struct StoryPlacement {
  bool header = true;            // false: a footer (which never draws a watermark)
  std::string_view rel_id;       // the story's main-part relationship id
  double width = 0;              // the section's text width, points
  PageGeometry geometry;         // the section's, for the watermark's box
};

// The story's blocks at `placement.width`, with `context.registry` the story's own copy
// of the run's registry. Errors: those of paragraph layout (font, shaping, line
// breaking) and of the watermark's font (vml_watermark.h); the first ends the story.
[[nodiscard]] Result<HeaderFooterStory, document::TextLayoutError> lay_out_header_footer_story(
    const oxml::CT_HdrFtr& part, const StoryPlacement& placement, detail::BlockContext& context,
    const ImageTable& images);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_HEADER_HEADER_FOOTER_STORY_H_

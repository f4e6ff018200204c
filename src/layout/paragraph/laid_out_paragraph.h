// LaidOutParagraph: one paragraph of a story after paragraph layout: its resolved
// geometry and flags, its lines with their heights set by the line-spacing rule, and
// the items and settings it was broken from, so that the paginator can break it again.
// Made by layout_paragraph (layout/paragraph/layout_paragraph.h). A plain value; the
// block flow shares it between runs behind a reference count.
#ifndef TAVRO_LAYOUT_PARAGRAPH_LAID_OUT_PARAGRAPH_H_
#define TAVRO_LAYOUT_PARAGRAPH_LAID_OUT_PARAGRAPH_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/box.h"
#include "layout/paragraph/anchor_record.h"
#include "layout/paragraph/line_layout_settings.h"
#include "oxml/properties/borders.h"
#include "text/base_direction.h"
#include "text/layout_line.h"
#include "text/paint.h"
#include "text/rich_text_item.h"

namespace tavro::layout {

// The vertical metrics an empty line takes: those of the paragraph mark's face at its
// size, in points.
struct EmptyLineMetrics {
  double ascent = 0;
  double descent = 0;
  double gap = 0;
  friend bool operator==(const EmptyLineMetrics&, const EmptyLineMetrics&) = default;
};

// What the lines were broken from: the settings and every item, the number label's
// first; break_paragraph_lines (layout/paragraph/line_building.h) breaks them again.
struct ParagraphLineInput {
  LineLayoutSettings settings;
  std::vector<text::RichTextItem> items;
  text::BaseDirection direction = text::BaseDirection::LeftToRight;  // LeftToRight or RightToLeft
  std::optional<EmptyLineMetrics> empty_line;  // set when a line of the paragraph was empty
  bool bidi_lines = false;                     // the lines are laid out in visual order
  friend bool operator==(const ParagraphLineInput&, const ParagraphLineInput&) = default;
};

// The heading a paragraph stands for in the document outline.
struct ParagraphOutline {
  std::string title;
  std::uint32_t level = 0;
  friend bool operator==(const ParagraphOutline&, const ParagraphOutline&) = default;
};

// Lengths in points.
struct LaidOutParagraph {
  bool has_shading = false;                 // a shading fill was resolved
  text::Color shading;                      // that fill
  std::vector<text::LayoutLine> lines;      // in order, heights set; final_line is the
                                            // no-justify flag
  std::vector<AnchorRecord> anchored;       // floating objects, in document order
  std::optional<ParagraphOutline> outline;  // left empty here; the block flow sets it
  oxml::CT_PBdr borders;                    // the resolved borders as they are
  double space_before = 0;
  double space_after = 0;
  double left_indent = 0;                   // physical
  double right_indent = 0;
  Box<ParagraphLineInput> line_settings;
  double extra_height = 0;                  // added by the paginator to the lines' sum
  bool numbered = false;                    // a numbering instance id is resolved
  std::uint32_t num_id = 0;
  std::uint8_t ilvl = 0;                    // at most 8
  bool changed = false;                     // carries tracked changes (markup only)
  bool keep_next = false;
  bool keep_lines = false;
  bool page_break_before = false;
  bool widow_control = true;
  std::optional<ParagraphAlignment> alignment;
  std::uint32_t structure_node = 0;         // its structure node, from the run's index
                                            // (layout/structure/structure_index.h)
  std::uint32_t list_item_node = 0;         // the list item a numbered one stands in

  friend bool operator==(const LaidOutParagraph&, const LaidOutParagraph&) = default;
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_LAID_OUT_PARAGRAPH_H_

// layout_table: one table turned into rows of cells with fixed widths and heights,
// each cell with its box, margins, borders, shading and laid-out content (paragraphs
// and nested tables). The paginator places the rows (splitting or repeating them) and
// draws them with draw_table_row (table_row_drawing.h). Header and footer tables
// take the same road: layout_table at the story's width, with `context.story` the
// header's or footer's SourceStory and the objects' `story_rel_id` its relationship
// id, so cell paragraphs find their source ids and images; then draw_table at the
// story's position, which returns the height the table took.
// Tested by tests/cpp/layout/table/table_layout_test.cpp.
//
//   TableContext context{input, objects, fonts, registry, diagnostics, sources};
//   TAVRO_ASSIGN_OR_RETURN(TableLayout laid, layout_table(table, context, 468.0, {3}));
//   // laid.rows[r].height, laid.rows[r].cells[k].box_height, laid.x_offset ...
//
// The steps: effective properties (style chain, then the table's own, so a table's own
// width and justification apply); table width; grid columns, scaled to an explicit
// width or down to the available one; offset by justification or indent; cell
// margins (the table's, each side overridden by a cell's own); per row and cell the
// style's conditional formatting, borders, shading and content; row heights (exact
// rows clipped, others at least their height); vertical merges growing their lowest
// row that is not exact.
//
// Nested tables are laid out by the same call one level deeper; the model holds at
// most oxml::kMaxTableDepth levels, and a deeper table (only a hand-made model can
// hold one) is skipped with a diagnostic, so the depth of the native stack is bounded.
// Linear in the cells and blocks, plus paragraph layout.
#ifndef TAVRO_LAYOUT_TABLE_TABLE_LAYOUT_H_
#define TAVRO_LAYOUT_TABLE_TABLE_LAYOUT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/box.h"
#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/flow/source_table.h"
#include "layout/input/layout_input.h"
#include "layout/paragraph/laid_out_paragraph.h"
#include "layout/paragraph/layout_paragraph.h"
#include "layout/paragraph/paragraph_layout_registry.h"
#include "layout/paragraph/table_index_paths.h"
#include "oxml/table/table.h"
#include "text/font/font_context.h"
#include "text/paint.h"

namespace tavro::layout {

struct TableLayout;

// The source ids of a table's paragraphs: per row, per cell, one entry per block.
struct CellSourceEntry;
using CellSourceTree = std::vector<std::vector<std::vector<CellSourceEntry>>>;
struct CellSourceEntry {
  struct Paragraph {
    SourceId id = 0;
    std::uint32_t structure_node = 0;  // 0 until the structure tree records it
    std::uint8_t direction = 0;        // 1 left to right, 2 right to left
    friend bool operator==(const Paragraph&, const Paragraph&) = default;
  };
  std::variant<Paragraph, Box<CellSourceTree>> value;  // a nested table's tree
  friend bool operator==(const CellSourceEntry&, const CellSourceEntry&) = default;
};

// One block of a cell: a laid-out paragraph or a nested table.
using CellBlock = std::variant<LaidOutParagraph, Box<TableLayout>>;

enum class CellVerticalAlignment : std::uint8_t { Top, Center, Bottom };

// Lengths in points.
struct TableCellLayout {
  bool has_shading = false;
  text::Color shading;                       // when has_shading
  std::vector<CellBlock> blocks;             // empty for a vertical-merge continuation
  std::optional<oxml::CT_TblBorders> borders;  // style, conditional formats, then the cell's own
  double width = 0;                          // the grid columns it covers
  double height = 0;                         // margins + content while measured; the row height at the end
  double box_height = 0;                     // the row height; a merge's first cell: the merged rows'
  double content_height = 0;                 // the blocks' heights
  std::uint32_t grid_column = 0;             // first grid column covered
  std::uint32_t grid_span = 1;
  double margin_left = 0;
  double margin_right = 0;
  double margin_top = 0;                     // with the room of the top border
  double margin_bottom = 0;                  // on the last row, with the room of the bottom border
  bool v_merge_continue = false;
  bool v_merge_restart = false;
  bool clipped = false;                      // content taller than the box, cut to it
  bool first_row = false;
  bool last_row = false;                     // a merge's first cell: the merge reaches the last row
  std::optional<CellVerticalAlignment> v_align;  // the cell's own vAlign
  friend bool operator==(const TableCellLayout&, const TableCellLayout&) = default;
};

struct TableRowLayout {
  std::vector<TableCellLayout> cells;
  double height = 0;
  double x_start = 0;       // the grid columns skipped before the first cell (gridBefore)
  bool is_header = false;   // w:tblHeader
  bool cant_split = false;  // w:cantSplit: the row is never divided between pages
  bool exact = false;       // an exact height: its cells are clipped, it is never divided
  friend bool operator==(const TableRowLayout&, const TableRowLayout&) = default;
};

struct TableLayout {
  std::vector<double> column_widths;         // one per grid column
  std::vector<TableRowLayout> rows;          // in index-path order, rows of row-level controls included
  std::vector<std::size_t> header_rows;      // indices of the rows with w:tblHeader, ascending
  std::optional<oxml::CT_TblBorders> borders;  // the table-level borders
  double width = 0;                          // sum of column_widths
  double x_offset = 0;                       // of the table's left edge from the available width's
  CellSourceTree cell_sources;               // same row and cell order as `rows`
  friend bool operator==(const TableLayout&, const TableLayout&) = default;
};

// What cell paragraphs are laid out with; the same as a body paragraph's.
struct TableContext {
  const LayoutInput& input;
  const ObjectLookup& objects;
  text::FontContext& fonts;
  ParagraphLayoutRegistry& registry;
  std::vector<std::string>& diagnostics;
  const SourceTable& sources;
  SourceStory story = SourceStory::body();  // whose source ids cell paragraphs take
};

// `available_width` in points; `path` is the table's index path in its story (a body
// table's body path), under which cell paragraphs find their source ids.
// Errors (the table ends, nothing is returned): those of paragraph layout.
[[nodiscard]] Result<TableLayout, document::TextLayoutError> layout_table(const oxml::CT_Tbl& table,
                                                                         TableContext& context,
                                                                         double available_width,
                                                                         const IndexPath& path);

// The height of a laid-out cell block: a paragraph's space before, extra height,
// lines and space after; a nested table's rows.
double cell_block_height(const CellBlock& block);

// The number of leading rows that repeat on continuation pages: the run of header
// rows from row 0. Header rows after a body row do not repeat.
std::size_t leading_header_rows(const TableLayout& table);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_TABLE_TABLE_LAYOUT_H_

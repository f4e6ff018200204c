// Tested by tests/cpp/layout/flow/block_flow_test.cpp.
//
// The grid's column widths are used as written, scaled down when they add up to more
// than the text width; without a grid every cell of a row gets an equal share. Cell
// content is walked with an explicit stack, so nested tables cost no native stack.
#include "layout/flow/detail/plain_table.h"

#include <algorithm>
#include <variant>

#include "layout/flow/rich_text_output.h"
#include "layout/paragraph/table_index_paths.h"

namespace tavro::layout::detail {
namespace {

// Word's default cell margins, left and right: 108 twips.
constexpr double kCellMargin = 5.4;

// Lays a table out row by row into positioned items, a height per row, the table's width and its
// horizontal offset. Column widths are settled first; each cell then takes the columns it spans,
// its content is flattened to paragraphs, and these are laid out at the cell's inner width and
// stacked downwards. Item positions are relative to their own row, and widths in twips are divided
// by 20 to give points. The first paragraph that fails ends the whole table with its error.
struct CellBlock {
  const oxml::CT_P* paragraph = nullptr;
  IndexPath path;
};

// The paragraphs of a cell in document order, nested tables and controls opened.
std::vector<CellBlock> cell_paragraphs(const oxml::CT_Tc& cell, const IndexPath& cell_path) {
  struct Pending {
    const oxml::CellItem* cell_item = nullptr;
    const oxml::ControlContent* control_item = nullptr;
    IndexPath path;
  };
  std::vector<CellBlock> out;
  std::vector<Pending> work;
  // Pushed in reverse so that the last-in, first-out stack yields the cell's content in document
  // order.
  for (std::size_t j = cell.content.size(); j-- > 0;) work.push_back({&cell.content[j], nullptr, extended_path(cell_path, j)});
  auto push_table = [&](const oxml::CT_Tbl& table, const IndexPath& path) {
    // Gathered in reading order, row by row and cell by cell, then pushed in reverse below. A
    // nested table's paragraphs so come out before whatever follows that table in the outer cell.
    std::vector<Pending> children;
    for (const IndexedRow& row : collect_table_rows(table, path)) {
      for (const IndexedCell& inner : collect_row_cells(*row.row, row.path)) {
        for (std::size_t j = 0; j < inner.cell->content.size(); ++j) {
          children.push_back({&inner.cell->content[j], nullptr, extended_path(inner.path, j)});
        }
      }
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) work.push_back(std::move(*it));
  };
  auto push_control = [&](const std::vector<oxml::ControlContent>& content, const IndexPath& path) {
    for (std::size_t k = content.size(); k-- > 0;) work.push_back({nullptr, &content[k], extended_path(path, k)});
  };
  while (!work.empty()) {
    Pending next = std::move(work.back());
    work.pop_back();
    if (next.cell_item) {
      // An item holds one alternative, so once the path is moved out here the two tests below fail
      // and don't read it.
      if (const auto* p = std::get_if<oxml::CT_P>(next.cell_item)) out.push_back({p, std::move(next.path)});
      if (const auto* t = std::get_if<oxml::CT_Tbl>(next.cell_item)) push_table(*t, next.path);
      if (const auto* c = std::get_if<Box<oxml::CT_Sdt>>(next.cell_item)) push_control((*c)->content, next.path);
    } else if (next.control_item) {
      if (const auto* p = std::get_if<oxml::CT_P>(next.control_item)) out.push_back({p, std::move(next.path)});
      if (const auto* t = std::get_if<oxml::CT_Tbl>(next.control_item)) push_table(*t, next.path);
      if (const auto* c = std::get_if<Box<oxml::CT_Sdt>>(next.control_item)) push_control((*c)->content, next.path);
    }
  }
  return out;
}

std::vector<double> grid_columns(const oxml::CT_Tbl& table, double width) {
  std::vector<double> columns;
  if (table.grid) {
    // A negative width counts as 0; 1440 twips become 72 points.
    for (const oxml::CT_TblGridCol& col : table.grid->columns) columns.push_back(std::max(col.width, 0) / 20.0);
  }
  double sum = 0;
  for (double c : columns) sum += c;
  // Scaling keeps the columns' proportions: two of 300 in a width of 450 are multiplied by 0.75
  // and become 225 each. A grid narrower than the text is not stretched.
  if (sum > width && sum > 0) {
    for (double& c : columns) c *= width / sum;
  }
  // A grid whose widths add up to 0 is treated like a missing one; the empty result makes the
  // caller share the width equally.
  return sum > 0 ? columns : std::vector<double>{};
}

}  // namespace

Result<FlowTable, document::TextLayoutError> layout_plain_table(const oxml::CT_Tbl& table, const IndexPath& path,
                                                               double width, BlockContext& context,
                                                               const ImageTable& images) {
  FlowTable out;
  const std::vector<double> columns = grid_columns(table, width);
  bool leading_headers = true;
  for (const IndexedRow& row : collect_table_rows(table, path)) {
    const std::vector<IndexedCell> cells = collect_row_cells(*row.row, row.path);
    FlowTableRow laid;
    // Grid columns skipped before the first cell shift both the column index and x. Without usable
    // columns x stays 0.
    std::size_t column = row.row->properties && row.row->properties->grid_before ? *row.row->properties->grid_before : 0;
    double x = 0;
    for (std::size_t c = 0; c < columns.size() && c < column; ++c) x += columns[c];
    double tallest = 0;
    for (const IndexedCell& cell : cells) {
      std::size_t span = cell.cell->properties && cell.cell->properties->grid_span ? *cell.cell->properties->grid_span : 1;
      double cell_width = 0;
      if (!columns.empty()) {
        // Stops at the grid's end, so a cell reaching past the last column gets only the part
        // inside, and one wholly beyond it gets width 0.
        for (std::size_t c = column; c < column + span && c < columns.size(); ++c) cell_width += columns[c];
      } else {
        cell_width = cells.empty() ? width : width / static_cast<double>(cells.size());
      }
      column += span;
      // A cell continuing a vertical merge draws nothing and adds no height, yet still advances
      // column and x, so the cells after it stay in place.
      const bool continued = cell.cell->properties && cell.cell->properties->v_merge == oxml::ST_Merge::Continue;
      double y = 0;
      if (!continued) {
        // The floor of 1 keeps the line width positive in cells narrower than their margins. A
        // cell 72 wide leaves 61.2.
        const double inner = std::max(cell_width - 2 * kCellMargin, 1.0);
        for (const CellBlock& block : cell_paragraphs(*cell.cell, cell.path)) {
          SourceId id = lookup_source_id(context.sources, SourceStory::body(), block.path);
          auto laid_out = layout_paragraph(*block.paragraph, context.input, context.objects, context.fonts,
                                           context.registry, context.diagnostics, inner, id, nullptr, nullptr);
          if (!laid_out) return Err(laid_out.error());
          const LaidOutParagraph& p = *laid_out;
          // The order matters: y must be past the space before, but not yet past the lines, when
          // they are emitted, and the line heights then move it to the next paragraph.
          y += p.space_before;
          emit_rich_text_lines(p.lines, p, images, x + kCellMargin, y, 0, laid.items);
          for (const auto& line : p.lines) y += line.height;
          y += p.extra_height + p.space_after;
        }
      }
      tallest = std::max(tallest, y);
      x += cell_width;
    }
    double height = tallest;
    if (row.row->properties && row.row->properties->height) {
      double set = std::max(row.row->properties->height->value, 0) / 20.0;
      const auto& rule = row.row->properties->height_rule;
      // An exact height holds even when the content is taller; otherwise the set height is a
      // minimum. With 400 twips, which is 20 points, and content 35 tall, the row is 20 if exact
      // and 35 if not.
      height = rule && *rule == "exact" ? set : std::max(tallest, set);
    }
    laid.height = height;
    // The widest row sets the table's width, skipped leading columns included.
    out.width = std::max(out.width, x);
    const bool header = row.row->properties && row.row->properties->header.value_or(false);
    // Only an unbroken run of header rows from the top counts: header, header, plain, header
    // records rows 0 and 1. The index is taken before the row is appended, so it is this row's
    // own.
    leading_headers = leading_headers && header;
    if (leading_headers) out.header_rows.push_back(out.rows.size());
    out.rows.push_back(std::move(laid));
  }
  // Placed by its indent, or centred or set right by its justification.
  if (table.properties) {
    const oxml::CT_TblPr& properties = *table.properties;
    if (properties.jc == oxml::ST_Jc::Center) {
      // A table 300 wide in 450 starts at 75 when centred and at 150 when set right. One wider
      // than the text starts at 0 in both cases.
      out.x_offset = std::max((width - out.width) / 2, 0.0);
    } else if (properties.jc == oxml::ST_Jc::Right || properties.jc == oxml::ST_Jc::End) {
      out.x_offset = std::max(width - out.width, 0.0);
    } else if (properties.indent && properties.indent->width_type == "dxa") {
      // Reached only when neither justification above applies. Unlike those offsets it is not
      // clamped, so a negative indent moves the table left of the text edge.
      out.x_offset = properties.indent->w / 20.0;
    }
  }
  return out;
}

}  // namespace tavro::layout::detail

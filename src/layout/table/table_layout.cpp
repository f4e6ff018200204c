// Tested by tests/cpp/layout/table/table_layout_test.cpp.
//
// Rows are measured first, each as tall as its tallest cell that does not start a
// vertical merge (or its exact height, or at least its set height); merges are then
// resolved in row and cell order, each growing the lowest row of its extent that is
// not exact by what its first cell still needs, and a final pass gives every cell its
// box. The width of a table is its own when it sets one (after its style's), else the
// available width; the grid is scaled to an explicit width and down to the available
// one, but a grid at most 1 pt too wide is kept as it is.
//
// A cell's paragraphs have their space before above their lines and their space after
// below them, as body paragraphs do. A horizontal border takes room in its row, as in
// LibreOffice's layout of the same tables: a cell's top edge lies above its content,
// and on the last row the bottom edge below it (between rows the one edge is counted
// once, in the lower row). Without that room a thick border covers the first line's
// top, and a long bordered table gains half a point a row on the other layouts, a page
// in 1,300 rows. The room is added to the cell's top and bottom margins, so that
// whatever places the content (drawing, dividing a row between pages) leaves it.
#include "layout/table/table_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "layout/flow/detail/compact_lines.h"
#include "layout/paragraph/detail/units.h"
#include "layout/table/border_line.h"
#include "layout/table/table_style.h"
#include "text/output/color.h"

namespace tavro::layout {
namespace {

using detail::kTwipsPerPoint;
using document::TextLayoutError;

// Left and right cell margins when neither the table nor its style sets them: 108 twips.
constexpr double kDefaultSideMargin = 5.4;
// A grid this much wider than the available width is kept as written.
constexpr double kGridSlack = 1.0;
// A grid narrower than this in total is replaced by equal columns.
constexpr double kEmptyGrid = 0.01;
// The most columns a table without a grid gets from its first row's spans: a span is
// a 32-bit claim of the file, and a few of them must not make billions of columns.
constexpr std::size_t kMaxDerivedColumns = 1024;

struct TableWidth {
  double width = 0;
  bool explicit_width = false;
};

// fmin and fmax here and below pass over a NaN operand (an available width made of a
// hostile page size) instead of returning it.
TableWidth table_width(const std::optional<oxml::CT_TblWidth>& width, double available) {
  if (width && width->w >= 1) {
    if (width->width_type == "dxa") return {std::fmin(width->w / kTwipsPerPoint, available), true};
    if (width->width_type == "pct") return {std::fmin(available * width->w / 5000.0, available), true};
  }
  return {available, false};
}

std::uint32_t span_of(const oxml::CT_Tc& cell) {
  return cell.properties && cell.properties->grid_span ? std::max<std::uint32_t>(*cell.properties->grid_span, 1) : 1;
}

std::vector<double> column_widths(const oxml::CT_Tbl& table, const std::vector<IndexedRow>& rows, TableWidth width) {
  std::vector<double> columns;
  if (table.grid && !table.grid->columns.empty()) {
    double sum = 0;
    for (const oxml::CT_TblGridCol& col : table.grid->columns) {
      columns.push_back(col.width / kTwipsPerPoint);
      sum += columns.back();
    }
    if (sum < kEmptyGrid) {
      std::fill(columns.begin(), columns.end(), width.width / static_cast<double>(columns.size()));
    } else if (sum > width.width + kGridSlack || width.explicit_width) {
      for (double& c : columns) c *= width.width / sum;
    }
    return columns;
  }
  std::size_t n = 0;
  if (!rows.empty()) {
    for (const IndexedCell& cell : collect_row_cells(*rows.front().row, rows.front().path)) n += span_of(*cell.cell);
  }
  n = std::clamp<std::size_t>(n, 1, kMaxDerivedColumns);
  return std::vector<double>(n, width.width / static_cast<double>(n));
}

double offset_of(const oxml::CT_TblPr& effective, double available, double total) {
  if (effective.jc == oxml::ST_Jc::Right || effective.jc == oxml::ST_Jc::End) return std::max(available - total, 0.0);
  if (effective.jc == oxml::ST_Jc::Center) return std::max((available - total) * 0.5, 0.0);
  if (effective.indent && effective.indent->width_type == "dxa") return effective.indent->w / kTwipsPerPoint;
  return 0;
}

struct Margins {
  double left = kDefaultSideMargin;
  double right = kDefaultSideMargin;
  double top = 0;
  double bottom = 0;
};

void apply_margins(Margins& margins, const oxml::CT_TblCellMar& set) {
  if (set.top) margins.top = set.top->value / kTwipsPerPoint;
  if (set.bottom) margins.bottom = set.bottom->value / kTwipsPerPoint;
  if (set.left) margins.left = set.left->value / kTwipsPerPoint;
  if (set.right) margins.right = set.right->value / kTwipsPerPoint;
}

// A merge found in the measuring pass: the first cell (row, index), the last row of
// its extent and the height its first cell needs.
struct Merge {
  std::size_t row = 0;
  std::size_t cell = 0;
  std::size_t last = 0;
  double need = 0;
};

class TableBuilder {
 public:
  TableBuilder(TableContext& context, std::size_t depth) : context_(context), depth_(depth) {}

  Result<TableLayout, TextLayoutError> build(const oxml::CT_Tbl& table, double available, const IndexPath& path) {
    const oxml::CT_Styles& styles = context_.input.styles;
    const oxml::CT_TblPr effective = effective_table_properties(table, styles);
    const std::vector<IndexedRow> rows = collect_table_rows(table, path);
    TableLayout out;
    out.column_widths = column_widths(table, rows, table_width(effective.width, available));
    for (double c : out.column_widths) out.width += c;
    out.x_offset = offset_of(effective, available, out.width);
    out.borders = table_borders(effective, styles);
    borders_ = &out.borders;
    Margins margins;
    if (effective.cell_margin) apply_margins(margins, *effective.cell_margin);
    chain_ = cell_style_chain(effective, styles);
    look_ = table_look_flags(effective.look);

    for (std::size_t r = 0; r < rows.size(); ++r) {
      const oxml::CT_Row& row = *rows[r].row;
      TableRowLayout laid;
      const oxml::CT_TrPr* row_properties = row.properties ? &*row.properties : nullptr;
      if (row_properties && row_properties->header.value_or(false)) {
        out.header_rows.push_back(r);
        laid.is_header = true;
      }
      laid.cant_split = row_properties && row_properties->cant_split.value_or(false);
      std::size_t column = row_properties && row_properties->grid_before ? *row_properties->grid_before : 0;
      for (std::size_t c = 0; c < column && c < out.column_widths.size(); ++c) laid.x_start += out.column_widths[c];
      std::vector<std::vector<CellSourceEntry>> row_sources;
      for (const IndexedCell& indexed : collect_row_cells(row, rows[r].path)) {
        CellInput input{*indexed.cell, indexed.path, r, rows.size(), column, row_properties, margins};
        std::vector<CellSourceEntry> sources;
        TAVRO_ASSIGN_OR_RETURN(TableCellLayout cell, lay_out_cell(input, out.column_widths, sources));
        column += cell.grid_span;
        laid.cells.push_back(std::move(cell));
        row_sources.push_back(std::move(sources));
      }
      laid.height = row_height(row_properties, laid);
      out.rows.push_back(std::move(laid));
      out.cell_sources.push_back(std::move(row_sources));
    }
    resolve_merges(out.rows);
    return out;
  }

 private:
  struct CellInput {
    const oxml::CT_Tc& cell;
    const IndexPath& path;
    std::size_t row;
    std::size_t row_count;
    std::size_t column;
    const oxml::CT_TrPr* row_properties;
    Margins margins;
  };

  Result<TableCellLayout, TextLayoutError> lay_out_cell(const CellInput& in, const std::vector<double>& columns,
                                                        std::vector<CellSourceEntry>& sources) {
    const oxml::CT_TcPr* own = in.cell.properties ? &*in.cell.properties : nullptr;
    TableCellLayout cell;
    cell.grid_span = span_of(in.cell);
    cell.grid_column = static_cast<std::uint32_t>(in.column);
    cell.v_merge_continue = own && own->v_merge == oxml::ST_Merge::Continue;
    cell.v_merge_restart = own && own->v_merge == oxml::ST_Merge::Restart;
    const std::string_view row_cnf = in.row_properties && in.row_properties->cnf_style
                                         ? std::string_view(*in.row_properties->cnf_style)
                                         : std::string_view();
    const std::string_view cell_cnf = own && own->cnf_style ? std::string_view(*own->cnf_style) : std::string_view();
    CellRegionInput where{in.row, in.row_count, in.column, columns.size(), row_cnf, cell_cnf};
    CellStyleFormat format = cell_style_format(chain_, look_, where);
    cell.borders = std::move(format.borders);
    if (own && own->borders) merge_table_borders(cell.borders, *own->borders);
    const std::optional<oxml::CT_Shd>& shading = own && own->shading ? own->shading : format.shading;
    if (shading && shading->fill && *shading->fill != "auto") {
      cell.has_shading = true;
      cell.shading = text::color_from_hex(*shading->fill);
    }
    for (std::size_t c = in.column; c < in.column + cell.grid_span && c < columns.size(); ++c) cell.width += columns[c];
    Margins margins = in.margins;
    if (own && own->cell_margin) apply_margins(margins, *own->cell_margin);
    const bool last_row = in.row + 1 == in.row_count;
    if (const oxml::CT_BorderEdge* top = cell_edge(cell.borders, *borders_, CellSide::Top, in.row == 0)) {
      margins.top += border_line_extent(*top);
    }
    if (const oxml::CT_BorderEdge* bottom = last_row ? cell_edge(cell.borders, *borders_, CellSide::Bottom, true)
                                                      : nullptr) {
      margins.bottom += border_line_extent(*bottom);
    }
    cell.margin_left = margins.left;
    cell.margin_right = margins.right;
    cell.margin_top = margins.top;
    cell.margin_bottom = margins.bottom;
    if (!cell.v_merge_continue) {
      const double content_width = std::max(cell.width - margins.left - margins.right, 0.0);
      const oxml::CT_PPr* base = format.paragraph_properties ? &*format.paragraph_properties : nullptr;
      TAVRO_TRY(lay_out_content(in.cell, in.path, content_width, base, cell, sources));
    }
    for (const CellBlock& block : cell.blocks) cell.content_height += cell_block_height(block);
    cell.height = margins.top + cell.content_height + margins.bottom;
    cell.first_row = in.row == 0;
    cell.last_row = in.row + 1 == in.row_count;
    if (own && own->v_align) {
      switch (*own->v_align) {
        case oxml::ST_VerticalJc::Top: cell.v_align = CellVerticalAlignment::Top; break;
        case oxml::ST_VerticalJc::Center: cell.v_align = CellVerticalAlignment::Center; break;
        case oxml::ST_VerticalJc::Bottom: cell.v_align = CellVerticalAlignment::Bottom; break;
      }
    }
    return cell;
  }

  // The cell's blocks in order, those of block-level content controls (at any depth)
  // included, walked with an explicit stack.
  Result<void, TextLayoutError> lay_out_content(const oxml::CT_Tc& cell, const IndexPath& cell_path, double width,
                                                const oxml::CT_PPr* base, TableCellLayout& out,
                                                std::vector<CellSourceEntry>& sources) {
    struct Pending {
      const oxml::CT_P* paragraph = nullptr;
      const oxml::CT_Tbl* table = nullptr;
      const oxml::CT_Sdt* control = nullptr;
      IndexPath path;
    };
    std::vector<Pending> work;
    auto push_items = [&work](auto const& items, const IndexPath& path) {
      for (std::size_t j = items.size(); j-- > 0;) {
        IndexPath item_path = path;
        item_path.push_back(j);
        Pending next{nullptr, nullptr, nullptr, std::move(item_path)};
        if (const auto* p = std::get_if<oxml::CT_P>(&items[j])) next.paragraph = p;
        if (const auto* t = std::get_if<oxml::CT_Tbl>(&items[j])) next.table = t;
        if (const auto* c = std::get_if<Box<oxml::CT_Sdt>>(&items[j])) next.control = &**c;
        if (next.paragraph || next.table || next.control) work.push_back(std::move(next));
      }
    };
    push_items(cell.content, cell_path);
    while (!work.empty()) {
      Pending next = std::move(work.back());
      work.pop_back();
      if (next.paragraph) {
        SourceId id = lookup_source_id(context_.sources, context_.story, next.path);
        std::uint8_t direction = 0;
        auto laid = layout_paragraph(*next.paragraph, context_.input, context_.objects, context_.fonts,
                                     context_.registry, context_.diagnostics, width, id, base, &direction,
                                     text::LinePieces::Joined);
        if (!laid) return Err(laid.error());
        // Cell lines are drawn, never broken again: the items they came from would
        // only add to what a long table holds.
        laid->line_settings = Box<ParagraphLineInput>();
        detail::compact_lines(laid->lines);
        out.blocks.emplace_back(std::move(*laid));
        sources.push_back({CellSourceEntry::Paragraph{id, 0, direction}});
      } else if (next.table) {
        if (depth_ >= oxml::kMaxTableDepth) {
          context_.diagnostics.push_back("table nested deeper than " + std::to_string(oxml::kMaxTableDepth + 1) +
                                         " levels not laid out");
          continue;
        }
        TableBuilder inner(context_, depth_ + 1);
        TAVRO_ASSIGN_OR_RETURN(TableLayout nested, inner.build(*next.table, width, next.path));
        sources.push_back({Box<CellSourceTree>(nested.cell_sources)});
        out.blocks.emplace_back(Box<TableLayout>(std::move(nested)));
      } else if (next.control) {
        push_items(next.control->content, next.path);
      }
    }
    return {};
  }

  static double row_height(const oxml::CT_TrPr* properties, TableRowLayout& row) {
    const double set = properties && properties->height ? properties->height->value / kTwipsPerPoint : 0;
    if (properties && properties->height_rule == "exact" && set > 0) {
      row.exact = true;
      for (TableCellLayout& cell : row.cells) cell.clipped = !cell.v_merge_continue;
      return set;
    }
    double height = std::max(set, 0.0);
    for (const TableCellLayout& cell : row.cells) {
      if (!cell.v_merge_restart) height = std::fmax(height, cell.height);
    }
    return height;
  }

  static bool continues(const TableRowLayout& row, const TableCellLayout& first) {
    return std::any_of(row.cells.begin(), row.cells.end(), [&](const TableCellLayout& cell) {
      return cell.v_merge_continue && cell.grid_column == first.grid_column && cell.grid_span == first.grid_span;
    });
  }

  static void resolve_merges(std::vector<TableRowLayout>& rows) {
    std::vector<Merge> merges;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t k = 0; k < rows[r].cells.size(); ++k) {
        const TableCellLayout& first = rows[r].cells[k];
        if (!first.v_merge_restart) continue;
        std::size_t last = r;
        while (last + 1 < rows.size() && continues(rows[last + 1], first)) ++last;
        double have = 0;
        for (std::size_t i = r; i <= last; ++i) have += rows[i].height;
        if (have < first.height) {
          for (std::size_t i = last + 1; i-- > r;) {
            if (!rows[i].exact) {
              rows[i].height += first.height - have;
              break;
            }
          }
        }
        merges.push_back({r, k, last, first.height});
      }
    }
    for (TableRowLayout& row : rows) {
      for (TableCellLayout& cell : row.cells) cell.height = cell.box_height = row.height;
    }
    for (const Merge& merge : merges) {
      TableCellLayout& cell = rows[merge.row].cells[merge.cell];
      double box = 0;
      for (std::size_t i = merge.row; i <= merge.last; ++i) box += rows[i].height;
      cell.box_height = box;
      cell.last_row = merge.last + 1 == rows.size();
      cell.clipped = box < merge.need;
    }
  }

  TableContext& context_;
  std::size_t depth_;
  std::vector<const oxml::CT_Style*> chain_;
  TableLookFlags look_;
  const std::optional<oxml::CT_TblBorders>* borders_ = nullptr;  // the table's, while it is built
};

}  // namespace

Result<TableLayout, TextLayoutError> layout_table(const oxml::CT_Tbl& table, TableContext& context,
                                                  double available_width, const IndexPath& path) {
  return TableBuilder(context, 0).build(table, available_width, path);
}

double cell_block_height(const CellBlock& block) {
  if (const auto* p = std::get_if<LaidOutParagraph>(&block)) {
    double height = p->space_before + p->extra_height + p->space_after;
    for (const text::LayoutLine& line : p->lines) height += line.height;
    return height;
  }
  double height = 0;
  for (const TableRowLayout& row : std::get<Box<TableLayout>>(block)->rows) height += row.height;
  return height;
}

std::size_t leading_header_rows(const TableLayout& table) {
  std::size_t n = 0;
  while (n < table.rows.size() && table.rows[n].is_header) ++n;
  return n;
}

}  // namespace tavro::layout

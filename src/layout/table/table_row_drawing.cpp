// Tested by tests/cpp/layout/table/table_row_drawing_test.cpp.
//
// A cell's content is a column of units: each line of its paragraphs (the first with
// the paragraph's extra height) and each row of its nested tables, separated by the
// paragraphs' spacing. A window of the content draws the units that lie in it whole,
// so a row divided between pages never cuts a line; the next part starts at the next
// unit, dropping the spacing before it, as a paragraph continued on a new page does.
//
// Vertical alignment moves the content of a whole row within the box less both
// margins; content taller than that stays at the top margin. Parts are top-aligned.
#include "layout/table/table_row_drawing.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "layout/float/anchor_position.h"
#include "layout/float/anchored_objects.h"
#include "layout/flow/rich_text_output.h"
#include "layout/table/border_line.h"

namespace tavro::layout {
namespace {

constexpr double kEpsilon = 0.01;

struct Unit {
  double top = 0;
  double bottom = 0;
};

std::vector<Unit> cell_units(const TableCellLayout& cell) {
  std::vector<Unit> units;
  double y = 0;
  for (const CellBlock& block : cell.blocks) {
    if (const auto* p = std::get_if<LaidOutParagraph>(&block)) {
      double top = y + p->space_before;
      for (std::size_t k = 0; k < p->lines.size(); ++k) {
        const double h = p->lines[k].height + (k == 0 ? p->extra_height : 0);
        units.push_back({top, top + h});
        top += h;
      }
    } else {
      double top = y;
      for (const TableRowLayout& row : std::get<Box<TableLayout>>(block)->rows) {
        units.push_back({top, top + row.height});
        top += row.height;
      }
    }
    y += cell_block_height(block);
  }
  return units;
}

bool has_content(const TableCellLayout& cell) { return !cell.v_merge_continue && !cell.blocks.empty(); }

text::Path rect_path(const text::Rect& r) {
  text::Path path;
  path.commands = {text::MoveTo{{r.x, r.y}}, text::LineTo{{r.x + r.width, r.y}},
                   text::LineTo{{r.x + r.width, r.y + r.height}}, text::LineTo{{r.x, r.y + r.height}}, text::Close{}};
  return path;
}

// What a cell paragraph's lines are drawn for: its entry of the table's source tree,
// so that its text carries the paragraph's source and reads in its direction. The
// entry's structure node is used once the tree records one, the paragraph's until then.
RichTextContext cell_paragraph_context(const LaidOutParagraph& paragraph, const std::vector<CellSourceEntry>* entries,
                                       std::size_t block) {
  RichTextContext context;
  if (entries == nullptr || block >= entries->size()) return context;
  const auto* entry = std::get_if<CellSourceEntry::Paragraph>(&(*entries)[block].value);
  if (entry == nullptr || entry->id == 0) return context;
  context.record = RichTextRecord{entry->id, entry->structure_node != 0 ? entry->structure_node : paragraph.structure_node};
  context.direction = entry->direction;
  return context;
}

// A cell paragraph's anchored objects: column- and character-relative ones against
// the cell's content box (from `box_left`, `box_width` wide), paragraph- and line-
// relative ones below the paragraph's top in the cell, the rest against the page as in
// the body. They are drawn, never kept as floats of the page.
void draw_cell_anchored_objects(const LaidOutParagraph& paragraph, double box_left, double box_width,
                                double paragraph_top, RowDrawTarget& target) {
  PageGeometry cell_box = target.geometry;
  cell_box.left = box_left;
  cell_box.right = cell_box.width - (box_left + box_width);
  for (const AnchorRecord& record : paragraph.anchored) {
    const bool box_relative =
        record.relative_h == oxml::ST_RelFromH::Column || record.relative_h == oxml::ST_RelFromH::Character;
    const double paragraph_y = paragraph_top - target.geometry.top;
    const text::Rect h = position_anchored_object(record, box_relative ? cell_box : target.geometry,
                                                  paragraph.left_indent, paragraph_y);
    const text::Rect v = position_anchored_object(record, target.geometry, paragraph.left_indent, paragraph_y);
    const text::Rect rect{h.x, v.y, record.width, record.height};
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y)) continue;
    std::vector<text::PageItem> drawn = draw_anchored_object(record, rect, target.images);
    std::vector<text::PageItem>& into =
        record.behind_text && target.behind_items != nullptr ? *target.behind_items : target.items;
    into.insert(into.end(), std::make_move_iterator(drawn.begin()), std::make_move_iterator(drawn.end()));
  }
}

// Draws the units of the cell's content in [from, to] (offsets from the content's
// top), with offset 0 at y and the content's left at x. `entries` is the cell's part of
// the table's source tree, when the table has one. A paragraph's anchored objects are
// drawn with the part holding its first line.
void draw_cell_content(const TableCellLayout& cell, const std::vector<CellSourceEntry>* entries, double x, double y,
                       double from, double to, RowDrawTarget& target) {
  const double box_width = cell.width - cell.margin_left - cell.margin_right;
  double block_top = 0;
  for (std::size_t b = 0; b < cell.blocks.size(); ++b) {
    const CellBlock& block = cell.blocks[b];
    if (const auto* p = std::get_if<LaidOutParagraph>(&block)) {
      double top = block_top + p->space_before;
      std::size_t first = p->lines.size();
      std::size_t end = 0;
      double first_top = 0;
      double drawn = 0;
      for (std::size_t k = 0; k < p->lines.size(); ++k) {
        const double h = p->lines[k].height + (k == 0 ? p->extra_height : 0);
        if (top >= from - kEpsilon && top + h <= to + kEpsilon) {
          if (first == p->lines.size()) {
            first = k;
            first_top = top;
          }
          end = k + 1;
          drawn += h;
        }
        top += h;
      }
      if (first < end) {
        if (first == 0 && !p->anchored.empty()) draw_cell_anchored_objects(*p, x, box_width, y + block_top, target);
        const auto lines = std::span(p->lines).subspan(first, end - first);
        emit_rich_text_lines(lines, *p, cell_paragraph_context(*p, entries, b), target.images, x, y + first_top,
                             first == 0 ? 0 : -p->extra_height, target.items);
        if (p->changed && std::isnormal(drawn)) {
          draw_change_bar(target.geometry, target.page_index, target.items, y + first_top, drawn);
        }
      }
    } else {
      const TableLayout& nested = *std::get<Box<TableLayout>>(block);
      double top = block_top;
      for (std::size_t r = 0; r < nested.rows.size(); ++r) {
        const double h = nested.rows[r].height;
        if (top >= from - kEpsilon && top + h <= to + kEpsilon) {
          draw_table_row(nested, r, x + nested.x_offset, y + top, target);
        }
        top += h;
      }
    }
    block_top += cell_block_height(block);
  }
}

double alignment_offset(const TableCellLayout& cell) {
  if (!cell.v_align || *cell.v_align == CellVerticalAlignment::Top) return 0;
  const double free = cell.box_height - cell.margin_top - cell.margin_bottom - cell.content_height;
  return std::max(*cell.v_align == CellVerticalAlignment::Center ? free * 0.5 : free, 0.0);
}

bool continues_merge(const TableCellLayout& cell, const TableCellLayout& first) {
  return cell.v_merge_continue && cell.grid_column == first.grid_column && cell.grid_span == first.grid_span;
}

const TableCellLayout* continuing_cell(const TableRowLayout& row, const TableCellLayout& first) {
  for (const TableCellLayout& cell : row.cells) {
    if (continues_merge(cell, first)) return &cell;
  }
  return nullptr;
}

// The first cell of the merge that `cell` (a continuation in row `row`) belongs to.
const TableCellLayout* merge_origin(const TableLayout& table, std::size_t row, const TableCellLayout& cell) {
  for (std::size_t r = row; r-- > 0;) {
    for (const TableCellLayout& other : table.rows[r].cells) {
      if (other.grid_column != cell.grid_column || other.grid_span != cell.grid_span) continue;
      if (other.v_merge_restart) return &other;
      if (!other.v_merge_continue) return nullptr;
    }
  }
  return nullptr;
}

}  // namespace

void draw_cell_borders(const std::optional<oxml::CT_TblBorders>& cell, const std::optional<oxml::CT_TblBorders>& table,
                       bool first_cell, bool last_cell, bool first_row, bool last_row, text::Rect box,
                       std::vector<text::PageItem>& items) {
  const oxml::CT_BorderEdge* top = cell_edge(cell, table, CellSide::Top, first_row);
  const oxml::CT_BorderEdge* bottom = cell_edge(cell, table, CellSide::Bottom, last_row);
  const oxml::CT_BorderEdge* left = cell_edge(cell, table, CellSide::Left, first_cell);
  const oxml::CT_BorderEdge* right = cell_edge(cell, table, CellSide::Right, last_cell);
  const double x0 = box.x;
  const double x1 = box.x + box.width;
  const double y0 = box.y;
  const double y1 = box.y + box.height;
  if (top) draw_border_line(*top, {x0, y0}, {x1, y0}, items);
  if (bottom) draw_border_line(*bottom, {x0, y1}, {x1, y1}, items);
  if (left) draw_border_line(*left, {x0, y0}, {x0, y1}, items);
  if (right) draw_border_line(*right, {x1, y0}, {x1, y1}, items);
}

void draw_table_row(const TableLayout& table, std::size_t row_index, double x, double y, RowDrawTarget& target,
                    const RowDrawOptions& options) {
  const TableRowLayout& row = table.rows[row_index];
  const std::size_t count = row.cells.size();
  const bool whole = options.part == nullptr;
  x += row.x_start;
  for (std::size_t k = 0; k < count; ++k) {
    const TableCellLayout& cell = row.cells[k];
    const bool first_cell = k == 0;
    const bool last_cell = k + 1 == count;
    if (cell.v_merge_continue) {
      // A merge carried over from an earlier page gets its box again here.
      const TableCellLayout* origin = options.page_start ? merge_origin(table, row_index, cell) : nullptr;
      if (origin) {
        double height = 0;
        std::size_t last = row_index;
        for (std::size_t r = row_index; r < table.rows.size(); ++r) {
          if (r > row_index && !continuing_cell(table.rows[r], *origin)) break;
          height += table.rows[r].height;
          last = r;
        }
        if (options.box_bottom) height = std::max(std::min(height, *options.box_bottom - y), row.height);
        const text::Rect box{x, y, cell.width, height};
        if (origin->has_shading) target.items.push_back(text::FilledRect{box, origin->shading});
        draw_cell_borders(origin->borders, table.borders, first_cell, last_cell, false,
                          last + 1 == table.rows.size(), box, target.items);
      }
      x += cell.width;
      continue;
    }
    double box_height = whole ? cell.box_height : options.part->height;
    bool clipped = whole && cell.clipped;
    if (whole && options.box_bottom && box_height > row.height && y + box_height > *options.box_bottom) {
      box_height = std::max(*options.box_bottom - y, row.height);
      clipped = true;
    }
    const text::Rect box{x, y, cell.width, box_height};
    if (cell.has_shading) target.items.push_back(text::FilledRect{box, cell.shading});
    draw_cell_borders(cell.borders, table.borders, first_cell, last_cell, cell.first_row, cell.last_row, box,
                      target.items);
    const double from = whole ? 0 : options.part->start[k];
    const double to = whole ? cell.content_height : options.part->end[k];
    const double content_y = y + cell.margin_top + (whole ? alignment_offset(cell) : 0) - from;
    const std::vector<CellSourceEntry>* entries = row_index < table.cell_sources.size() &&
                                                          k < table.cell_sources[row_index].size()
                                                      ? &table.cell_sources[row_index][k]
                                                      : nullptr;
    if (clipped) {
      std::vector<text::PageItem> content;
      std::vector<text::PageItem> behind;
      RowDrawTarget inner{target.geometry, target.page_index, target.images, content,
                          target.behind_items != nullptr ? &behind : nullptr};
      draw_cell_content(cell, entries, x + cell.margin_left, content_y, from, to, inner);
      auto clip_into = [&box](std::vector<text::PageItem>& drawn, std::vector<text::PageItem>& into) {
        if (drawn.empty()) return;
        text::TransformedGroup group;
        group.children = std::move(drawn);
        group.clip = rect_path(box);
        into.push_back(std::move(group));
      };
      clip_into(content, target.items);
      if (target.behind_items != nullptr) clip_into(behind, *target.behind_items);
    } else {
      draw_cell_content(cell, entries, x + cell.margin_left, content_y, from, to, target);
    }
    x += cell.width;
  }
}

double draw_table(const TableLayout& table, double x, double y, RowDrawTarget& target) {
  double height = 0;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    draw_table_row(table, r, x + table.x_offset, y + height, target);
    height += table.rows[r].height;
  }
  return height;
}

bool row_can_split(const TableRowLayout& row) {
  if (row.cant_split || row.exact) return false;
  bool divisible = false;
  for (const TableCellLayout& cell : row.cells) {
    if (cell.v_merge_continue || cell.v_merge_restart) return false;
    if (!divisible && has_content(cell)) divisible = cell_units(cell).size() > 1;
  }
  return divisible;
}

RowPart split_row_part(const TableRowLayout& row, const std::vector<double>& from, double room, bool force) {
  RowPart part;
  const std::size_t count = row.cells.size();
  part.start.assign(count, 0);
  part.end.assign(count, 0);
  bool completes = true;
  bool from_start = true;
  double tallest_left = 0;  // remaining content with margins, when the part ends the row
  double tallest_drawn = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const TableCellLayout& cell = row.cells[k];
    const double start = k < from.size() ? from[k] : 0;
    from_start = from_start && start <= kEpsilon;
    part.start[k] = start;
    part.end[k] = start;
    if (!has_content(cell)) continue;
    const double margins = cell.margin_top + cell.margin_bottom;
    const double content_room = room - margins;
    double end = cell.content_height;
    double drawn = 0;
    bool first_taken = false;
    for (const Unit& unit : cell_units(cell)) {
      if (unit.top < start - kEpsilon) continue;
      const bool fits = unit.bottom - start <= content_room + kEpsilon;
      if (fits || (force && !first_taken)) {
        first_taken = true;
        drawn = unit.bottom - start;
        continue;
      }
      // Nothing of the cell fits: it draws nothing here, and a part that takes no
      // line does not count as one that advances.
      end = first_taken ? unit.top : start;
      break;
    }
    part.end[k] = end;
    tallest_drawn = std::max(tallest_drawn, drawn + margins);
    tallest_left = std::max(tallest_left, cell.content_height - start + margins);
    if (end < cell.content_height - kEpsilon) completes = false;
  }
  if (completes) {
    part.height = from_start ? row.height : tallest_left;
  } else {
    part.height = std::max(room, tallest_drawn);
  }
  return part;
}

bool row_part_completes(const TableRowLayout& row, const RowPart& part) {
  for (std::size_t k = 0; k < row.cells.size(); ++k) {
    const TableCellLayout& cell = row.cells[k];
    if (has_content(cell) && k < part.end.size() && part.end[k] < cell.content_height - kEpsilon) return false;
  }
  return true;
}

bool row_part_advances(const RowPart& part) {
  for (std::size_t k = 0; k < part.start.size(); ++k) {
    if (part.end[k] > part.start[k] + kEpsilon) return true;
  }
  return false;
}

double row_part_minimum(const TableRowLayout& row, const std::vector<double>& from) {
  if (!row_can_split(row)) return row.height;
  double minimum = 0;
  for (std::size_t k = 0; k < row.cells.size(); ++k) {
    const TableCellLayout& cell = row.cells[k];
    if (!has_content(cell)) continue;
    const double start = k < from.size() ? from[k] : 0;
    for (const Unit& unit : cell_units(cell)) {
      if (unit.top < start - kEpsilon) continue;
      minimum = std::max(minimum, unit.bottom - start + cell.margin_top + cell.margin_bottom);
      break;
    }
  }
  return minimum;
}

}  // namespace tavro::layout

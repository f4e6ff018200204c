// Tested by tests/cpp/oxml/table/table_writer_test.cpp.
#include "oxml/table/table_writer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/overloaded.h"
#include "oxml/body/paragraph_writer.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/content_control/content_control.h"
#include "oxml/content_control/content_control_writer.h"
#include "oxml/table/table_properties_writer.h"

namespace tavro::oxml {
namespace {

// write_table_items_before_row: the fragments recorded at `position`, each preceded by
// the controls recorded after as many fragments; controls past the last fragment follow.
Result<void, xml::OxmlError> write_items_at(xml::Writer& w, const CompactVector<TableFragment>& extra,
                                            const CompactVector<TableContentControl>& controls, size_t position) {
  const auto controls_at = [&](size_t ordinal, bool and_later) -> Result<void, xml::OxmlError> {
    for (const TableContentControl& c : controls)
      if (c.index == position && (c.ordinal == ordinal || (and_later && c.ordinal > ordinal)))
        TAVRO_TRY(write_content_control(w, *c.control));
    return Ok{};
  };
  size_t ordinal = 0;
  for (const TableFragment& f : extra) {
    if (f.position != position) continue;
    TAVRO_TRY(controls_at(ordinal++, false));
    w.append_raw(f.xml);
  }
  return controls_at(ordinal, true);
}

// Items whose position is beyond the count (only a model built in memory) follow the
// ones at the count, so that none is lost.
Result<void, xml::OxmlError> write_items_from(xml::Writer& w, const CompactVector<TableFragment>& extra,
                                              const CompactVector<TableContentControl>& controls, size_t count) {
  TAVRO_TRY(write_items_at(w, extra, controls, count));
  for (const TableFragment& f : extra)
    if (f.position > count) w.append_raw(f.xml);
  for (const TableContentControl& c : controls)
    if (c.index > count) TAVRO_TRY(write_content_control(w, *c.control));
  return Ok{};
}

void open_table(xml::Writer& w, const CT_Tbl& t) {
  w.begin_tag("w:tbl");
  write_start_tag_attributes(w, t.extra_attributes);
  w.finish_start();
  if (t.properties) write_table_properties(w, *t.properties);
  if (!t.grid) return;
  w.start("w:tblGrid");
  for (size_t i = 0; i < t.grid->columns.size(); ++i) {
    const CT_TblGridCol& col = t.grid->columns[i];
    w.begin_tag("w:gridCol");
    if (!col.width_absent || col.width != 0)
      w.attribute("w:w", twips_measure_text(t.grid->written_widths, static_cast<uint32_t>(i), col.width));
    w.finish_empty();
  }
  for (const std::string& f : t.grid->extra_xml) w.append_raw(f);
  if (t.grid->grid_change_xml) w.append_raw(*t.grid->grid_change_xml);
  w.end("w:tblGrid");
}

void open_row(xml::Writer& w, const CT_Row& r) {
  w.begin_tag("w:tr");
  write_start_tag_attributes(w, r.extra_attributes);
  w.finish_start();
  if (r.table_property_exception) w.append_raw(*r.table_property_exception);
  if (r.properties) write_row_properties(w, *r.properties);
}

void open_cell(xml::Writer& w, const CT_Tc& c) {
  w.begin_tag("w:tc");
  write_start_tag_attributes(w, c.extra_attributes);
  w.finish_start();
  if (c.properties) {
    // Properties read from the part but holding nothing come back as an empty w:tcPr.
    const size_t before = w.size();
    write_table_cell_properties(w, *c.properties);
    if (w.size() == before) w.empty("w:tcPr");
  }
}

// Where the writing of one open table stands.
struct WriterFrame {
  const CT_Tbl* table = nullptr;
  size_t row = 0;         // the row being written, or the next one
  size_t cell = 0;        // the cell of `row` being written, or the next one
  size_t item = 0;        // the next block of the open cell
  bool row_open = false;  // w:tr of `row` is started
  bool cell_open = false; // w:tc of `cell` is started
  bool bare_table = false;  // a lone row or cell: no w:tbl around it
  bool bare_row = false;    // a lone cell: no w:tr around it
};

// Walks `root` with an explicit stack (tables nest in cells); a root frame may be bare,
// standing for a lone row or cell.
Result<void, xml::OxmlError> write_frames(xml::Writer& writer, WriterFrame root) {
  std::vector<WriterFrame> stack;
  if (!root.bare_table) open_table(writer, *root.table);
  stack.push_back(root);
  while (!stack.empty()) {
    WriterFrame& f = stack.back();
    const CT_Tbl& t = *f.table;
    if (f.row == t.rows.size()) {
      if (!f.bare_table) {
        TAVRO_TRY(write_items_from(writer, t.extra_xml, t.content_controls, t.rows.size()));
        writer.end("w:tbl");
      }
      stack.pop_back();
      continue;
    }
    const CT_Row& row = t.rows[f.row];
    if (!f.row_open) {
      if (!f.bare_table) TAVRO_TRY(write_items_at(writer, t.extra_xml, t.content_controls, f.row));
      if (!f.bare_row) open_row(writer, row);
      f.row_open = true;
      f.cell = 0;
    }
    if (f.cell == row.cells.size()) {
      if (!f.bare_row) {
        TAVRO_TRY(write_items_from(writer, row.extra_xml, row.content_controls, row.cells.size()));
        writer.end("w:tr");
      }
      f.row_open = false;
      ++f.row;
      continue;
    }
    const CT_Tc& cell = row.cells[f.cell];
    if (!f.cell_open) {
      if (!f.bare_row) TAVRO_TRY(write_items_at(writer, row.extra_xml, row.content_controls, f.cell));
      open_cell(writer, cell);
      f.cell_open = true;
      f.item = 0;
    }
    if (f.item == cell.content.size()) {
      TAVRO_TRY(write_items_from(writer, cell.extra_xml, {}, cell.content.size()));
      writer.end("w:tc");
      f.cell_open = false;
      ++f.cell;
      continue;
    }
    TAVRO_TRY(write_items_at(writer, cell.extra_xml, {}, f.item));
    const CellItem& item = cell.content[f.item++];
    const CT_Tbl* nested = nullptr;
    TAVRO_TRY(std::visit(Overloaded{
                             [&](const CT_P& p) { return write_paragraph(writer, p, std::nullopt); },
                             [&](const CT_Tbl& n) -> Result<void, xml::OxmlError> {
                               nested = &n;
                               return Ok{};
                             },
                             [&](const Box<CT_Sdt>& sdt) { return write_content_control(writer, *sdt); },
                         },
                         item));
    if (nested) {
      open_table(writer, *nested);
      stack.push_back(WriterFrame{nested});  // `f` is not used past this point
    }
  }
  return Ok{};
}

}  // namespace

Result<void, xml::OxmlError> write_table(xml::Writer& writer, const CT_Tbl& table) {
  return write_frames(writer, WriterFrame{&table});
}

// A lone row or cell is written as the only one of a table that is not written; the
// copy costs what writing does.
Result<void, xml::OxmlError> write_table_row(xml::Writer& writer, const CT_Row& row) {
  CT_Tbl holder;
  holder.rows.push_back(row);
  WriterFrame root{&holder};
  root.bare_table = true;
  return write_frames(writer, root);
}

Result<void, xml::OxmlError> write_table_cell(xml::Writer& writer, const CT_Tc& cell) {
  CT_Tbl holder;
  holder.rows.emplace_back();
  holder.rows.back().cells.push_back(cell);
  WriterFrame root{&holder};
  root.bare_table = true;
  root.bare_row = true;
  return write_frames(writer, root);
}

}  // namespace tavro::oxml

// CT_Tbl, CT_Row and CT_Tc, the model of a WordprocessingML table, its rows and cells,
// with the column grid and a cell's block content. Read by table_reader.h.
// Tested by tests/cpp/oxml/table/table_reader_test.cpp.
//
// Properties, the grid and a row's first w:tblPrEx are held apart; rows, cells and a
// cell's blocks are the modelled items. Every other child of a table, row or cell is
// retained as a self-contained fragment with its position: the number of modelled
// items (rows, cells, blocks) read before it, so that a writer puts it back in place.
// Several fragments may share a position; they keep their source order. Content
// controls standing for rows, cells or blocks of a cell are retained this way until
// their model joins.
//
// The types nest (a cell holds tables), so the containers are declared before their
// items: std::vector takes an element type that is complete only where it is used.
// Plain values: copyable, compared field by field (retained XML included).
#ifndef TAVRO_OXML_TABLE_TABLE_H_
#define TAVRO_OXML_TABLE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "oxml/table/cell_properties.h"
#include "oxml/body/paragraph.h"
#include "oxml/table/row_properties.h"
#include "oxml/table/table_properties.h"

namespace tavro::oxml {

// A retained child of a table, row or cell.
struct TableFragment {
  size_t position = 0;  // rows, cells or blocks of the container read before it
  std::string xml;      // the element as captured or serialized, made self-contained

  friend bool operator==(const TableFragment&, const TableFragment&) = default;
};

struct CT_TblGridCol {
  static constexpr std::string_view kXmlName = "w:gridCol";

  int32_t width = 0;  // w:w as written, in twips; 0 when absent

  friend bool operator==(const CT_TblGridCol&, const CT_TblGridCol&) = default;
};

struct CT_TblGrid {
  static constexpr std::string_view kXmlName = "w:tblGrid";

  std::vector<CT_TblGridCol> columns;          // in document order
  std::optional<std::string> grid_change_xml;  // the w:tblGridChange, whole
  std::vector<std::string> extra_xml;          // other children, whole, in order

  friend bool operator==(const CT_TblGrid&, const CT_TblGrid&) = default;
};

struct CT_Row;
struct CT_Tc;

struct CT_Tbl {
  static constexpr std::string_view kXmlName = "w:tbl";

  std::optional<CT_TblPr> properties;  // the last w:tblPr start tag
  std::optional<CT_TblGrid> grid;      // the last w:tblGrid
  std::vector<CT_Row> rows;            // in document order
  std::vector<TableFragment> extra_xml;

  friend bool operator==(const CT_Tbl&, const CT_Tbl&) = default;
};

struct CT_Row {
  static constexpr std::string_view kXmlName = "w:tr";

  std::vector<ExtraAttribute> extra_attributes;          // of the w:tr tag (rsids, w14:paraId)
  std::optional<CT_TrPr> properties;                     // the last w:trPr start tag
  std::optional<std::string> table_property_exception;  // the first w:tblPrEx, whole
  std::vector<CT_Tc> cells;                              // in document order
  std::vector<TableFragment> extra_xml;

  friend bool operator==(const CT_Row&, const CT_Row&) = default;
};

// One block of a cell. Content controls join as their own variant when their reader
// does; a cell's unmodelled blocks go to its extra_xml, never here.
using CellItem = std::variant<CT_P, CT_Tbl>;

struct CT_Tc {
  static constexpr std::string_view kXmlName = "w:tc";

  std::optional<CT_TcPr> properties;  // the last w:tcPr start tag
  std::vector<CellItem> content;      // in document order
  std::vector<TableFragment> extra_xml;

  friend bool operator==(const CT_Tc&, const CT_Tc&) = default;
};

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_TABLE_TABLE_H_

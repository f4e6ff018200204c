// Table style resolution: the effective table properties of a table (its style chain
// from the furthest base to the start style, then its own properties), the
// table-level borders, and per cell the paragraph properties, borders and shading
// that the table style and its conditional formats (header row, bands, corners...)
// give the cell's region. Reads the style set only.
// Tested by tests/cpp/layout/table/table_style_test.cpp.
//
//   oxml::CT_TblPr effective = effective_table_properties(table, styles);
//   auto chain = cell_style_chain(effective, styles);        // once per table
//   CellStyleFormat format = cell_style_format(chain, table_look_flags(effective.look),
//                                              {r, rows, c, columns, row_cnf, cell_cnf});
//
// Chains are followed through `based_on` with a visited set, so a cycle stops; each
// walk is linear in the chain's length times the style count (styles are found by a
// scan in list order, the first with the same id winning).
#ifndef TAVRO_LAYOUT_TABLE_TABLE_STYLE_H_
#define TAVRO_LAYOUT_TABLE_TABLE_STYLE_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "oxml/properties/paragraph_properties.h"
#include "oxml/styles/styles.h"
#include "oxml/table/table.h"

namespace tavro::layout {

// What the table style gives one cell.
struct CellStyleFormat {
  std::optional<oxml::CT_PPr> paragraph_properties;
  std::optional<oxml::CT_TblBorders> borders;
  std::optional<oxml::CT_Shd> shading;
};

// Where a cell stands, for its conditional formats.
struct CellRegionInput {
  std::size_t row = 0;
  std::size_t row_count = 0;
  std::size_t grid_column = 0;  // the cell's first grid column
  std::size_t column_count = 0;
  std::string_view row_cnf;     // the row's cnfStyle, empty when none
  std::string_view cell_cnf;    // the cell's cnfStyle, empty when none
};

// The style chain from `start_id`: the start style first, its furthest base last; a
// `based_on` cycle stops at the first style met again, a missing id ends the chain.
std::vector<const oxml::CT_Style*> resolve_table_style_chain(const oxml::CT_Styles& styles,
                                                             std::string_view start_id);

// The id a table's chain starts from: its own style, else the first default table
// style; none when neither exists.
std::optional<std::string_view> table_style_start_id(const oxml::CT_Tbl& table, const oxml::CT_Styles& styles);

// Overlays `source` onto `target`: whole values replace, cell margins and the look by
// side and flag, borders edge by edge. Revision marks and retained XML stay behind.
void overlay_table_properties(oxml::CT_TblPr& target, const oxml::CT_TblPr& source);
// Each edge present in `source` replaces the target's edge whole; an absent target
// first becomes an empty set.
void merge_table_borders(std::optional<oxml::CT_TblBorders>& target, const oxml::CT_TblBorders& source);

// The chain's properties from the furthest base to the start style, then the table's
// own: the table's own width and justification therefore win over its style's.
oxml::CT_TblPr effective_table_properties(const oxml::CT_Tbl& table, const oxml::CT_Styles& styles);

// The table-level borders: the effective ones, else those of the first style of the
// chain that has borders.
std::optional<oxml::CT_TblBorders> table_borders(const oxml::CT_TblPr& effective, const oxml::CT_Styles& styles);

// The six look flags, an explicit flag before the bit of `val` (hexadecimal, an
// unreadable value gives false).
struct TableLookFlags {
  bool first_row = false;
  bool last_row = false;
  bool first_column = false;
  bool last_column = false;
  bool no_h_band = false;
  bool no_v_band = false;
  friend bool operator==(const TableLookFlags&, const TableLookFlags&) = default;
};
TableLookFlags table_look_flags(const std::optional<oxml::CT_TblLook>& look);

// The region names of a cell, in the order their formats apply ("wholeTable" first,
// the corner last).
std::vector<std::string_view> cell_regions(const TableLookFlags& look, const CellRegionInput& where);

// The chain cell formats come from: that of the effective style id, else that of the
// first default table style.
std::vector<const oxml::CT_Style*> cell_style_chain(const oxml::CT_TblPr& effective, const oxml::CT_Styles& styles);

// Accumulates, from the furthest base to the start style of `chain`, each style's
// paragraph properties, borders and shading, then those of its conditional formats for
// the cell's regions in region order; later ones win.
CellStyleFormat cell_style_format(const std::vector<const oxml::CT_Style*>& chain, const TableLookFlags& look,
                                  const CellRegionInput& where);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_TABLE_TABLE_STYLE_H_

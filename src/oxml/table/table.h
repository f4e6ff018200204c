// CT_Tbl, CT_Row and CT_Tc, the model of a WordprocessingML table, its rows and cells,
// with the column grid and a cell's block content. The readers below make it.
// Tested by tests/cpp/oxml/table/table_test.cpp.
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
// items: their lists (CompactVector, one pointer while empty) take an element type that
// is complete only where it is used. A cell's content is the exception: it holds its
// first block in place (InlineOneVector), and tables, paragraphs and controls are
// complete by then.
// Plain values: copyable, compared field by field (retained XML included).
//
// The readers of a WordprocessingML table (`w:tbl`), row (`w:tr`) and cell (`w:tc`).
//
// Each reader takes the shared reader of the story just after its element's start tag
// and pulls events up to that element's end tag (any prefix) or the end of input,
// which is not an error: what was read is returned. Children are matched by the Word
// name test wherever they stand, with no check of order or duplicates: the last
// w:tblPr, w:tblGrid, w:trPr or w:tcPr wins, an empty-element one is ignored, and the
// first w:tblPrEx of a row is its exception. Every child not modelled (a second
// w:tblPrEx, content controls, bookmarks, elements of other namespaces) is kept at its
// position (above). Text, comments and processing instructions between the children
// are dropped.
//
// `scope` is the element's own scope; `bindings` are the declarations in force, which
// complete retained fragments. Children read by other readers get the child bindings:
// `bindings` with the child tag's own Word declarations applied.
//
// Tables nest through cells: a nested table is read at its cell's depth plus one, and a
// table at a depth above kMaxTableDepth is refused (before any event is read when it is
// the element asked for). Nesting is walked with an explicit stack of the open tables,
// rows and cells, at most three per level, so the call stack does not grow with it.
// One pass over the element; each retained child is copied once (once more when
// declarations are added). Linear in the element's size. While a part is read, a
// w:tblPr, w:trPr or w:tcPr repeating one read before shares its value instead of
// being read again (oxml/body/detail/property_interning.h).
//
//   after the <w:tbl> start tag, with its scope and the child bindings:
//   TAVRO_ASSIGN_OR_RETURN(CT_Tbl t, read_table(reader, scope, bindings, 0));
#ifndef TAVRO_OXML_TABLE_TABLE_H_
#define TAVRO_OXML_TABLE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/box.h"
#include "core/boxed_optional.h"
#include "core/compact_vector.h"
#include "core/inline_one_vector.h"
#include "core/result.h"
#include "oxml/body/paragraph.h"
#include "oxml/common/measurement.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/table/cell_properties.h"
#include "oxml/table/row_properties.h"
#include "oxml/table/table_properties.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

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
  bool width_absent = false;  // read without a w:w: the writer leaves it out while the
                              // width is still 0, rather than add one the source lacked

  friend bool operator==(const CT_TblGridCol&, const CT_TblGridCol&) = default;
};

struct CT_TblGrid {
  static constexpr std::string_view kXmlName = "w:tblGrid";

  CompactVector<CT_TblGridCol> columns;        // in document order
  std::optional<std::string> grid_change_xml;  // the w:tblGridChange, whole
  std::vector<std::string> extra_xml;          // other children, whole, in order
  WrittenMeasures written_widths;              // w:w written with a unit, keyed by column index

  friend bool operator==(const CT_TblGrid&, const CT_TblGrid&) = default;
};

struct CT_Row;
struct CT_Tc;
struct CT_Sdt;

// A content control among the rows of a table or the cells of a row: before the row
// (cell) `index`, after `ordinal` of the retained fragments recorded at that index.
struct TableContentControl {
  size_t index = 0;
  size_t ordinal = 0;
  Box<CT_Sdt> control;
  friend bool operator==(const TableContentControl&, const TableContentControl&) = default;
};

struct CT_Tbl {
  static constexpr std::string_view kXmlName = "w:tbl";

  StartTagAttributes extra_attributes;  // of the w:tbl tag (declarations above all)
  BoxedOptional<CT_TblPr> properties;  // the last w:tblPr start tag
  BoxedOptional<CT_TblGrid> grid;      // the last w:tblGrid
  CompactVector<CT_Row> rows;          // in document order
  CompactVector<TableFragment> extra_xml;
  CompactVector<TableContentControl> content_controls;  // row-level controls, in order

  friend bool operator==(const CT_Tbl&, const CT_Tbl&) = default;
};

struct CT_Row {
  static constexpr std::string_view kXmlName = "w:tr";

  StartTagAttributes extra_attributes;                    // of the w:tr tag (rsids, w14:paraId)
  BoxedOptional<CT_TrPr> properties;                     // the last w:trPr start tag
  BoxedOptional<std::string> table_property_exception;  // the first w:tblPrEx, whole
  CompactVector<CT_Tc> cells;                            // in document order
  CompactVector<TableFragment> extra_xml;
  CompactVector<TableContentControl> content_controls;   // cell-level controls, in order

  friend bool operator==(const CT_Row&, const CT_Row&) = default;
};

// One block of a cell: a paragraph, a table or a content control (held in a Box: a
// control holds cells in turn). A cell's unmodelled blocks go to its extra_xml, never
// here.
using CellItem = std::variant<CT_P, CT_Tbl, Box<CT_Sdt>>;

// A cell's blocks. Nearly every cell holds one paragraph, which is kept in place in the
// cell instead of in a block of its own.
using CellContent = InlineOneVector<CellItem>;

struct CT_Tc {
  static constexpr std::string_view kXmlName = "w:tc";

  StartTagAttributes extra_attributes;  // of the w:tc tag (declarations above all)
  BoxedOptional<CT_TcPr> properties;   // the last w:tcPr start tag
  CellContent content;                 // in document order; most cells hold one paragraph
  CompactVector<TableFragment> extra_xml;

  friend bool operator==(const CT_Tc&, const CT_Tc&) = default;
};

// The deepest table depth read: a body table is at 0, so tables nest 32 deep.
inline constexpr size_t kMaxTableDepth = 31;

// Reads a table at nesting `depth`.
// Errors: InvalidValue "recognized model nesting exceeds table limit" (depth above
// kMaxTableDepth), "duplicate w:tblGridChange" (a second w:tblGridChange start tag in
// one grid); the errors of read_grid_column_width, of the property, row, cell and
// paragraph readers, of the scope computation, capturing and completing fragments.
[[nodiscard]] Result<CT_Tbl, xml::OxmlError> read_table(xml::Reader& reader, const WordPrefixScope& scope,
                                                      const std::vector<NamespaceBinding>& bindings, size_t depth);

// The same, read into `table`, a fresh table that may stand where the caller keeps it
// (nothing read moves it). After an error `table` holds what was read before it.
[[nodiscard]] Result<void, xml::OxmlError> read_table_into(CT_Tbl& table, xml::Reader& reader,
                                                         const WordPrefixScope& scope,
                                                         const std::vector<NamespaceBinding>& bindings, size_t depth);

// Reads a row of a table at `depth`. Errors: those of read_table_cell, of the row
// properties reader, of the scope computation, capturing and completing.
[[nodiscard]] Result<CT_Row, xml::OxmlError> read_table_row(xml::Reader& reader, const WordPrefixScope& scope,
                                                          const std::vector<NamespaceBinding>& bindings, size_t depth);

// Reads a cell of a table at `depth`; its tables are read at `depth` + 1 (saturating).
// A cell whose start tag is followed by its end tag has empty content. Errors: those of
// read_table, of the cell properties and paragraph readers, of the scope computation,
// capturing and completing.
[[nodiscard]] Result<CT_Tc, xml::OxmlError> read_table_cell(xml::Reader& reader, const WordPrefixScope& scope,
                                                          const std::vector<NamespaceBinding>& bindings, size_t depth);

// The width of a `w:gridCol` from its tag (name and attributes): the last attribute
// whose prefix is a Word prefix of `scope` and whose local name is "w", as written,
// parsed as a signed 32-bit decimal number; 0 when there is none (an unprefixed w never
// counts). Errors: XmlAttr (a malformed or repeated attribute, also with an empty
// scope), Utf8 (the value is not UTF-8), ParseInt (not a signed 32-bit number).
[[nodiscard]] Result<int32_t, xml::OxmlError> read_grid_column_width(std::string_view tag,
                                                                   const WordPrefixScope& scope);

// The bindings recorded in `scope` less the w prefix bound to the main namespace: what
// the grid's retained children are completed with.
std::vector<NamespaceBinding> scope_bindings_without_word_default(const WordPrefixScope& scope);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_TABLE_TABLE_H_

// The readers of a WordprocessingML table (`w:tbl`), row (`w:tr`) and cell (`w:tc`).
// Tested by tests/cpp/oxml/table/table_reader_test.cpp.
//
// Each reader takes the shared reader of the story just after its element's start tag
// and pulls events up to that element's end tag (any prefix) or the end of input,
// which is not an error: what was read is returned. Children are matched by the Word
// name test wherever they stand, with no check of order or duplicates: the last
// w:tblPr, w:tblGrid, w:trPr or w:tcPr wins, an empty-element one is ignored, and the
// first w:tblPrEx of a row is its exception. Every child not modelled (a second
// w:tblPrEx, content controls, bookmarks, elements of other namespaces) is kept at its
// position (table.h). Text, comments and processing instructions between the children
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
// declarations are added). Linear in the element's size.
//
//   after the <w:tbl> start tag, with its scope and the child bindings:
//   TAVRO_ASSIGN_OR_RETURN(CT_Tbl t, read_table(reader, scope, bindings, 0));
#ifndef TAVRO_OXML_TABLE_TABLE_READER_H_
#define TAVRO_OXML_TABLE_TABLE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/table/table.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

// The deepest table depth read: a body table is at 0, so tables nest 32 deep.
inline constexpr size_t kMaxTableDepth = 31;

// Reads a table at nesting `depth`.
// Errors: InvalidValue "recognized model nesting exceeds table limit" (depth above
// kMaxTableDepth), "duplicate w:tblGridChange" (a second w:tblGridChange start tag in
// one grid); the errors of read_grid_column_width, of the property, row, cell and
// paragraph readers, of the scope computation, capturing and completing fragments.
[[nodiscard]] Result<CT_Tbl, xml::OxmlError> read_table(xml::Reader& reader, const WordPrefixScope& scope,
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

#endif  // TAVRO_OXML_TABLE_TABLE_READER_H_

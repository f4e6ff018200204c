// The writer of `w:tbl`: a CT_Tbl back into one element with its properties, its grid,
// its rows with their row properties and exceptions, and its cells with their blocks
// (paragraphs and nested tables), every retained fragment of a table, row or cell going
// back before the modelled item its position names (after the last at the count).
// Tested by tests/cpp/oxml/table/table_writer_test.cpp.
//
// Nested tables are written with an explicit stack of open tables, so the depth of a
// model (read or built in memory) costs heap, never the call stack. Linear in the size
// of the model times the fragments of one container. Elements use the literal prefix w;
// the part's root binds it.
//
//   TAVRO_TRY(write_table(writer, table));
#ifndef TAVRO_OXML_TABLE_TABLE_WRITER_H_
#define TAVRO_OXML_TABLE_TABLE_WRITER_H_

#include "core/result.h"
#include "oxml/table/table.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// Appends one w:tbl. Errors: those of the paragraph writer; what was written stays.
[[nodiscard]] Result<void, xml::OxmlError> write_table(xml::Writer& writer, const CT_Tbl& table);

// One w:tr, or one w:tc, standing alone (in a content control among rows or cells).
// Errors as for write_table.
[[nodiscard]] Result<void, xml::OxmlError> write_table_row(xml::Writer& writer, const CT_Row& row);
[[nodiscard]] Result<void, xml::OxmlError> write_table_cell(xml::Writer& writer, const CT_Tc& cell);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_TABLE_TABLE_WRITER_H_

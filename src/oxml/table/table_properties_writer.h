// The writers of the table property containers: `w:tblPr` from CT_TblPr, `w:trPr` from
// CT_TrPr and `w:tcPr` from CT_TcPr, with the width, border set, cell margin and table
// look elements they share. Tested by tests/cpp/oxml/table/table_properties_writer_test.cpp.
//
// Modelled children are rebuilt in the schema order of their container and the retained
// children go back at the slot their reader gave them. Everything the readers keep
// beyond the model is written back: attributes of the container tag, unnamed attributes
// of modelled children (by slot), tokens the model does not name (a w:jc outside the
// writers' tokens, a w:vAlign "both"), the w:start/w:end spelling of an edge. A modelled
// child is written when its field is set or when kept attributes stand for it, so that a
// container that was present in the source is present again (an empty one included).
// Elements use the literal prefix w; the part's root binds it. Retained fragments are
// self-contained and copied verbatim. Linear in the container times its retained children.
//
//   write_table_properties(writer, table.properties.value());
#ifndef TAVRO_OXML_TABLE_TABLE_PROPERTIES_WRITER_H_
#define TAVRO_OXML_TABLE_TABLE_PROPERTIES_WRITER_H_

#include <string_view>

#include "oxml/table/cell_margins.h"
#include "oxml/table/cell_properties.h"
#include "oxml/table/row_properties.h"
#include "oxml/table/table_borders.h"
#include "oxml/table/table_look.h"
#include "oxml/table/table_properties.h"
#include "oxml/table/table_width.h"
#include "xml/writer.h"

namespace tavro::oxml {

// One w:tblPr, always (an empty model gives a start and an end tag). Never fails.
void write_table_properties(xml::Writer& writer, const CT_TblPr& properties);
// One w:trPr, always. Never fails.
void write_row_properties(xml::Writer& writer, const CT_TrPr& properties);
// One w:tcPr, always (an empty model gives a start and an end tag, so that a present
// but empty container reads back as present). Never fails.
void write_table_cell_properties(xml::Writer& writer, const CT_TcPr& properties);

// An empty element `name` with w:w, w:type and the width's kept attributes.
void write_width_element(xml::Writer& writer, const CT_TblWidth& width, std::string_view name);
// The border element `name` with its edges in schema order, then its retained children.
void write_border_set(xml::Writer& writer, const CT_TblBorders& borders, std::string_view name);
// The margin element `name`: each side present with w:w and its kept attributes (w:type
// among them, as read), then the retained children.
void write_cell_margins(xml::Writer& writer, const CT_TblCellMar& margins, std::string_view name);
// One empty w:tblLook: w:val and the flags present ("1"/"0"), then the kept attributes.
void write_table_look(xml::Writer& writer, const CT_TblLook& look);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_TABLE_TABLE_PROPERTIES_WRITER_H_

// The font table writer: a CT_FontsList (font_table.h) into the bytes of
// `word/fontTable.xml`, on one line, with the fixed prefixes w, r, mc and tavro
// declared on the root and every kept fragment back at its position.
// Tested by tests/cpp/oxml/font_table/font_table_writer_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string bytes, write_font_table_part(fonts));
//
// Linear in the model; the output is checked once by the well-formedness gate.
#ifndef TAVRO_OXML_FONT_TABLE_FONT_TABLE_WRITER_H_
#define TAVRO_OXML_FONT_TABLE_FONT_TABLE_WRITER_H_

#include <string>

#include "core/result.h"
#include "oxml/font_table/font_table.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// Errors: InvalidValue "invalid serialized font-table XML: {}" (the gate's debug form)
// when kept fragments make the output ill-formed.
[[nodiscard]] Result<std::string, xml::OxmlError> write_font_table_part(const CT_FontsList& fonts);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FONT_TABLE_FONT_TABLE_WRITER_H_

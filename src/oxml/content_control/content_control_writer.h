// The writer of content controls (w:sdt) at every level: what the content holds
// (blocks, rows, cells or runs) decides what is written inside w:sdtContent.
// Tested by tests/cpp/oxml/content_control/content_control_writer_test.cpp.
//
// The children of w:sdt and of w:sdtPr follow their recorded slots, so an unchanged
// control comes back in its source order; a property child whose value is unchanged is
// written from its bytes as read, and so is a run equal to the one read at its index.
// Elements are named with the prefixes w, w14 and w15 and declare nothing: the scope
// of the caller binds them. Linear in the output.
//
//   TAVRO_TRY(write_content_control(writer, sdt));
#ifndef TAVRO_OXML_CONTENT_CONTROL_CONTENT_CONTROL_WRITER_H_
#define TAVRO_OXML_CONTENT_CONTROL_CONTENT_CONTROL_WRITER_H_

#include "core/result.h"
#include "oxml/content_control/content_control.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// One complete w:sdt. Errors: those of the paragraph, table and run writers.
[[nodiscard]] Result<void, xml::OxmlError> write_content_control(xml::Writer& writer, const CT_Sdt& sdt);

// w:sdtPr. Never fails.
void write_content_control_properties(xml::Writer& writer, const CT_SdtPr& properties);

// w:sdtContent with the control's items. Errors as for write_content_control.
[[nodiscard]] Result<void, xml::OxmlError> write_content_control_content(xml::Writer& writer, const CT_Sdt& sdt);

// An empty w:dataBinding. Never fails.
void write_data_binding(xml::Writer& writer, const CT_DataBinding& binding);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_CONTENT_CONTROL_CONTENT_CONTROL_WRITER_H_

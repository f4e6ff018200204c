// The writer of w:sectPr: a CT_SectPr (section_properties.h) back to WordprocessingML,
// with its retained children in place.
// Tested by tests/cpp/oxml/section/section_properties_test.cpp.
#ifndef TAVRO_OXML_SECTION_SECTION_PROPERTIES_WRITER_H_
#define TAVRO_OXML_SECTION_SECTION_PROPERTIES_WRITER_H_

#include "core/result.h"
#include "oxml/section/section_properties.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// Writes `section` as w:sectPr: the header references, then the footer references, each
// interleaved with the fragments anchored to them; then type, pgSz, pgMar, the page
// numbering element, cols, titlePg and the change, each slot's retained fragments after
// its modelled child. With mismatched fragment and position lists all fragments follow
// w:titlePg in list order. Fails with the writer's error, and with InvalidValue when a
// retained page-numbering element cannot take its edited start value.
[[nodiscard]] Result<void, xml::OxmlError> write_section_properties(xml::Writer& writer,
                                                                  const CT_SectPr& section);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_SECTION_SECTION_PROPERTIES_WRITER_H_

// The writer of a header or footer part from its CT_HdrFtr.
// Tested by tests/cpp/oxml/header_footer/header_footer_part_writer_test.cpp.
//
// The output is a deterministic function of the model and the root name, so equal
// stories give equal bytes (layout keys its cache of laid-out headers on them). The root
// declares w, r and wp (wp unless the kept declarations name it), then the kept
// declarations and attributes; the paragraphs follow with each table and retained child
// at its recorded place among them. Indented by two spaces per level; watermarks are a view of
// the retained content and are not written.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string xml, write_header_footer_part(header, "w:hdr"));
#ifndef TAVRO_OXML_HEADER_FOOTER_HEADER_FOOTER_PART_WRITER_H_
#define TAVRO_OXML_HEADER_FOOTER_HEADER_FOOTER_PART_WRITER_H_

#include <string>
#include <string_view>
#include <vector>

#include "xml/writer.h"

#include "core/result.h"
#include "oxml/header_footer/header_footer_part.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// The complete part, declaration included; `root_name` ("w:hdr" or "w:ftr") names the
// root start and end tags unchanged. Errors: those of write_paragraph.
[[nodiscard]] Result<std::string, xml::OxmlError> write_header_footer_part(const CT_HdrFtr& story,
                                                                         std::string_view root_name);

// Writes `paragraphs` with each retained child appended verbatim before the paragraph
// its position counts (positions parallel to `extra_xml`; at or past the end, after
// the last paragraph; all there when the lists differ in length), keeping their order
// among children of one position. The header, footer and notes writers share it.
// Errors: those of write_paragraph.
[[nodiscard]] Result<void, xml::OxmlError> write_story_paragraphs(xml::Writer& writer,
                                                                const std::vector<CT_P>& paragraphs,
                                                                const std::vector<std::string>& extra_xml,
                                                                const std::vector<size_t>& positions);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_HEADER_FOOTER_HEADER_FOOTER_PART_WRITER_H_

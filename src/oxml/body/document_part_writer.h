// The writer of the main document part (`word/document.xml`) and of body containers.
// Tested by tests/cpp/oxml/body/document_part_writer_test.cpp.
//
// The root declares w, r, mc and wp (wp unless the kept declarations name it) and then
// the kept declarations of the source root, then the root's other kept attributes
// (mc:Ignorable, ...), each only when the written root binds its prefix. The
// background children follow the root start tag verbatim, then the body: its blocks in
// order (paragraphs through write_paragraph, retained blocks verbatim) and the final
// section properties. Indented by two spaces per level.
//
// Linear in the output. A long body's blocks are written on up to `threads` threads
// (0: as many as core/parallel_jobs.h gives, 1: the caller's alone) in pieces joined in
// order; the bytes and the error returned never depend on the thread count.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string xml, write_document_part(doc));
#ifndef TAVRO_OXML_BODY_DOCUMENT_PART_WRITER_H_
#define TAVRO_OXML_BODY_DOCUMENT_PART_WRITER_H_

#include <string>

#include "core/result.h"
#include "oxml/common/namespaces.h"
#include "oxml/body/document_part.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {


// The complete part, declaration included, or the first error of a nested writer.
[[nodiscard]] Result<std::string, xml::OxmlError> write_document_part(const DocumentBody& document,
                                                                    unsigned threads = 0);

// Appends one w:body (no declarations: the caller's scope binds what the content uses).
// Errors: those of write_paragraph and write_section_properties. `threads` as for
// write_document_part.
[[nodiscard]] Result<void, xml::OxmlError> write_body_element(xml::Writer& writer, const CT_Body& body,
                                                              unsigned threads = 1);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_DOCUMENT_PART_WRITER_H_

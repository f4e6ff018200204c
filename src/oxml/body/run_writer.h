// The writer of `w:r`: a CT_R back into one element, its properties, its content items
// in order and its retained children at the places the reader recorded.
// Tested by tests/cpp/oxml/body/run_writer_test.cpp.
//
// A retained child goes back after the number of modelled children (the w:rPr and each
// content item count one) its position word records. When the positions do not match
// the fragments one for one, fragments go before the comment reference their count
// says and the rest before the end tag. The attributes a content item carried without
// a field (w:clear of a break, ...) go back on its element.
//
// Linear in content times fragments (both small in a run). Never an empty-element w:r.
//
//   TAVRO_TRY(write_run(writer, run, std::nullopt));
#ifndef TAVRO_OXML_BODY_RUN_WRITER_H_
#define TAVRO_OXML_BODY_RUN_WRITER_H_

#include <optional>
#include <string>

#include "core/result.h"
#include "oxml/body/run.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// Appends one w:r. `word_namespace` is set for a run inside a hyperlink that rebinds w
// and holds the namespace w denoted there: the w:r then declares xmlns:w as the Word
// namespace, and retained fragments that use w unbound get `word_namespace` declared.
// Errors: those of write_run_properties and of completing a fragment (Xml); what was
// already appended stays.
[[nodiscard]] Result<void, xml::OxmlError> write_run(xml::Writer& writer, const CT_R& run,
                                                   const std::optional<std::string>& word_namespace);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_RUN_WRITER_H_

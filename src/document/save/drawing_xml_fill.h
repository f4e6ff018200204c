// Word drawing markup for the drawings an edit made: before the footnotes or comments
// part is written from the model, every run-level drawing whose chosen form (inline
// if present, else anchored) has no captured markup gets a generated wp:inline or
// wp:anchor with a picture or chart graphic frame, made self-contained with the `r`
// and `wp` bindings, and stored as that form's raw_xml, which the part writers then
// put back as they would markup read from a file.
// Tested by tests/cpp/document/save/drawing_xml_fill_test.cpp.
//
// Run only on copies made for writing: the live document keeps its drawings as they
// are. Drawings are visited in document order: per run position, the content controls
// anchored there, then the run; tables by row and cell position in the same way. A
// control anchored past the last run, row or cell is not visited. The walk keeps an
// explicit stack, so a deeply nested model costs no call stack; linear in the model.
//
// The first failure stops generation: later drawings stay without markup, earlier
// ones keep theirs, and the error is returned.
//
//   TAVRO_TRY(fill_paragraph_drawing_xml(paragraph_copy));
#ifndef TAVRO_DOCUMENT_SAVE_DRAWING_XML_FILL_H_
#define TAVRO_DOCUMENT_SAVE_DRAWING_XML_FILL_H_

#include <optional>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/scan/story_element_xml.h"
#include "oxml/body/paragraph.h"
#include "oxml/content_control/content_control.h"
#include "oxml/drawing/drawing_writer.h"
#include "oxml/table/table.h"

namespace tavro::document {

// The bindings every generated fragment is completed with: r (relationships) and wp
// (WordprocessingML drawing). The graphic frame is oxml::write_run_graphic.
NamespaceBindings drawing_fill_bindings();

// Generates markup for every drawing of `paragraph` that needs it.
// Errors: Oxml InvalidValue "a Word drawing cannot contain both picture and chart
// relationships" or "a Word drawing requires exactly one picture or chart
// relationship"; the Other errors of complete_fragment_namespaces.
[[nodiscard]] Result<void, DocumentError> fill_paragraph_drawing_xml(oxml::CT_P& paragraph);

// The same walk over a content control's content and over a table. `error` is the
// slot shared by one fill: nothing is generated while it holds an error, and the first
// failure is stored there.
void fill_control_content_drawing_xml(std::vector<oxml::ControlContent>& content,
                                      std::optional<DocumentError>& error, const NamespaceBindings& bindings);
void fill_table_drawing_xml(oxml::CT_Tbl& table, std::optional<DocumentError>& error,
                            const NamespaceBindings& bindings);

// The Drawing items of one run's content: an inline form without markup gets inline
// markup; otherwise an anchored form without markup gets anchor markup when there is
// no inline form, and when there is one (with markup) the inline markup is completed
// with `bindings` instead, the anchored form staying as it is.
void generate_drawing_xml(oxml::RunContentList& content, std::optional<DocumentError>& error,
                          const NamespaceBindings& bindings);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_DRAWING_XML_FILL_H_

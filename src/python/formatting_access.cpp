// Tested by tests/python/test_formatting.py.
#include "python/formatting_access.h"

#include "python/borrow.h"
#include "python/document_class.h"

namespace tavro::python {

// The snapshot is built while the shared borrow is still alive, since the borrow ends only after
// the return value exists. The caller gets a value and never a pointer into the model.
PyResult<document::FontSnapshot> read_font_snapshot(const ElementHandle& handle) {
  TAVRO_ASSIGN_OR_RETURN(RunLocation at, resolve_font_handle(handle));
  PyObject* owner = handle.document.get();
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_document_shared(owner));
  // Whichever step is missing, a font reports its run.
  const oxml::CT_R* run = locate_run(owner, at);
  if (run == nullptr) return index_out_of_range("run");
  return document::font_snapshot(*run);
}

PyResult<void> apply_font_edit(const ElementHandle& handle, const document::FontChange& change) {
  // Checked before the handle is resolved, so a document that refuses edits reports that even when
  // the handle is stale as well.
  TAVRO_TRY(check_document_editable(handle.document.get()));
  TAVRO_ASSIGN_OR_RETURN(RunLocation at, resolve_font_handle(handle));
  PyObject* owner = handle.document.get();
  // Taken before the lookup because the run pointer leads into the model and must not outlive this
  // borrow.
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_document_exclusive(owner));
  TAVRO_ASSIGN_OR_RETURN(oxml::CT_R * run, locate_run_for_edit(owner, at));
  document::apply_font_change(*run, change);
  return Ok{};
}

PyResult<document::ParagraphFormatSnapshot> read_paragraph_format_snapshot(const ElementHandle& handle) {
  TAVRO_ASSIGN_OR_RETURN(ParagraphLocation at, resolve_paragraph_format_handle(handle));
  PyObject* owner = handle.document.get();
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_document_shared(owner));
  const oxml::CT_P* paragraph = locate_paragraph(owner, at);
  // A paragraph that is gone is an error here, not an empty snapshot, so a getter can tell it from
  // one without formatting.
  if (paragraph == nullptr) return index_out_of_range("paragraph");
  return document::paragraph_format_snapshot(*paragraph);
}

PyResult<void> apply_paragraph_format_edit(const ElementHandle& handle,
                                           const document::ParagraphFormatChange& change) {
  TAVRO_TRY(check_document_editable(handle.document.get()));
  TAVRO_ASSIGN_OR_RETURN(ParagraphLocation at, resolve_paragraph_format_handle(handle));
  PyObject* owner = handle.document.get();
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, borrow_document_exclusive(owner));
  // A failed lookup returns here, before the change is applied, so the paragraph is left as it
  // was.
  TAVRO_ASSIGN_OR_RETURN(oxml::CT_P * paragraph, locate_paragraph_for_edit(owner, at));
  document::apply_paragraph_format_change(*paragraph, change);
  return Ok{};
}

}  // namespace tavro::python

// Tested by tests/python/test_to_pdf.py.
#include "python/pdf_methods.h"

#include <memory>
#include <optional>
#include <string>

#include "layout/entry/layout_document.h"
#include "pdf/layout_pdf.h"
#include "python/borrow.h"
#include "python/call_frame.h"
#include "python/conversions.h"
#include "python/document_class.h"

namespace tavro::python {

// Makes the PDF of a document as a bytes object. With the document borrowed shared and the
// interpreter lock released, it takes the output layout and writes the file into a plain string;
// the Python result or exception is made only once the lock is back.
PyObject* document_to_pdf(PyObject* self, PyObject*) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    document::WordDocument& document = document_of(self);
    // Carries a layout failure out of the lambda, which can return only a string. It must be
    // checked before the string is used, as a failure returns an empty one.
    std::optional<document::DocumentError> error;
    std::string file = without_interpreter_lock([&]() -> std::string {
      auto result = layout::layout_document_cached(document, layout::LayoutCacheMode::Output);
      if (!result) {
        error = std::move(result).error();
        return {};
      }
      // The writer's kept page contents live beside the output engine, so they outlive
      // edits as it does and go with it.
      layout::OutputWriterState kept = layout::lock_output_writer_state(document);
      pdf::PageContentCache* cache = nullptr;
      if (kept.state != nullptr) {
        // The first export fills the slot and later ones reuse it. The unchecked cast below relies
        // on the slot holding this type.
        if (*kept.state == nullptr) *kept.state = std::make_shared<pdf::PageContentCache>();
        cache = static_cast<pdf::PageContentCache*>(kept.state->get());
      }
      return pdf::write_layout_pdf(**result, cache);
    });
    if (error) return map_document_error(*error);
    PyObject* bytes = PyBytes_FromStringAndSize(file.data(), static_cast<Py_ssize_t>(file.size()));
    if (bytes == nullptr) return python_error();
    return PyRef(bytes);
  });
}

}  // namespace tavro::python

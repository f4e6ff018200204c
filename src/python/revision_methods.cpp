// Tested by tests/python/test_revision_resolution.py.
#include "python/revision_methods.h"

#include "document/compare/revision_resolution.h"
#include "python/arguments.h"
#include "python/borrow.h"
#include "python/call_frame.h"
#include "python/conversions.h"
#include "python/document_class.h"
#include "python/element_handle.h"
#include "python/mutable_object.h"

namespace tavro::python {

namespace {

// Accepts or rejects all tracked revisions in place and returns how many were resolved. The
// argument is converted first, then the document is borrowed exclusively and resolved with the
// interpreter lock released, and the revision is bumped before the count becomes an int.
constexpr Parameter kRejectParameter[] = {{"reject", false}};
constexpr Signature kResolveRevisionsSignature{"Document", "_resolve_revisions", kRejectParameter, {}};

}  // namespace

PyObject* document_resolve_revisions(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kResolveRevisionsSignature, args, kwargs, values));
    bool reject = false;
    // A null slot means the argument was left out, so reject stays false and the revisions are
    // accepted.
    if (values[0] != nullptr) {
      TAVRO_ASSIGN_OR_RETURN(reject, extract_bool(values[0], "reject"));
    }
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive(borrow_flag(self)));
    document::WordDocument& document = document_of(self);
    Result<size_t, document::DocumentError> resolved = without_interpreter_lock(
        [&] { return document::resolve_document_revisions(document, reject, document::RevisionSelection::all()); });
    if (!resolved) return map_document_error(resolved.error());
    // A count of 0 skips the bump, so a call that resolved nothing does not move the revision on.
    if (*resolved > 0) TAVRO_TRY(bump_revision(self));
    PyObject* count = PyLong_FromSize_t(*resolved);
    if (count == nullptr) return python_error();
    return PyRef(count);
  });
}

}  // namespace tavro::python

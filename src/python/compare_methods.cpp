// Tested by tests/python/test_compare.py.
#include "python/compare_methods.h"

#include <string>
#include <utility>
#include <vector>

#include "document/compare/comparison_driver.h"
#include "document/model/commit_document_edit.h"
#include "document/save/serialize_document.h"
#include "python/arguments.h"
#include "python/borrow.h"
#include "python/call_frame.h"
#include "python/class_registry.h"
#include "python/conversions.h"
#include "python/document_class.h"
#include "python/element_handle.h"
#include "python/value_classes.h"

namespace tavro::python {

namespace {

// Runs a document comparison for Python and returns its diagnostics as a tuple. The entry function
// does everything that touches Python objects before and after the interpreter lock is released;
// in between, compare_and_install works on C++ data alone. The borrows taken first keep both
// documents stable during that stretch, and the outcome's changed flag tells the entry function
// whether to move the revision.
constexpr Parameter kCompareParams[] = {{"edited", true}, {"author", true}, {"timestamp", true}};
constexpr Signature kCompare{"Document", "compare", kCompareParams, {}};

// The two fields are independent: diagnostics are returned to the caller even when the comparison
// left the package unchanged.
struct CompareOutcome {
  std::vector<document::ComparisonDiagnostic> diagnostics;
  bool changed = false;
};

// The comparison runs on a copy that is installed only after its serialization has
// succeeded too: a document changed behind a revision that did not move would let
// stale handles resolve into the new content.
Result<CompareOutcome, document::DocumentError> compare_and_install(document::WordDocument& document,
                                                                    const document::WordDocument& edited,
                                                                    const std::string& author,
                                                                    const std::string& timestamp) {
  // Taken before any work so it can be compared with the result. Both packages are in memory at
  // once, which matters for large documents.
  TAVRO_ASSIGN_OR_RETURN(std::string before, document::serialize_document_to_bytes(document));
  document::WordDocument work = document;
  TAVRO_ASSIGN_OR_RETURN(std::vector<document::ComparisonDiagnostic> diagnostics,
                         document::compare_documents(work, edited, author, timestamp, {}));
  TAVRO_ASSIGN_OR_RETURN(std::string after, document::serialize_document_to_bytes(work));
  // The whole packages are compared byte for byte. If they are equal the copy is dropped and the
  // document is not touched, so the revision can rightly stay.
  const bool changed = before != after;
  if (changed) document::commit_document_edit(document, std::move(work));
  return CompareOutcome{std::move(diagnostics), changed};
}

}  // namespace

PyObject* document_compare(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[3];
    TAVRO_TRY(match_arguments(kCompare, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(PyTypeObject * type, class_type_in_call(ClassId::Document));
    // This must precede borrow_flag and document_of on the argument, which treat it as a Document
    // object.
    if (!PyObject_TypeCheck(values[0], type)) {
      PyResult<void> refused = raise_not_instance(values[0], "Document");
      add_argument_note("edited");
      return Err(std::move(refused).error());
    }
    // Comparing a document with itself fails here: self already holds the exclusive borrow on the
    // same flag, so the shared one is refused, with a note naming edited.
    PyResult<Borrow> edited_borrow = Borrow::shared(borrow_flag(values[0]));
    if (!edited_borrow) {
      add_argument_note("edited");
      return Err(std::move(edited_borrow).error());
    }
    // Both texts become C++ strings while the lock is held, since the comparison may not touch
    // Python objects.
    TAVRO_ASSIGN_OR_RETURN(std::string author, extract_xml_text(values[1], "author"));
    TAVRO_ASSIGN_OR_RETURN(std::string timestamp, extract_xml_text(values[2], "timestamp"));
    document::WordDocument& document = document_of(self);
    const document::WordDocument& edited = document_of(values[0]);
    Result<CompareOutcome, document::DocumentError> outcome =
        without_interpreter_lock([&] { return compare_and_install(document, edited, author, timestamp); });
    // Mapping the error sets a Python exception, so it waits until the lock is back.
    if (!outcome) return map_document_error(outcome.error());
    // Done before the tuple is built: the new content is already installed, and old handles must
    // go stale even if building the result fails.
    if (outcome->changed) TAVRO_TRY(bump_revision(self));
    std::vector<std::vector<FieldValue>> records;
    records.reserve(outcome->diagnostics.size());
    for (document::ComparisonDiagnostic& d : outcome->diagnostics) {
      records.push_back({FieldValue::text(std::move(d.location)), FieldValue::text(std::move(d.message))});
    }
    return new_value_tuple(ClassId::ComparisonDiagnostic, std::move(records));
  });
}

}  // namespace tavro::python

// Tested by tests/python/test_rebuild_toc.py.
#include "python/toc_methods.h"

#include <optional>
#include <string>

#include "document/save/serialize_document.h"
#include "layout/toc/toc_rebuild.h"
#include "python/borrow.h"
#include "python/call_frame.h"
#include "python/conversions.h"
#include "python/document_class.h"
#include "python/element_handle.h"
#include "python/value_classes.h"

namespace tavro::python {

namespace {

// Rebuilds the tables of contents under an exclusive borrow and reports the counts to Python.
// Change is detected by serializing the document before and after the rebuild, all with the
// interpreter lock released; the comparison then decides whether the revision is bumped.
struct RebuildOutcome {
  layout::TocRebuildReport report;
  bool changed = false;
};

Result<RebuildOutcome, document::DocumentError> rebuild_and_compare(document::WordDocument& document) {
  // Has to come before the rebuild, which edits the document in place. Both archives are in memory
  // until they have been compared.
  TAVRO_ASSIGN_OR_RETURN(std::string before, document::serialize_document_to_bytes(document));
  TAVRO_ASSIGN_OR_RETURN(layout::TocRebuildReport report, layout::rebuild_table_of_contents(document));
  TAVRO_ASSIGN_OR_RETURN(std::string after, document::serialize_document_to_bytes(document));
  return RebuildOutcome{report, before != after};
}

}  // namespace

PyObject* document_rebuild_toc(PyObject* self, PyObject*) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive(borrow_flag(self)));
    document::WordDocument& document = document_of(self);
    Result<RebuildOutcome, document::DocumentError> outcome =
        without_interpreter_lock([&] { return rebuild_and_compare(document); });
    if (!outcome) return map_document_error(outcome.error());
    // An error has returned by now, so the bump follows only a completed rebuild whose two
    // archives differ.
    if (outcome->changed) TAVRO_TRY(bump_revision(self));
    const layout::TocRebuildReport& r = outcome->report;
    // The values must stand in the order of the class's field table: entries, bookmarks,
    // diagnostics.
    return new_value_object(ClassId::TocRebuildReport, {FieldValue::count(r.entry_count),
                                                        FieldValue::count(r.bookmark_count),
                                                        FieldValue::count(r.diagnostic_count)});
  });
}

}  // namespace tavro::python

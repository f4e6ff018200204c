// Tested by tests/python/test_body_content.py.
#include "python/body_content_methods.h"

#include <optional>
#include <string>

#include "document/edit/body_content.h"
#include "python/arguments.h"
#include "python/body_index.h"
#include "python/borrow.h"
#include "python/conversions.h"
#include "python/document_class.h"
#include "python/element_handle.h"
#include "python/mutable_object.h"

namespace tavro::python {
namespace {

// Three entry points of Document append a paragraph, append a table or remove a body item. Each
// body runs in run_frame, which turns a failed result into a Python exception, and goes from
// matched and converted arguments to an edit of the model, then a bump of the revision, then an
// update of the body index from the old revision to the new one. The two appends share
// append_item; removal takes the same steps itself.
constexpr Parameter kAddParagraphParams[] = {{"text", true}};
constexpr Parameter kAddTableParams[] = {{"rows", true}, {"cols", true}};
constexpr Parameter kRemoveContentParams[] = {{"index", true}};
constexpr Signature kAddParagraphSignature{"Document", "add_paragraph", kAddParagraphParams, {}};
constexpr Signature kAddTableSignature{"Document", "add_table", kAddTableParams, {}};
constexpr Signature kRemoveContentSignature{"Document", "remove_content", kRemoveContentParams, {}};

// Runs `append` on the document under the exclusive borrow taken inside the body and
// raises the revision once it succeeded; the borrow is given back before the caller
// makes the new item's handle. `append` is given the body index, brought up to date
// first, so that it need not count the body; the index is carried over to the new
// revision. Gives the item's index.
template <class Append>
PyResult<size_t> append_item(PyObject* self, Append&& append) {
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive_inside(borrow_flag(self)));
  DocumentObject* object = document_object(self);
  BodyIndex& index = object->model->body_index;
  // Saved before the edit, because note_body_item_appended accepts only an index stamped with this
  // revision, which the refresh below ensures.
  const uint64_t before = object->revision;
  refresh_body_index(index, object->model->document, before);
  Result<size_t, document::DocumentError> added = append(object->model->document, index);
  if (!added) return map_document_error(added.error());
  TAVRO_TRY(bump_revision(self));
  // Must follow the bump, since object->revision is read here as the new revision. If the bump
  // fails, the index keeps its old length and the next lookup rebuilds it.
  note_body_item_appended(index, object->model->document, before, object->revision);
  return *added;
}

}  // namespace

PyObject* document_add_paragraph(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kAddParagraphSignature, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(std::string text, extract_xml_text(values[0], "text"));
    // The count before the append is the zero-based place of the new paragraph: with 4 block
    // paragraphs, those inside content controls included, it is 4.
    TAVRO_ASSIGN_OR_RETURN(size_t index, append_item(self, [&](document::WordDocument& document, const BodyIndex& index) {
                             return document::append_body_paragraph(document, text, index.paragraphs.size());
                           }));
    return make_body_paragraph_handle(self, index);
  });
}

PyObject* document_add_table(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[2];
    TAVRO_TRY(match_arguments(kAddTableSignature, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(uint64_t rows, extract_u64(values[0], "rows"));
    TAVRO_ASSIGN_OR_RETURN(uint64_t cols, extract_u64(values[1], "cols"));
    if (std::optional<std::string> refused = document::table_size_refusal(rows, cols)) {
      // The exception has to be pending before add_argument_note can attach to it. Rows are blamed
      // first: 40000 rows by 100 columns names rows, 10 rows by 64 columns names cols.
      Err<CallFailure> failure = raise(PyExc_ValueError, *refused);
      add_argument_note(rows > document::kMaxTableRows ? "rows" : "cols");
      return failure;
    }
    TAVRO_ASSIGN_OR_RETURN(size_t index, append_item(self, [&](document::WordDocument& document, const BodyIndex& index) {
                             return document::append_body_table(document, rows, cols, index.tables.size());
                           }));
    return make_table_handle(self, index);
  });
}

PyObject* document_remove_content(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kRemoveContentSignature, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(uint64_t index, extract_u64(values[0], "index"));
    DocumentObject* object = document_object(self);
    const uint64_t before = object->revision;
    auto removed = document::remove_body_item(object->model->document, index);
    if (!removed) return map_document_error(removed.error());
    // A call that removed nothing leaves the revision alone, so existing handles and the index
    // stay current.
    if (*removed) {
      TAVRO_TRY(bump_revision(self));
      // The index was not refreshed before the removal; one that does not match `before` is left
      // alone and rebuilt on its next use.
      note_body_item_removed(object->model->body_index, object->model->document, static_cast<size_t>(index), before,
                             object->revision);
    }
    return PyRef::borrow(*removed ? Py_True : Py_False);
  });
}

}  // namespace tavro::python

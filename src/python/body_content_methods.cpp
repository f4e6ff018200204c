// Tested by tests/python/test_body_content.py.
#include "python/body_content_methods.h"

#include <optional>
#include <string>

#include "document/edit/body_content.h"
#include "python/arguments.h"
#include "python/borrow.h"
#include "python/conversions.h"
#include "python/document_class.h"
#include "python/element_handle.h"
#include "python/mutable_object.h"

namespace tavro::python {
namespace {

constexpr Parameter kAddParagraphParams[] = {{"text", true}};
constexpr Parameter kAddTableParams[] = {{"rows", true}, {"cols", true}};
constexpr Parameter kRemoveContentParams[] = {{"index", true}};
constexpr Signature kAddParagraphSignature{"Document", "add_paragraph", kAddParagraphParams, {}};
constexpr Signature kAddTableSignature{"Document", "add_table", kAddTableParams, {}};
constexpr Signature kRemoveContentSignature{"Document", "remove_content", kRemoveContentParams, {}};

PyResult<std::string> paragraph_text_argument(PyObject* value) {
  PyResult<std::string> text = text_of(value);
  if (!text) {
    add_argument_note("text");
    return text;
  }
  TAVRO_TRY(check_xml_text(*text, "text"));
  return text;
}

}  // namespace

PyObject* document_add_paragraph(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kAddParagraphSignature, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(std::string text, paragraph_text_argument(values[0]));
    size_t index = 0;
    {
      TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive_inside(borrow_flag(self)));
      auto added = document::append_body_paragraph(document_of(self), text);
      if (!added) return map_document_error(added.error());
      index = *added;
      TAVRO_TRY(bump_revision(self));
    }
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
      Err<CallFailure> failure = raise(PyExc_ValueError, *refused);
      add_argument_note(rows > document::kMaxTableRows ? "rows" : "cols");
      return failure;
    }
    size_t index = 0;
    {
      TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive_inside(borrow_flag(self)));
      auto added = document::append_body_table(document_of(self), rows, cols);
      if (!added) return map_document_error(added.error());
      index = *added;
      TAVRO_TRY(bump_revision(self));
    }
    return make_table_handle(self, index);
  });
}

PyObject* document_remove_content(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kRemoveContentSignature, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(uint64_t index, extract_u64(values[0], "index"));
    auto removed = document::remove_body_item(document_of(self), index);
    if (!removed) return map_document_error(removed.error());
    if (*removed) TAVRO_TRY(bump_revision(self));
    return PyRef::borrow(*removed ? Py_True : Py_False);
  });
}

}  // namespace tavro::python

// Tested by tests/python/test_document.py.
//
// The entry functions of Document. Opening keeps the interpreter lock and takes no
// borrow (the object does not exist yet). Saving and to_bytes take the exclusive borrow
// and release the lock while the archive is made and written; they never change the
// document or its revision. Members whose subsystems are not available
// yet match their arguments, borrow the receiver as the finished member will, and
// then raise NotImplementedError naming themselves.
#include "python/document_class.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document/save/serialize_document.h"
#include "python/arguments.h"
#include "python/body_content_methods.h"
#include "python/class_registry.h"
#include "python/comment_methods.h"
#include "python/compare_methods.h"
#include "python/conversions.h"
#include "python/document_views.h"
#include "python/element_handle.h"
#include "python/layout_methods.h"
#include "python/pdf_methods.h"
#include "python/toc_methods.h"
#include "python/revision_methods.h"
#include "python/render_methods.h"
#include "python/save_document.h"

namespace tavro::python {
namespace {

using enum ReceiverBorrow;

// How much of the archive is copied into the bytes object per step.
constexpr size_t kArchiveCopyStep = size_t{4} << 20;
// Below this size the archive is copied in one go: handing its pages back would only
// make the next allocations that reuse them fault them in again.
constexpr size_t kStepwiseCopyMinimum = size_t{16} << 20;

// A bytes object holding the archive, which is spent. The copy runs from the end
// backwards and hands every copied stretch of the archive's pages back to the system
// (the new object's pages are touched only as they are filled), so the two copies
// never stand in memory in full together: a large archive peaks at about its own size
// plus a step, not twice that.
PyObject* bytes_of_spent_archive(std::string& archive) {
  const size_t size = archive.size();
  if (size < kStepwiseCopyMinimum) return PyBytes_FromStringAndSize(archive.data(), static_cast<Py_ssize_t>(size));
  PyObject* bytes = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
  if (bytes == nullptr) return nullptr;
  char* to = PyBytes_AsString(bytes);
  char* from = archive.data();
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  for (size_t end = size; end > 0;) {
    const size_t begin = end > kArchiveCopyStep ? end - kArchiveCopyStep : 0;
    std::memcpy(to + begin, from + begin, end - begin);
    // Whole pages only, all inside the copied stretch; a page that fails to go stays.
    const uintptr_t low = (reinterpret_cast<uintptr_t>(from + begin) + page - 1) & ~(page - 1);
    const uintptr_t high = reinterpret_cast<uintptr_t>(from + end) & ~(page - 1);
    if (high > low) (void)madvise(reinterpret_cast<void*>(low), high - low, MADV_DONTNEED);
    end = begin;
  }
  std::string().swap(archive);
  return bytes;
}

constexpr Parameter kOptionalPath[] = {{"path", false}};
constexpr Parameter kPath[] = {{"path", true}};
constexpr Parameter kBytes[] = {{"bytes", true}};

constexpr Signature kNew{"Document", "__new__", kOptionalPath, {}};
constexpr Signature kOpen{"Document", "open", kPath, {}};
constexpr Signature kFromBytes{"Document", "from_bytes", kBytes, {}};
constexpr Signature kSave{"Document", "save", kPath, {}};

PyResult<PyRef> document_from(PyTypeObject* type, PyResult<DocumentModelPtr> model) {
  if (!model) return Err(std::move(model).error());
  return new_document_object(type, std::move(model).value());
}

PyResult<PyTypeObject*> document_type() { return class_type_in_call(ClassId::Document); }

// The type check of an argument that must be an instance of `type`, with the note
// naming the parameter on failure.
PyResult<void> expect_instance(PyObject* value, PyTypeObject* type, const char* expected, const char* param) {
  if (PyObject_TypeCheck(value, type)) return Ok{};
  PyResult<void> refused = raise_not_instance(value, expected);
  add_argument_note(param);
  return refused;
}

PyObject* document_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kNew, args, kwargs, values));
    if (values[0] == nullptr || values[0] == Py_None) return document_from(type, blank_document_model());
    TAVRO_ASSIGN_OR_RETURN(std::string path, extract_path(values[0], "path"));
    return document_from(type, open_document_model(path));
  });
}

PyObject* document_open(PyObject*, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kOpen, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(std::string path, extract_path(values[0], "path"));
    TAVRO_ASSIGN_OR_RETURN(PyTypeObject * type, document_type());
    return document_from(type, open_document_model(path));
  });
}

PyObject* document_from_bytes(PyObject*, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kFromBytes, args, kwargs, values));
    TAVRO_TRY(expect_instance(values[0], &PyBytes_Type, "bytes", "bytes"));
    char* data = nullptr;
    Py_ssize_t size = 0;
    if (PyBytes_AsStringAndSize(values[0], &data, &size) != 0) return python_error();
    TAVRO_ASSIGN_OR_RETURN(PyTypeObject * type, document_type());
    // Read in place: the bytes object outlives the call, and the reader copies what it keeps.
    return document_from(type, document_model_from_bytes(std::string_view(data, static_cast<size_t>(size))));
  });
}

PyObject* document_save(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kSave, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(std::string path, extract_path(values[0], "path"));
    const document::WordDocument& document = document_of(self);
    // The exclusive borrow keeps every other thread off the document while the lock
    // is released; the error is mapped once the lock is back.
    Result<void, document::DocumentError> saved =
        without_interpreter_lock([&] { return save_document_to_file(document, path); });
    if (!saved) return map_document_error(saved.error());
    return PyRef::borrow(Py_None);
  });
}

PyObject* document_to_bytes(PyObject* self, PyObject*) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive(borrow_flag(self)));
    const document::WordDocument& document = document_of(self);
    Result<std::string, document::DocumentError> archive =
        without_interpreter_lock([&] { return document::serialize_document_to_bytes(document); });
    if (!archive) return map_document_error(archive.error());
    PyObject* bytes = bytes_of_spent_archive(*archive);
    if (bytes == nullptr) return python_error();
    return PyRef(bytes);
  });
}

void document_dealloc(PyObject* self) {
  detail::FrameScope scope;
  DocumentObject* doc = document_object(self);
  doc->model.~DocumentModelPtr();
  doc->base.borrow.~BorrowFlag();
  free_instance(self);
}

template <class F>
PyCFunction entry(F* function) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

constexpr int kArgs = METH_VARARGS | METH_KEYWORDS;

PyMethodDef document_methods[] = {
    {"open", entry(&document_open), kArgs | METH_STATIC, "open(path)\n--\n\n"},
    {"from_bytes", entry(&document_from_bytes), kArgs | METH_STATIC, "from_bytes(bytes)\n--\n\n"},
    {"save", entry(&document_save), kArgs, "save($self, path)\n--\n\n"},
    {"to_bytes", entry(&document_to_bytes), METH_NOARGS, "to_bytes($self)\n--\n\n"},
    {"to_pdf", entry(&document_to_pdf), METH_NOARGS, "to_pdf($self)\n--\n\n"},
    {"render_page_to_png", entry(&document_render_page_to_png), kArgs,
     "render_page_to_png($self, page_index, dpi=150.0)\n--\n\n"},
    {"render_all_pages", entry(&document_render_all_pages), kArgs,
     "render_all_pages($self, dpi=150.0)\n--\n\n"},
    {"render_pages", entry(&document_render_pages), kArgs,
     "render_pages($self, *, dpi=150.0, format=\"png\", quality=90, transparent=False, pages=None)\n--\n\n"},
    {"compare", entry(&document_compare), kArgs, "compare($self, edited, author, timestamp)\n--\n\n"},
    {"add_comment", entry(&document_add_comment), kArgs,
     "add_comment($self, range, *, author, text, initials=None)\n--\n\n"},
    {"reply_to", entry(&document_reply_to), kArgs,
     "reply_to($self, parent_id, *, author, text)\n--\n\n"},
    {"resolve_comment", entry(&document_resolve_comment), kArgs,
     "resolve_comment($self, id, *, resolved=True)\n--\n\n"},
    {"remove_comment", entry(&document_remove_comment), kArgs,
     "remove_comment($self, id)\n--\n\n"},
    {"layout", entry(&document_layout), METH_NOARGS, "layout($self)\n--\n\n"},
    {"layout_page", entry(&document_layout_page), kArgs, "layout_page($self, page_index)\n--\n\n"},
    {"rebuild_toc", entry(&document_rebuild_toc), METH_NOARGS,
     "rebuild_toc($self)\n--\n\n"},
    {"add_paragraph", entry(&document_add_paragraph), kArgs, "add_paragraph($self, text)\n--\n\n"},
    {"add_table", entry(&document_add_table), kArgs, "add_table($self, rows, cols)\n--\n\n"},
    {"remove_content", entry(&document_remove_content), kArgs, "remove_content($self, index)\n--\n\n"},
    {"_resolve_revisions", entry(&document_resolve_revisions), kArgs, "_resolve_revisions($self, reject=False)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef document_getset[] = {
    {"comments", &document_comments, nullptr, nullptr, nullptr},
    {"sections", &document_sections, nullptr, nullptr, nullptr},
    {"styles", &document_styles, nullptr, nullptr, nullptr},
    {"stories", &document_stories, nullptr, nullptr, nullptr},
    {"story_items", &document_story_items, nullptr, nullptr, nullptr},
    {"header_footer_variants", &document_header_footer_variants, nullptr, nullptr, nullptr},
    {"hyperlinks", &document_hyperlinks, nullptr, nullptr, nullptr},
    {"paragraphs", &document_paragraphs, nullptr, nullptr, nullptr},
    {"tables", &document_tables, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

PyResult<PyRef> new_document_object(PyTypeObject* type, DocumentModelPtr model) {
  TAVRO_ASSIGN_OR_RETURN(PyRef object, allocate_instance(type));
  DocumentObject* doc = document_object(object.get());
  new (&doc->base.borrow) BorrowFlag();
  doc->revision = 0;
  new (&doc->model) DocumentModelPtr(std::move(model));
  return object;
}

ClassShape document_class_shape() {
  return ClassShape{"Document",
                   "Document(path=None)\n--\n\n",
                   static_cast<int>(sizeof(DocumentObject)),
                   {{Py_tp_new, reinterpret_cast<void*>(&document_new)},
                    {Py_tp_dealloc, reinterpret_cast<void*>(&document_dealloc)}},
                   document_methods,
                   document_getset};
}

}  // namespace tavro::python

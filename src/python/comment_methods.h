// The comment members of Document: add_comment, reply_to, resolve_comment,
// remove_comment and the comments property.
// Tested by tests/python/test_comments.py.
//
// The edits borrow the document exclusively and keep the interpreter lock; a successful
// edit raises the document's revision by one, so existing handles go stale, and one that
// fails or finds no comment leaves the document and its revision as they were.
#ifndef TAVRO_PYTHON_COMMENT_METHODS_H_
#define TAVRO_PYTHON_COMMENT_METHODS_H_

#include <Python.h>

namespace tavro::python {

// "add_comment($self, range, *, author, text, initials=None)" -> the new id.
PyObject* document_add_comment(PyObject* self, PyObject* args, PyObject* kwargs);
// "reply_to($self, parent_id, *, author, text)" -> the reply's id.
PyObject* document_reply_to(PyObject* self, PyObject* args, PyObject* kwargs);
// "resolve_comment($self, id, *, resolved=True)" -> whether the comment exists.
PyObject* document_resolve_comment(PyObject* self, PyObject* args, PyObject* kwargs);
// "remove_comment($self, id)" -> whether the comment existed.
PyObject* document_remove_comment(PyObject* self, PyObject* args, PyObject* kwargs);
// The comments property: a tuple of Comment values in the order of the comments part.
PyObject* document_comments(PyObject* self, void* closure);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_COMMENT_METHODS_H_

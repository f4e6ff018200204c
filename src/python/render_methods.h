// Document.render_page_to_png(), render_all_pages() and render_pages(): raster images
// of the pages of the output-mode layout, the one to_pdf() draws.
// Tested by tests/python/test_render.py.
//
// Each takes a shared borrow of the document before its arguments are converted and
// releases the interpreter lock while the document is laid out (or its cached output
// layout is taken) and the pages are painted and encoded; the bytes objects are made
// once the lock is back. Pages are painted and encoded one at a time, so only the
// encoded files accumulate.
//
//   pngs = doc.render_pages(dpi=96, pages=[2, 0])
//   tiff = doc.render_pages(format="tiff")
#ifndef TAVRO_PYTHON_RENDER_METHODS_H_
#define TAVRO_PYTHON_RENDER_METHODS_H_

#include <Python.h>

namespace tavro::python {

// render_page_to_png(page_index, dpi=150.0): bytes of one PNG on white, or None past
// the last page and whenever the page cannot be painted or encoded (a dpi that gives
// no pixels included). Errors: conversion errors, LayoutError of the layout.
PyObject* document_render_page_to_png(PyObject* self, PyObject* args, PyObject* kwargs);

// render_all_pages(dpi=150.0): a list of PNG files on white, one per page, the list
// index being the page index. Errors: conversion errors; LayoutError of the layout,
// and "raster export error: {}" for a dpi that is not finite and positive or the first
// page that cannot be painted or encoded (no page is ever left out).
PyObject* document_render_all_pages(PyObject* self, PyObject* args, PyObject* kwargs);

// render_pages(*, dpi=150.0, format="png", quality=90, transparent=False, pages=None):
// a list of PNG or JPEG files in selection order, or the bytes of one TIFF holding the
// selected pages. Errors: conversion errors; TavroError "unknown raster format {},
// expected png, jpeg, or tiff" before any layout; LayoutError of the layout, then
// "raster export error: {}" for an invalid dpi, an empty selection, a JPEG quality
// outside 1..100, an index out of range or repeated (the first offending position
// decides), and the encoders' failures.
PyObject* document_render_pages(PyObject* self, PyObject* args, PyObject* kwargs);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_RENDER_METHODS_H_

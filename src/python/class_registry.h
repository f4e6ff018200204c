// The module's 34 classes: their identities, the shape of each type object, and the
// one-time creation of the type objects.
// Tested by tests/python/test_module.py.
//
// Every class is a heap type made by PyType_FromSpec with the full name
// "builtins.<name>", base object and Py_TPFLAGS_DEFAULT only: none can be subclassed,
// none is tracked by the cyclic collector, no instance has a __dict__. A class
// without a constructor of its own gets one that refuses. Type objects are created on
// the first request and kept for the process; the first 28 are added to the module at
// import, the six iterator classes come into being with their first instance.
//
//   PyTypeObject* type = class_type(ClassId::Document);  // null with an error set
#ifndef TAVRO_PYTHON_CLASS_REGISTRY_H_
#define TAVRO_PYTHON_CLASS_REGISTRY_H_

#include <Python.h>

#include <cstddef>
#include <vector>

#include "python/call_frame.h"

namespace tavro::python {

// In the order in which the module adds them; the iterators last.
enum class ClassId {
  Document,
  RunPosition,
  RunRange,
  Comment,
  ComparisonDiagnostic,
  BoundingBox,
  LayoutFragment,
  LayoutPage,
  TocRebuildReport,
  Story,
  StoryItem,
  Hyperlink,
  HeaderFooterVariant,
  Section,
  Style,
  Paragraph,
  ParagraphCollection,
  Run,
  RunCollection,
  Font,
  ParagraphFormat,
  Table,
  TableCollection,
  Row,
  RowCollection,
  Cell,
  CellCollection,
  CellParagraphCollection,
  PyParagraphIterator,
  PyRunIterator,
  PyTableIterator,
  PyRowIterator,
  PyCellIterator,
  PyCellParagraphIterator,
};
inline constexpr size_t kClassCount = 34;
inline constexpr size_t kModuleClassCount = 28;  // Document .. CellParagraphCollection

// What a class family provides for one class; the registry adds the common slots.
struct ClassShape {
  const char* name;                // bare class name
  const char* doc;                 // constructor text signature "X(...)\n--\n\n", or null
  int basic_size;                  // sizeof the instance struct
  std::vector<PyType_Slot> slots;  // own slots (dealloc always; new, richcompare, ...)
  PyMethodDef* methods;            // static, null-terminated, or null
  PyGetSetDef* getset;             // static, null-terminated, or null
};

const char* class_name(ClassId id);

// The class's type object (a borrowed reference valid for the process), created on
// the first call; null with the creation error set when it cannot be made.
PyTypeObject* class_type(ClassId id);

// class_type for classes made on first use inside a call: a creation failure is
// reported through PyErr_WriteUnraisable and the call fails internally with
// "failed to create type object for `{}`".
[[nodiscard]] PyResult<PyTypeObject*> class_type_in_call(ClassId id);

// Allocates a bare instance of `type` (which may be a subtype the interpreter passed).
[[nodiscard]] PyResult<PyRef> allocate_instance(PyTypeObject* type);

// The first step of every deallocation's end: free the memory and drop the
// instance's reference to its heap type.
void free_instance(PyObject* self);

// The family shapes, defined beside each family.
ClassShape document_class_shape();
ClassShape value_class_shape(ClassId id);
ClassShape handle_class_shape(ClassId id);
ClassShape format_class_shape(ClassId id);  // Font and ParagraphFormat

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_CLASS_REGISTRY_H_

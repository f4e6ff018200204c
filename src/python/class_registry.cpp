// Tested by tests/python/test_module.py.
#include "python/class_registry.h"

#include <array>
#include <string>

#include "core/str_cat.h"

namespace tavro::python {
namespace {

// Builds the Python type objects of the module and hands them out by ClassId. A request goes
// through class_type, which looks in type_cells and on a miss has create_type take the family's
// shape, add the slots common to the classes and call PyType_FromSpec. The name, type and
// full-name arrays are all indexed by the enum's value, so this list must keep the enum's order.
// Instances come from allocate_instance and end in free_instance, which the class's own dealloc
// calls last.
constexpr std::array<const char*, kClassCount> kClassNames = {
    "Document", "RunPosition", "RunRange", "Comment", "ComparisonDiagnostic", "BoundingBox",
    "LayoutFragment", "LayoutPage", "TocRebuildReport", "Story", "StoryItem", "Hyperlink",
    "HeaderFooterVariant", "Section", "Style", "Paragraph", "ParagraphCollection", "Run",
    "RunCollection", "Font", "ParagraphFormat", "Table", "TableCollection", "Row", "RowCollection",
    "Cell", "CellCollection", "CellParagraphCollection", "PyParagraphIterator", "PyRunIterator",
    "PyTableIterator", "PyRowIterator", "PyCellIterator", "PyCellParagraphIterator",
};

// Type objects, set once each; only touched with the interpreter lock held.
std::array<PyTypeObject*, kClassCount> type_cells{};

// Full names "builtins.X", kept for the process: the type object may point into them.
std::array<std::string, kClassCount> full_names;

// A missing attribute, one that is not a str and one that cannot be encoded all give the
// placeholder, with the error cleared, so the caller can raise its own exception. The text is
// copied out before the PyRef lets go of the str that owns the buffer.
std::string attribute_text(PyObject* type, const char* attribute) {
  PyRef value(PyObject_GetAttrString(type, attribute));
  if (value && PyUnicode_Check(value.get())) {
    Py_ssize_t size = 0;
    if (const char* utf8 = PyUnicode_AsUTF8AndSize(value.get(), &size)) return std::string(utf8, size);
  }
  PyErr_Clear();
  return "<unknown>";
}

// The constructor of the classes that Python code may not create.
PyObject* refuse_new(PyTypeObject* type, PyObject*, PyObject*) {
  // One function serves every refusing class, so the name is read from the type itself: for Run
  // the message is "cannot create 'builtins.Run' instances".
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* as_object = reinterpret_cast<PyObject*>(type);
    return raise(PyExc_TypeError, str_cat({"cannot create '", attribute_text(as_object, "__module__"), ".",
                                           attribute_text(as_object, "__qualname__"), "' instances"}));
  });
}

// The sequence item slot of the collections: an integer index through the subscript.
PyObject* forward_item(PyObject* self, Py_ssize_t index) {
  // The slot is not checked for null because create_type installs this function only on classes
  // that define a subscript.
  auto subscript = reinterpret_cast<binaryfunc>(PyType_GetSlot(Py_TYPE(self), Py_mp_subscript));
  PyRef key(PyLong_FromSsize_t(index));
  if (!key) return nullptr;
  return subscript(self, key.get());
}

// The ranges rest on the enum's order: values 1 (RunPosition) to 14 (Style) are value classes, and
// from 15 (Paragraph) on they are handles. A class inserted in the wrong stretch would get its
// shape from the wrong family.
ClassShape shape_of(ClassId id) {
  if (id == ClassId::Document) return document_class_shape();
  if (id <= ClassId::Style) return value_class_shape(id);
  return handle_class_shape(id);
}

PyTypeObject* create_type(ClassId id) {
  ClassShape shape = shape_of(id);
  std::vector<PyType_Slot> slots = shape.slots;
  bool has_new = false;
  bool has_subscript = false;
  for (const PyType_Slot& slot : shape.slots) {
    has_new |= slot.slot == Py_tp_new;
    has_subscript |= slot.slot == Py_mp_subscript;
  }
  if (shape.doc != nullptr && shape.doc[0] != '\0') slots.push_back({Py_tp_doc, const_cast<char*>(shape.doc)});
  if (shape.methods != nullptr) slots.push_back({Py_tp_methods, shape.methods});
  if (shape.getset != nullptr) slots.push_back({Py_tp_getset, shape.getset});
  slots.push_back({Py_tp_base, &PyBaseObject_Type});
  // Without this slot the class would inherit object's constructor, and Python code could make
  // instances whose C++ members were never constructed.
  if (!has_new) slots.push_back({Py_tp_new, reinterpret_cast<void*>(&refuse_new)});
  if (has_subscript) slots.push_back({Py_sq_item, reinterpret_cast<void*>(&forward_item)});
  // The zero entry ends the list and must come last. slots.data() is taken only after this, since
  // a push_back may move the array.
  slots.push_back({0, nullptr});

  std::string& full = full_names[static_cast<size_t>(id)];
  full = str_cat({"builtins.", shape.name});
  PyType_Spec type_layout = {full.c_str(), shape.basic_size, 0, Py_TPFLAGS_DEFAULT, slots.data()};
  return reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&type_layout));
}

}  // namespace

const char* class_name(ClassId id) { return kClassNames[static_cast<size_t>(id)]; }

PyTypeObject* class_type(ClassId id) {
  PyTypeObject*& cell = type_cells[static_cast<size_t>(id)];
  // A failed creation leaves the cell null, so the next request tries again.
  if (cell == nullptr) cell = create_type(id);
  return cell;
}

PyResult<PyTypeObject*> class_type_in_call(ClassId id) {
  if (PyTypeObject* type = class_type(id)) return type;
  PyErr_WriteUnraisable(nullptr);
  return internal_failure(str_cat({"failed to create type object for `", class_name(id), "`"}));
}

PyResult<PyRef> allocate_instance(PyTypeObject* type) {
  // The memory comes back without its C++ members constructed; the caller must placement-new them,
  // as new_document_object does.
  auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
  PyRef object(alloc(type, 0));
  if (!object) return python_error();
  return object;
}

void free_instance(PyObject* self) {
  // The type is read first because self is gone after free_slot. C++ members must already have
  // been destroyed by the caller.
  PyTypeObject* type = Py_TYPE(self);
  auto free_slot = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_slot(self);
  Py_DECREF(type);
}

}  // namespace tavro::python

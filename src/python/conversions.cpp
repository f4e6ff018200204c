// Tested through tests/python/test_document.py (the exception lookup), test_handles.py
// (stale handles, refused text) and test_enum.py (enumeration members).
#include "python/conversions.h"

#include <optional>
#include <string>

#include "core/str_cat.h"
#include "python/arguments.h"
#include "xml/forbidden_character.h"

namespace tavro::python {
namespace {

// Connects C++ code with the Python package tavro, turning errors into its exceptions and numbers
// or text into its objects. This lookup is shared by both directions: document errors pass through
// exception_class_of to package_exception, while values are made by calling the class found. A
// returned failure means that a Python exception is already set, so the functions must run with
// the interpreter lock held. Text on its way into the model is converted and checked here as well.
PyResult<PyRef> package_attribute(const char* name) {
  PyRef package_name(PyUnicode_FromString("tavro"));
  if (!package_name) return python_error();
  PyRef package(PyImport_Import(package_name.get()));
  if (!package) return python_error();
  PyRef attribute(PyObject_GetAttrString(package.get(), name));
  if (!attribute) return python_error();
  return attribute;
}

// Takes over the number and checks it first, so callers can pass the result of a PyLong
// constructor unchecked and no import runs with an error pending.
PyResult<PyRef> call_with_integer(const char* name, PyRef number) {
  if (!number) return python_error();
  TAVRO_ASSIGN_OR_RETURN(PyRef callable, package_attribute(name));
  PyRef result(PyObject_CallFunctionObjArgs(callable.get(), number.get(), nullptr));
  if (!result) return python_error();
  return result;
}

}  // namespace

Err<CallFailure> package_exception(std::string_view class_name, std::string_view message) {
  std::string name(class_name);
  // The copy supplies the terminating null that the attribute lookup needs and a string_view does
  // not promise.
  PyResult<PyRef> cls = package_attribute(name.c_str());
  if (!cls || !PyType_Check(cls->get())) {
    // The lookup's own error is dropped: the caller is owed this message, not that one.
    PyErr_Clear();
    return raise(PyExc_RuntimeError, message);
  }
  if (!PyExceptionClass_Check(cls->get())) return raise(PyExc_TypeError, "exceptions must derive from BaseException");
  return raise(cls->get(), message);
}

const char* exception_class_of(document::DocumentErrorKind kind) {
  using document::DocumentErrorKind;
  // There is no default case, so a compiler that warns about unhandled enumerators will point out
  // a kind added later. The return after the switch covers values outside the enum.
  switch (kind) {
    case DocumentErrorKind::Opc:
    case DocumentErrorKind::Io:
    case DocumentErrorKind::NoDocumentPart:
    case DocumentErrorKind::UnavailableImageDimensions:
      return "PackageError";
    case DocumentErrorKind::Oxml:
      return "XmlError";
    case DocumentErrorKind::Layout:
    case DocumentErrorKind::Pdf:
    case DocumentErrorKind::Raster:
      return "LayoutError";
    case DocumentErrorKind::Rtf:
    case DocumentErrorKind::HtmlBodyMain:
    case DocumentErrorKind::Mhtml:
    case DocumentErrorKind::Odt:
    case DocumentErrorKind::InvalidEmbeddedMutation:
    case DocumentErrorKind::Story:
    case DocumentErrorKind::Other:
      return "TavroError";
  }
  return "TavroError";
}

Err<CallFailure> map_document_error(const document::DocumentError& error) {
  return package_exception(exception_class_of(error.kind()), document::error_text(error));
}

Err<CallFailure> stale_element_error(const StaleHandleReport& report) {
  // With kind "paragraph", created_at 3 and current 4 the text begins "paragraph handle was
  // created at document revision 3, but the document is now at revision 4", and the hint ends it.
  return package_exception(
      "StaleElementError",
      str_cat({report.kind, " handle was created at document revision ", decimal(report.created_at),
               ", but the document is now at revision ", decimal(report.current),
               " (a structural change invalidated it). ", report.refetch_hint}));
}

PyResult<void> check_xml_text(std::string_view text, std::string_view name) {
  const std::optional<char32_t> forbidden = xml::find_forbidden_character(text);
  if (!forbidden) return Ok{};
  // Raised before the note is added, since the note goes onto the exception that is set.
  Err<CallFailure> refused = raise(PyExc_ValueError, xml::forbidden_character_text(*forbidden));
  if (!name.empty()) add_argument_note(name);
  return refused;
}

PyResult<std::string> extract_xml_text(PyObject* value, std::string_view name) {
  PyResult<std::string> text = text_of(value);
  if (!text) {
    // The note is added here only for a failed conversion; check_xml_text adds its own, so neither
    // failure gets the note twice.
    add_argument_note(name);
    return text;
  }
  TAVRO_TRY(check_xml_text(*text, name));
  return text;
}

PyResult<PyRef> package_enum_member(const char* enumeration, int32_t value) {
  return call_with_integer(enumeration, PyRef(PyLong_FromLong(value)));
}

PyResult<PyRef> package_length(int64_t emu) { return call_with_integer("Length", PyRef(PyLong_FromLongLong(emu))); }

PyResult<PyRef> package_rgb_color(std::string_view hex) {
  TAVRO_ASSIGN_OR_RETURN(PyRef cls, package_attribute("RGBColor"));
  // Built from pointer and length because the view need not be null-terminated.
  PyRef text(PyUnicode_FromStringAndSize(hex.data(), static_cast<Py_ssize_t>(hex.size())));
  if (!text) return python_error();
  PyRef result(PyObject_CallMethod(cls.get(), "from_string", "O", text.get()));
  if (!result) return python_error();
  return result;
}

}  // namespace tavro::python

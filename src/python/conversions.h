// Errors and values of the Python package `tavro`, which lies outside the module: its
// exception classes, Length and the enumerations, looked up by name at every use.
// Tested through tests/python/test_document.py (the exception lookup), test_handles.py
// (stale handles, refused text) and test_enum.py (enumeration members).
//
// Nothing is cached: each use imports "tavro" (a dictionary lookup once it is loaded)
// and reads the attribute again, so a package that replaces a class at run time is
// honoured at the next use. An exception class that cannot be found falls back to
// RuntimeError with the same message, so the caller still sees the text.
//
//   return package_exception("PackageError", "document has no main document part");
#ifndef TAVRO_PYTHON_CONVERSIONS_H_
#define TAVRO_PYTHON_CONVERSIONS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "document/document_error.h"
#include "python/call_frame.h"

namespace tavro::python {

// Sets the named exception class of `tavro` with the message as its one argument;
// RuntimeError when the package cannot be imported or the name is not a class;
// TypeError "exceptions must derive from BaseException" for a class that is not one.
Err<CallFailure> package_exception(std::string_view class_name, std::string_view message);

// The exception class of `tavro` for each variant of DocumentError: PackageError for
// Opc, Io, NoDocumentPart and UnavailableImageDimensions; XmlError for Oxml;
// LayoutError for Layout, Pdf and Raster; TavroError for the rest.
const char* exception_class_of(document::DocumentErrorKind kind);

// Sets the exception of the error's class with its text form as the message.
Err<CallFailure> map_document_error(const document::DocumentError& error);

// What a stale handle reports.
struct StaleHandleReport {
  std::string kind;          // "paragraph", "run", ...
  std::string refetch_hint;  // "Re-fetch it with doc.paragraphs[i]."
  uint64_t created_at = 0;   // the revision the handle was made at
  uint64_t current = 0;      // the document's revision now
};
// StaleElementError "{kind} handle was created at document revision {}, but the
// document is now at revision {} (a structural change invalidated it). {hint}".
Err<CallFailure> stale_element_error(const StaleHandleReport& report);

// Refuses text that XML 1.0 cannot carry before it reaches the model, so that nothing is
// stored that a save would have to drop or could not write: ValueError "text holds
// U+XXXX, a character XML 1.0 does not allow" naming the first such character, with the
// note "while processing '{name}'" when `name` (the argument or property) is not empty.
// Every setter and method that stores text from Python calls it after converting it.
[[nodiscard]] PyResult<void> check_xml_text(std::string_view text, std::string_view name);
// A str argument or property value to be stored as text: text_of, then check_xml_text,
// each failure with the note naming `name`.
[[nodiscard]] PyResult<std::string> extract_xml_text(PyObject* value, std::string_view name);

// `tavro.<enumeration>(value)`, or the error of the import, the lookup or the call.
[[nodiscard]] PyResult<PyRef> package_enum_member(const char* enumeration, int32_t value);
// `tavro.Length(emu)`, or the error on the way.
[[nodiscard]] PyResult<PyRef> package_length(int64_t emu);
// `tavro.RGBColor.from_string(hex)`, or the error of the import, a lookup or the call.
[[nodiscard]] PyResult<PyRef> package_rgb_color(std::string_view hex);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_CONVERSIONS_H_

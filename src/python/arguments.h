// Matching the arguments of a call to a member's parameters, with the TypeError texts
// callers see, and the conversions of single arguments that several members share.
// Tested by tests/python/test_call_frame.py.
//
// Matching takes the positional arguments in order, then each keyword by name
// (keyword-only parameters first), and reports missing required parameters after
// that; nothing is converted yet. It allocates only to build an error message.
//
//   constexpr Parameter kSaveParams[] = {{"path", true}};
//   constexpr Signature kSave{"Document", "save", kSaveParams, {}};
//   PyObject* values[1];
//   TAVRO_TRY(match_arguments(kSave, args, kwargs, values));
#ifndef TAVRO_PYTHON_ARGUMENTS_H_
#define TAVRO_PYTHON_ARGUMENTS_H_

#include <Python.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "python/call_frame.h"

namespace tavro::python {

struct Parameter {
  const char* name;
  bool required;
};

// A member's parameters: the positional-or-keyword ones (the required ones first),
// then the keyword-only ones. None is positional-only.
struct Signature {
  const char* class_name;  // "Document"
  const char* member;      // "save", or "__new__" for a constructor
  std::span<const Parameter> positional;
  std::span<const Parameter> keyword_only;

  size_t size() const { return positional.size() + keyword_only.size(); }
};

// "Document.save()": the name every matching message starts with.
std::string full_name(const Signature& signature);

// Fills `values` (one slot per parameter, positional ones first) with borrowed
// references, null for a parameter not given. Fails with TypeError:
//   "{} takes {} positional arguments but {} {} given" (every positional parameter
//   required) or "{} takes from {} to {} positional arguments but {} {} given";
//   "{} got multiple values for argument '{}'"; "{} got an unexpected keyword
//   argument '{}'"; "{} missing {} required positional|keyword argument(s): {}".
[[nodiscard]] PyResult<void> match_arguments(const Signature& signature, PyObject* args, PyObject* kwargs,
                                             std::span<PyObject*> values);

// n in decimal. (Not std::to_string: its digit table would be a symbol the module
// exports, where only PyInit__tavro may be.)
std::string decimal(uint64_t n);

// The name of an object's type, as the interpreter prints it ("int").
std::string type_name(PyObject* object);
// TypeError "'{}' object is not an instance of '{}'", or "'None' is not an instance
// of '{}'" for None.
Err<CallFailure> raise_not_instance(PyObject* value, std::string_view expected);

// The result unchanged; a Python error in it gets the note "while processing '{name}'".
template <class T>
PyResult<T> noted(PyResult<T> result, std::string_view name) {
  if (!result && result.error().kind == CallFailure::Kind::PythonError) add_argument_note(name);
  return result;
}

// The argument conversions of the value-class constructors. On failure the error is
// set with the note naming `name`. A null or None value reads as absent where the
// result is optional.
[[nodiscard]] PyResult<std::optional<std::string>> extract_optional_text(PyObject* value, std::string_view name);
[[nodiscard]] PyResult<std::optional<bool>> extract_optional_bool(PyObject* value, std::string_view name);
[[nodiscard]] PyResult<bool> extract_bool(PyObject* value, std::string_view name);
// An integer (or an object with __index__) from `min` to `max`: the interpreter's
// TypeError for other objects, OverflowError "out of range integral type conversion
// attempted" outside the range. No note is added.
[[nodiscard]] PyResult<int64_t> integer_in_range(PyObject* value, int64_t min, int64_t max);
// OverflowError "out of range integral type conversion attempted" outside 0..2**32-1.
[[nodiscard]] PyResult<std::optional<uint32_t>> extract_optional_u32(PyObject* value, std::string_view name);
// The interpreter's OverflowError when the integer does not fit 64 signed bits.
[[nodiscard]] PyResult<std::optional<int64_t>> extract_optional_i64(PyObject* value, std::string_view name);

// An int (or __index__ object) from -2**31 to 2**31-1: OverflowError "out of range
// integral type conversion attempted" outside, the interpreter's TypeError for other
// objects. int32_of adds no note; extract_i32 notes `name`.
[[nodiscard]] PyResult<int32_t> int32_of(PyObject* value);
[[nodiscard]] PyResult<int32_t> extract_i32(PyObject* value, std::string_view name);

// A required non-negative integer (an int or an object with __index__) as unsigned 64
// bits: the interpreter's TypeError for other objects and its OverflowError for a
// negative value or one beyond 64 bits. u64_of adds no note; extract_u64 notes `name`.
[[nodiscard]] PyResult<uint64_t> u64_of(PyObject* value);
[[nodiscard]] PyResult<uint64_t> extract_u64(PyObject* value, std::string_view name);

// A sequence of non-negative integers (each as u64_of reads it), in order; no note is
// added. A str, though a sequence of characters, is refused with TypeError "a str is
// not a sequence of indices", any other non-sequence with TypeError "'{}' object is not
// a sequence".
[[nodiscard]] PyResult<std::vector<uint64_t>> index_list_of(PyObject* value);

// Anything the interpreter turns into a float (float, int, __float__ or __index__
// objects); its TypeError otherwise, with the note naming `name`.
[[nodiscard]] PyResult<double> extract_f64(PyObject* value, std::string_view name);

// The message of a value outside a fixed-width integer type.
inline constexpr std::string_view kIntegerRangeMessage = "out of range integral type conversion attempted";

// A str as UTF-8 (no note added). TypeError for other objects; the interpreter's
// UnicodeEncodeError for lone surrogates.
[[nodiscard]] PyResult<std::string> text_of(PyObject* value);

// A path argument: os.fspath of the value, which must give a str, encoded with the
// file-system encoding. The os.fspath TypeError for other objects, the type-mismatch
// TypeError for bytes, ValueError for a path holding a NUL character; each with the
// note naming `name`.
[[nodiscard]] PyResult<std::string> extract_path(PyObject* value, std::string_view name);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_ARGUMENTS_H_

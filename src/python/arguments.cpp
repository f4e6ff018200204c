// Tested by tests/python/test_call_frame.py.
#include "python/arguments.h"

#include <cstdio>
#include <vector>

#include "core/str_cat.h"

namespace tavro::python {
namespace {

// 'a'; 'a' and 'b'; 'a', 'b', and 'c'.
std::string quoted_list(const std::vector<const char*>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    // The separator goes in front of each name but the first; exactly two names are joined without
    // a comma.
    if (i > 0) out += names.size() == 2 ? " and " : (i + 1 == names.size() ? ", and " : ", ");
    out += str_cat({"'", names[i], "'"});
  }
  return out;
}

Err<CallFailure> type_error(const std::string& message) { return raise(PyExc_TypeError, message); }

// params and values run in parallel, values[i] being the argument for params[i], and null means
// not given. Every gap is collected before failing, so one error names them all, as in "missing 2
// required positional arguments: 'a' and 'b'".
PyResult<void> check_missing(const Signature& signature, std::span<const Parameter> params,
                             std::span<PyObject* const> values, std::string_view kind) {
  std::vector<const char*> missing;
  for (size_t i = 0; i < params.size(); ++i) {
    if (params[i].required && values[i] == nullptr) missing.push_back(params[i].name);
  }
  if (missing.empty()) return Ok{};
  return type_error(str_cat({full_name(signature), " missing ", decimal(missing.size()), " required ", kind,
                             missing.size() == 1 ? " argument: " : " arguments: ", quoted_list(missing)}));
}

// Which slot a keyword fills, or nothing.
std::optional<size_t> keyword_slot(const Signature& signature, std::string_view key) {
  // Keyword-only slots follow the positional ones: with 2 positional parameters, the second
  // keyword-only one has slot 3. match_arguments splits values at the same point.
  for (size_t i = 0; i < signature.keyword_only.size(); ++i) {
    if (key == signature.keyword_only[i].name) return signature.positional.size() + i;
  }
  for (size_t i = 0; i < signature.positional.size(); ++i) {
    if (key == signature.positional[i].name) return i;
  }
  return std::nullopt;
}

// A number beyond 64 bits keeps Python's own OverflowError, unlike in integer_in_range. The result
// is already optional so that extract_optional_i64 can return it directly.
PyResult<std::optional<int64_t>> read_i64(PyObject* value) {
  PyRef index(PyNumber_Index(value));
  if (!index) return python_error();
  int64_t n = PyLong_AsLongLong(index.get());
  // -1 is both a valid value and the error signal; only a pending exception tells them apart.
  if (n == -1 && PyErr_Occurred() != nullptr) return python_error();
  return std::optional<int64_t>(n);
}

}  // namespace

std::string decimal(uint64_t n) {
  // The largest 64-bit number has 20 digits, so it fits with its terminator.
  char digits[24];
  int size = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(n));
  return std::string(digits, static_cast<size_t>(size));
}

std::string full_name(const Signature& signature) {
  return str_cat({signature.class_name, ".", signature.member, "()"});
}

// Fills one slot per parameter, positional ones first, then keyword-only; values must have room
// for both. The pointers stored are borrowed from args and kwargs, so they are good only while
// those are alive, and an optional parameter that was not given stays null.
PyResult<void> match_arguments(const Signature& signature, PyObject* args, PyObject* kwargs,
                               std::span<PyObject*> values) {
  // Null is the mark for "not given" that the duplicate and missing checks below rely on, so stale
  // contents must go first.
  for (PyObject*& v : values) v = nullptr;
  Py_ssize_t given = args == nullptr ? 0 : PyTuple_Size(args);
  if (given < 0) return python_error();
  size_t positional = signature.positional.size();
  if (static_cast<size_t>(given) > positional) {
    // Counts the leading required parameters, which presumes that they precede the optional ones.
    // With 1 required of 3, four arguments give "takes from 1 to 3 positional arguments but 4 were
    // given".
    size_t required = 0;
    while (required < positional && signature.positional[required].required) ++required;
    std::string taken = required == positional
                            ? decimal(positional)
                            : str_cat({"from ", decimal(required), " to ", decimal(positional)});
    return type_error(str_cat({full_name(signature), " takes ", taken, " positional arguments but ",
                               decimal(static_cast<size_t>(given)), given == 1 ? " was" : " were", " given"}));
  }
  for (Py_ssize_t i = 0; i < given; ++i) values[static_cast<size_t>(i)] = PyTuple_GetItem(args, i);

  if (kwargs != nullptr) {
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t pos = 0;
    while (PyDict_Next(kwargs, &pos, &key, &value)) {
      if (!PyUnicode_Check(key)) return type_error(str_cat({full_name(signature), " keywords must be strings"}));
      Py_ssize_t size = 0;
      // The buffer belongs to the key object, so the view needs no copy while the key is alive.
      // Text with lone surrogates cannot be encoded and fails here.
      const char* utf8 = PyUnicode_AsUTF8AndSize(key, &size);
      if (utf8 == nullptr) return python_error();
      std::string_view name(utf8, static_cast<size_t>(size));
      std::optional<size_t> slot = keyword_slot(signature, name);
      if (!slot) {
        return type_error(str_cat({full_name(signature), " got an unexpected keyword argument '", name, "'"}));
      }
      // A filled slot means that the parameter was already passed by position.
      if (values[*slot] != nullptr) {
        return type_error(str_cat({full_name(signature), " got multiple values for argument '", name, "'"}));
      }
      values[*slot] = value;
    }
  }
  // Runs after the keywords are placed, since a keyword may fill a positional parameter. Missing
  // positional arguments are reported before missing keyword-only ones.
  TAVRO_TRY(check_missing(signature, signature.positional, values.first(positional), "positional"));
  return check_missing(signature, signature.keyword_only, values.subspan(positional), "keyword");
}

std::string type_name(PyObject* object) {
  PyRef name(PyType_GetName(Py_TYPE(object)));
  if (name) {
    Py_ssize_t size = 0;
    if (const char* utf8 = PyUnicode_AsUTF8AndSize(name.get(), &size)) return std::string(utf8, size);
  }
  // The name is only used to word another error, so a failure to get it is cleared and replaced by
  // a placeholder.
  PyErr_Clear();
  return "<unknown>";
}

Err<CallFailure> raise_not_instance(PyObject* value, std::string_view expected) {
  // None is named by itself; its type name would give "'NoneType' object" instead.
  if (value == Py_None) return type_error(str_cat({"'None' is not an instance of '", expected, "'"}));
  return type_error(str_cat({"'", type_name(value), "' object is not an instance of '", expected, "'"}));
}

PyResult<std::string> text_of(PyObject* value) {
  if (!PyUnicode_Check(value)) return raise_not_instance(value, "str");
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(value, &size);
  if (utf8 == nullptr) return python_error();
  // Copied with its explicit length, so the result outlives the Python object and keeps embedded
  // NULs.
  return std::string(utf8, static_cast<size_t>(size));
}

PyResult<std::optional<std::string>> extract_optional_text(PyObject* value, std::string_view name) {
  // An omitted argument and an explicit None both count as absent.
  if (value == nullptr || value == Py_None) return std::optional<std::string>();
  PyResult<std::string> text = noted(text_of(value), name);
  if (!text) return Err(std::move(text).error());
  return std::optional<std::string>(std::move(text).value());
}

PyResult<bool> extract_bool(PyObject* value, std::string_view name) {
  // Only True and False pass; 0, 1 and other objects with a truth value are refused.
  if (!PyBool_Check(value)) return noted<bool>(raise_not_instance(value, "bool"), name);
  return value == Py_True;
}

PyResult<std::optional<bool>> extract_optional_bool(PyObject* value, std::string_view name) {
  if (value == nullptr || value == Py_None) return std::optional<bool>();
  TAVRO_ASSIGN_OR_RETURN(bool flag, extract_bool(value, name));
  return std::optional<bool>(flag);
}

PyResult<int64_t> integer_in_range(PyObject* value, int64_t min, int64_t max) {
  // Accepts integers and objects with __index__, so 3.0 is a TypeError while True counts as 1.
  PyRef index(PyNumber_Index(value));
  if (!index) return python_error();
  int overflow = 0;
  long long n = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
  if (n == -1 && PyErr_Occurred() != nullptr) return python_error();
  // A number beyond 64 bits comes back as -1 with overflow set and no exception pending. Without
  // the overflow test, 2**70 would be taken for -1 wherever the range includes it.
  if (overflow != 0 || n < min || n > max) return raise(PyExc_OverflowError, kIntegerRangeMessage);
  return int64_t{n};
}

PyResult<std::optional<uint32_t>> extract_optional_u32(PyObject* value, std::string_view name) {
  if (value == nullptr || value == Py_None) return std::optional<uint32_t>();
  // The upper bound fits in int64_t, so the range check makes the narrowing below lossless.
  PyResult<int64_t> n = noted(integer_in_range(value, 0, UINT32_MAX), name);
  if (!n) return Err(std::move(n).error());
  return std::optional<uint32_t>(static_cast<uint32_t>(*n));
}

PyResult<int32_t> int32_of(PyObject* value) {
  PyRef index(PyNumber_Index(value));
  if (!index) return python_error();
  int overflow = 0;
  long long n = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
  if (n == -1 && PyErr_Occurred() != nullptr) return python_error();
  if (overflow != 0 || n < INT32_MIN || n > INT32_MAX) return raise(PyExc_OverflowError, kIntegerRangeMessage);
  return static_cast<int32_t>(n);
}

PyResult<int32_t> extract_i32(PyObject* value, std::string_view name) { return noted(int32_of(value), name); }

PyResult<std::optional<int64_t>> extract_optional_i64(PyObject* value, std::string_view name) {
  if (value == nullptr || value == Py_None) return std::optional<int64_t>();
  return noted(read_i64(value), name);
}

PyResult<uint64_t> u64_of(PyObject* value) {
  PyRef index(PyNumber_Index(value));
  if (!index) return python_error();
  const unsigned long long n = PyLong_AsUnsignedLongLong(index.get());
  // The all-ones result is also the valid value 2**64 − 1, hence the look for a pending exception.
  // Negative numbers raise OverflowError.
  if (n == static_cast<unsigned long long>(-1) && PyErr_Occurred() != nullptr) return python_error();
  return static_cast<uint64_t>(n);
}

PyResult<uint64_t> extract_u64(PyObject* value, std::string_view name) { return noted(u64_of(value), name); }

PyResult<std::vector<uint64_t>> index_list_of(PyObject* value) {
  // A str is itself a sequence and would pass the next check, then fail on its first character
  // with an error about that item, or pass as an empty list if it had none.
  if (PyUnicode_Check(value)) return type_error("a str is not a sequence of indices");
  if (!PySequence_Check(value)) return type_error(str_cat({"'", type_name(value), "' object is not a sequence"}));
  const Py_ssize_t size = PySequence_Size(value);
  if (size < 0) return python_error();
  std::vector<uint64_t> indices;
  indices.reserve(static_cast<size_t>(size));
  for (Py_ssize_t i = 0; i < size; ++i) {
    // Converting an item can run Python code that changes the sequence. Each item is therefore
    // fetched anew and held by its own reference, and one that has disappeared gives an error.
    PyRef item(PySequence_GetItem(value, i));
    if (!item) return python_error();
    TAVRO_ASSIGN_OR_RETURN(uint64_t n, u64_of(item.get()));
    indices.push_back(n);
  }
  return indices;
}

PyResult<double> extract_f64(PyObject* value, std::string_view name) {
  const double x = PyFloat_AsDouble(value);
  // -1.0 is an error only with an exception pending. NaN and the infinities pass, so callers that
  // need a finite number must check.
  if (x == -1.0 && PyErr_Occurred() != nullptr) return noted<double>(python_error(), name);
  return x;
}

PyResult<std::string> extract_path(PyObject* value, std::string_view name) {
  PyRef fspath(PyOS_FSPath(value));
  if (!fspath) return noted<std::string>(python_error(), name);
  // The path protocol may also yield bytes, which are refused here.
  if (!PyUnicode_Check(fspath.get())) return noted<std::string>(raise_not_instance(fspath.get(), "str"), name);
  // Uses the file system encoding with its error handler and not strict UTF-8, so on POSIX names
  // that Python decoded with surrogate escapes get their original bytes back.
  PyRef encoded(PyUnicode_EncodeFSDefault(fspath.get()));
  if (!encoded) return noted<std::string>(python_error(), name);
  char* data = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(encoded.get(), &data, &size) != 0) return noted<std::string>(python_error(), name);
  // Copied by length while encoded still owns the bytes; building from the bare pointer would stop
  // at a NUL and hide it from the check below.
  std::string path(data, static_cast<size_t>(size));
  // A NUL would cut the path short at the system call, so that another file than the
  // one named would be opened or written.
  if (path.find('\0') != std::string::npos) {
    return noted<std::string>(raise(PyExc_ValueError, "embedded null character in path"), name);
  }
  return path;
}

}  // namespace tavro::python

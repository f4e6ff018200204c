// Tested by tests/python/test_call_frame.py.
#include "python/call_frame.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "core/str_cat.h"

namespace tavro::python {
namespace {

// How deeply this thread is inside the module while holding the interpreter lock;
// 0 inside a released section and outside the module.
thread_local long entry_count = 0;

// References dropped where the lock was not held, released at the next entry.
std::mutex pending_mutex;
std::vector<PyObject*>* pending_releases = nullptr;  // under pending_mutex; never freed
std::atomic<bool> pending_nonempty{false};

void apply_pending_releases() {
  if (!pending_nonempty.load(std::memory_order_acquire)) return;
  std::vector<PyObject*> taken;
  {
    std::lock_guard<std::mutex> lock(pending_mutex);
    if (pending_releases != nullptr) taken.swap(*pending_releases);
    pending_nonempty.store(false, std::memory_order_release);
  }
  for (PyObject* object : taken) Py_DECREF(object);
}

PyObject* internal_error = nullptr;  // the class, once made; lives for the process

constexpr const char kInternalErrorDoc[] =
    "Raised when an internal failure happens inside a call into tavro. Like SystemExit "
    "it derives from BaseException, so that it normally propagates to the top.";
constexpr const char kUnknownFailure[] = "an internal failure occurred inside a call";

}  // namespace

PyObject* internal_error_class() {
  if (internal_error == nullptr) {
    internal_error = PyErr_NewExceptionWithDoc("tavro._tavro.InternalError", kInternalErrorDoc,
                                               PyExc_BaseException, nullptr);
  }
  return internal_error;
}

Err<CallFailure> raise(PyObject* type, std::string_view message) {
  PyRef text(PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size())));
  if (text) PyErr_SetObject(type, text.get());
  return python_error();
}

Err<CallFailure> raise_unavailable(std::string_view member) {
  return raise(PyExc_NotImplementedError, str_cat({member, " is not available yet"}));
}

void add_argument_note(std::string_view name) {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  if (type == nullptr) return;
  PyErr_NormalizeException(&type, &value, &traceback);
  if (value != nullptr) {
    if (traceback != nullptr) PyException_SetTraceback(value, traceback);
    std::string note = str_cat({"while processing '", name, "'"});
    PyRef result(PyObject_CallMethod(value, "add_note", "s", note.c_str()));
    // An exception without add_note (or whose add_note fails) is raised as it is.
    if (!result) PyErr_Clear();
  }
  PyErr_Restore(type, value, traceback);
}

void release_reference(PyObject* object) {
  if (object == nullptr) return;
  if (entry_count > 0) {
    Py_DECREF(object);
    return;
  }
  std::lock_guard<std::mutex> lock(pending_mutex);
  if (pending_releases == nullptr) pending_releases = new std::vector<PyObject*>();
  pending_releases->push_back(object);
  pending_nonempty.store(true, std::memory_order_release);
}

namespace detail {

FrameScope::FrameScope() {
  ++entry_count;
  apply_pending_releases();
}

FrameScope::~FrameScope() { --entry_count; }

void report_failure(const CallFailure& failure) {
  if (failure.kind == CallFailure::Kind::PythonError) {
    // A body that failed without setting an error has broken its contract; the
    // caller must still see an exception.
    if (PyErr_Occurred() == nullptr) PyErr_SetString(PyExc_SystemError, "error return without exception set");
    return;
  }
  try {
    PyObject* cls = internal_error_class();
    if (cls == nullptr) {
      PyErr_Clear();
      PyErr_NoMemory();
      return;
    }
    const std::string& message = failure.message.empty() ? std::string(kUnknownFailure) : failure.message;
    PyErr_SetString(cls, message.c_str());
  } catch (...) {
    // Nothing may escape while a failure is being reported.
    PyErr_NoMemory();
  }
}

void report_unknown_failure() { report_failure(CallFailure{CallFailure::Kind::Internal, kUnknownFailure}); }

ReleasedLock::ReleasedLock() : saved_count_(entry_count) {
  entry_count = 0;
  state_ = PyEval_SaveThread();
}

ReleasedLock::~ReleasedLock() {
  PyEval_RestoreThread(state_);
  entry_count = saved_count_;
  apply_pending_releases();
}

}  // namespace detail
}  // namespace tavro::python

// The call frame every entry from Python passes through: per-thread bookkeeping of
// the interpreter lock, the queue of reference releases made without the lock, the
// trap that turns an internal failure into an exception instead of ending the
// process, and the sections that run with the lock released.
// Tested by tests/python/test_call_frame.py.
//
// A member body returns PyResult<T>. Its failure is either a Python error that is
// already set (python_error(), or one of the raise helpers) or an internal failure
// with a message (internal_failure()), which the frame raises as the binding's
// internal-error exception, a BaseException subclass. Turning a failure into an
// exception never fails in turn: when even that cannot be done, MemoryError is set.
//
//   PyObject* entry(PyObject* self, PyObject* args, PyObject* kwargs) {
//     return run_frame([&]() -> PyResult<PyRef> { ... });
//   }
#ifndef TAVRO_PYTHON_CALL_FRAME_H_
#define TAVRO_PYTHON_CALL_FRAME_H_

#include <Python.h>

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"
#include "python/py_ref.h"

namespace tavro::python {

struct CallFailure {
  enum class Kind {
    PythonError,  // the interpreter's error indicator holds the exception
    Internal,     // a broken expectation of the binding, raised as the internal error
  };
  Kind kind;
  std::string message;  // Internal only
};

template <class T>
using PyResult = Result<T, CallFailure>;

// The Python error is already set.
inline Err<CallFailure> python_error() { return Err(CallFailure{CallFailure::Kind::PythonError, {}}); }
inline Err<CallFailure> internal_failure(std::string message) {
  return Err(CallFailure{CallFailure::Kind::Internal, std::move(message)});
}
// Sets `type` with the message as its one argument and returns the failure.
Err<CallFailure> raise(PyObject* type, std::string_view message);
// NotImplementedError for a member whose subsystem is not available yet.
Err<CallFailure> raise_unavailable(std::string_view member);

// The internal-error exception class (created once, kept for the process), or null
// with a Python error set when it cannot be made.
PyObject* internal_error_class();

// Adds "while processing '{name}'" to the pending exception through its add_note;
// when that is impossible the exception stays as it is.
void add_argument_note(std::string_view name);

// Releases a reference: at once when this thread is inside the module with the
// interpreter lock, otherwise queued until the next entry into the module.
void release_reference(PyObject* object);

namespace detail {

// Raises the per-thread entry count and applies queued releases; lowers it again
// when it goes away.
class FrameScope {
 public:
  FrameScope();
  ~FrameScope();
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;
};

// Makes the failure the current Python exception (MemoryError as the last resort).
void report_failure(const CallFailure& failure);
void report_unknown_failure();

// Saves and clears the entry count and releases the interpreter lock; the destructor
// takes the lock back, restores the count and applies queued releases.
class ReleasedLock {
 public:
  ReleasedLock();
  ~ReleasedLock();
  ReleasedLock(const ReleasedLock&) = delete;
  ReleasedLock& operator=(const ReleasedLock&) = delete;

 private:
  long saved_count_;
  PyThreadState* state_;
};

// Runs a body under the failure trap; true when it succeeded, with `on_success`
// applied to its value. On failure the exception is set.
template <class Body, class OnSuccess>
bool run_trapped(Body&& body, OnSuccess&& on_success) {
  FrameScope scope;
  try {
    auto result = body();
    if (result) {
      on_success(result);
      return true;
    }
    report_failure(result.error());
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (...) {
    report_unknown_failure();
  }
  return false;
}

}  // namespace detail

// Runs a body returning PyResult<PyRef>; the new reference on success, null with an
// exception set on failure.
template <class Body>
PyObject* run_frame(Body&& body) {
  PyObject* out = nullptr;
  detail::run_trapped(body, [&](PyResult<PyRef>& result) { out = std::move(result).value().release(); });
  return out;
}

// The same for slots that return a status (setters, the module's execution step):
// 0 on success, -1 with an exception set.
template <class Body>
int run_status_frame(Body&& body) {
  return detail::run_trapped(body, [](PyResult<void>&) {}) ? 0 : -1;
}

// Runs `work` with the interpreter lock released. The work may touch no Python
// object; the lock is taken back on every way out, an escaping failure included.
template <class Work>
auto without_interpreter_lock(Work&& work) -> decltype(work()) {
  detail::ReleasedLock released;
  return work();
}

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_CALL_FRAME_H_

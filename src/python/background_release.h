// Releasing a large document model off the caller's thread, one release at a time.
// Tested by tests/cpp/python/background_release_test.cpp.
//
// Freeing the model of a long document is millions of small frees (3-4 ms for the
// 1,049-page manual of bench/python_docx_bench.py, all of it memory-bound), which the
// caller of `del document` would otherwise wait for; handed here it runs on a thread of
// its own and the caller returns at once (issue 34). The work is bounded: at most one
// release is in flight, and handing on the next one, wait(), or the exit of the
// process (a handler registered on first use) waits for it first, so the memory of one
// model is always returned before that of the next is given back, and no release is
// left running when the interpreter or the process goes. A release must touch no
// interpreter state: it frees C++ memory only.
//
// In a child made by fork() the parent's thread does not exist: there the pending
// release is forgotten (its memory is the child's copy, which the child's exit returns).
// Where no thread can be started, the release runs on the caller's thread.
//
//   BackgroundRelease::instance().hand_on([model] { delete model; });
//   ...
//   BackgroundRelease::instance().wait();  // at the interpreter's exit
#ifndef TAVRO_PYTHON_BACKGROUND_RELEASE_H_
#define TAVRO_PYTHON_BACKGROUND_RELEASE_H_

#include <functional>
#include <mutex>
#include <thread>

namespace tavro::python {

class BackgroundRelease {
 public:
  // The one instance of the process; never destroyed (the exit handler waits instead).
  static BackgroundRelease& instance();

  // Waits for the release in flight, if any, then starts `release` on a thread of its
  // own. `release` must not throw.
  void hand_on(std::function<void()> release);
  // Returns once no release is in flight.
  void wait();

  BackgroundRelease() = default;
  BackgroundRelease(const BackgroundRelease&) = delete;
  BackgroundRelease& operator=(const BackgroundRelease&) = delete;
  ~BackgroundRelease() { wait(); }

 private:
  // Joins the thread in flight; with mutex_ held.
  void join_locked();

  std::mutex mutex_;
  std::thread thread_;  // the release in flight, when joinable
  long owner_ = 0;      // the process that started thread_
};

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_BACKGROUND_RELEASE_H_

// The pool serves one queue of tasks; a call of run_parallel_jobs queues copies of its
// claim loop and runs the loop itself. The state a call shares with the helpers is
// reference counted, so a helper that gets its copy after the call returned finds every
// job claimed and leaves without touching the caller's job.
#include "core/parallel_jobs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace tavro {

namespace {

thread_local bool is_pool_helper = false;

// Process-wide helper threads, never stopped (they wait on a condition when idle).
class ParallelJobsPool {
 public:
  static ParallelJobsPool& instance() {
    static const bool hooked = [] {
      pthread_atfork([] { creation().lock(); }, [] { creation().unlock(); },
                     [] {
                       creation().unlock();
                       current() = nullptr;  // the parent's pool, abandoned in this process
                     });
      return true;
    }();
    (void)hooked;
    std::lock_guard lock(creation());
    if (current() == nullptr) current() = new ParallelJobsPool();
    return *current();
  }

  unsigned size() const { return static_cast<unsigned>(threads_.size()); }

  void submit(const std::function<void()>& task, unsigned copies) {
    {
      std::lock_guard lock(mutex_);
      for (unsigned i = 0; i < copies; ++i) tasks_.push_back(task);
    }
    // Only as many helpers as there are copies: each thread woken costs the caller a
    // wake-up, and one that finds the queue empty goes straight back to sleep.
    if (copies >= threads_.size()) {
      ready_.notify_all();
    } else {
      for (unsigned i = 0; i < copies; ++i) ready_.notify_one();
    }
  }

 private:
  ParallelJobsPool() {
    const unsigned n = usable_cpus() - 1;
    try {
      for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { serve(); });
    } catch (...) {
      // Fewer threads than asked: the pool works with those it has.
    }
    for (std::thread& t : threads_) t.detach();
  }

  static std::mutex& creation() {
    static std::mutex m;
    return m;
  }
  static ParallelJobsPool*& current() {
    static ParallelJobsPool* pool = nullptr;
    return pool;
  }

  void serve() {
    is_pool_helper = true;
    std::unique_lock lock(mutex_);
    for (;;) {
      ready_.wait(lock, [this] { return !tasks_.empty(); });
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      task = nullptr;
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
};

// What one call shares with the helpers it asked for.
struct ParallelJobsCall {
  void work() {
    size_t did = 0;
    for (;;) {
      const size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) break;
      try {
        (*job)(i);
      } catch (...) {
        std::lock_guard lock(mutex);
        if (i < thrown_by) {
          thrown = std::current_exception();
          thrown_by = i;
        }
      }
      ++did;
    }
    if (did == 0) return;
    std::lock_guard lock(mutex);
    finished += did;
    if (finished == count) all_done.notify_all();
  }

  const std::function<void(size_t)>* job = nullptr;  // called only while jobs remain
  size_t count = 0;
  std::atomic<size_t> next{0};  // the next job to claim
  size_t finished = 0;          // jobs returned; under mutex
  std::exception_ptr thrown;    // of the lowest job that threw; under mutex
  size_t thrown_by = SIZE_MAX;  // that job; under mutex
  std::mutex mutex;
  std::condition_variable all_done;
};

}  // namespace

unsigned usable_cpus() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

bool on_pool_helper() { return is_pool_helper; }

namespace detail {

unsigned pool_helper_count() { return ParallelJobsPool::instance().size(); }

void submit_to_pool(const std::function<void()>& task, unsigned copies) {
  ParallelJobsPool::instance().submit(task, copies);
}

}  // namespace detail

void run_parallel_jobs(size_t count, unsigned threads, const std::function<void(size_t)>& job) {
  if (threads == 0) threads = usable_cpus();
  const size_t helpers = count < 2 || threads < 2
                             ? 0
                             : std::min<size_t>({threads - size_t{1}, count - 1, detail::pool_helper_count()});
  auto call = std::make_shared<ParallelJobsCall>();
  call->job = &job;
  call->count = count;
  if (helpers > 0) detail::submit_to_pool([call] { call->work(); }, static_cast<unsigned>(helpers));
  call->work();
  std::unique_lock lock(call->mutex);
  call->all_done.wait(lock, [&] { return call->finished == call->count; });
  if (call->thrown) std::rethrow_exception(call->thrown);
}

}  // namespace tavro

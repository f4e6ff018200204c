// Jobs run on several threads: the process-wide pool of helper threads that the save's
// compression and the open's reads share, and one call that runs a set of independent
// jobs on it and returns when all are done.
// Tested by tests/cpp/core/parallel_jobs_test.cpp.
//
// The pool has one thread fewer than the CPUs the process may run on (its affinity
// mask, which a container or taskset narrows), started on first use and never stopped;
// a child of fork() starts a pool of its own. No thread is started per call: a call
// hands the pool copies of one claim loop, and the caller runs the same loop, so a
// loaded machine that schedules no helper in time only loses the help, never waits
// for it.
//
//   std::vector<Result<Part, Error>> out(names.size());
//   run_parallel_jobs(names.size(), 0, [&](size_t i) { out[i] = read(names[i]); });
//
// Each job runs exactly once, on some thread; a job sees the writes the caller made
// before the call, the caller sees every job's writes after it. When jobs throw, the
// others still run and the exception of the lowest such job is thrown to the caller.
// A job may call run_parallel_jobs itself: the inner call's caller claims jobs too and
// waits only for jobs other threads have claimed and are running, so with every helper
// busy it finishes on its own thread, only without help.
#ifndef TAVRO_CORE_PARALLEL_JOBS_H_
#define TAVRO_CORE_PARALLEL_JOBS_H_

#include <cstddef>
#include <functional>

namespace tavro {

// The CPUs this process may run on, at least 1.
unsigned usable_cpus();

// Runs `job(i)` once for every i in [0, count), on the calling thread and at most
// `threads - 1` pool helpers (0: as many as usable_cpus()), jobs claimed in increasing
// order of i; returns when every job has returned. With one job, or one thread, all
// run on the caller in order.
void run_parallel_jobs(size_t count, unsigned threads, const std::function<void(size_t)>& job);

// Whether the calling thread is one of the pool's helpers.
bool on_pool_helper();

namespace detail {

// The pool's helper threads, starting it on first use.
unsigned pool_helper_count();
// Runs `task` on `copies` pool helpers as they come free.
void submit_to_pool(const std::function<void()>& task, unsigned copies);

}  // namespace detail

}  // namespace tavro

#endif  // TAVRO_CORE_PARALLEL_JOBS_H_

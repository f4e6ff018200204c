#include "core/parallel_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavro {
namespace parallel_jobs_test {

TEST(ParallelJobs, EveryJobRunsOnceWhateverTheThreadCount) {
  for (const unsigned threads : {0u, 1u, 2u, 3u, 16u}) {
    for (const size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{1000}}) {
      std::vector<std::atomic<int>> runs(count);
      run_parallel_jobs(count, threads, [&](size_t i) { runs[i].fetch_add(1); });
      for (size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << threads << " threads, job " << i << " of " << count;
    }
  }
  EXPECT_GE(usable_cpus(), 1u);
}

// The caller sees what the jobs wrote, with no synchronisation of its own.
TEST(ParallelJobs, TheCallerSeesTheJobsWrites) {
  std::vector<std::string> out(64);
  run_parallel_jobs(out.size(), 0, [&](size_t i) { out[i] = std::string(i, 'x'); });
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].size(), i);
}

// Jobs that throw: the others still run, and the lowest one's exception reaches the caller.
// The body writer and the layout fan out on the pool and may be reached from a pool job
// (the open's early reads, the save's jobs): every helper busy in an outer job must not
// leave an inner call waiting.
TEST(ParallelJobs, JobsMayRunJobsOfTheirOwn) {
  const size_t outer = 4 * (size_t{usable_cpus()} + 1);
  std::vector<std::vector<std::atomic<int>>> runs(outer);
  for (auto& inner : runs) inner = std::vector<std::atomic<int>>(50);
  run_parallel_jobs(outer, 0, [&](size_t i) {
    run_parallel_jobs(runs[i].size(), 0, [&](size_t j) {
      run_parallel_jobs(3, 0, [&](size_t) {});
      runs[i][j].fetch_add(1);
    });
  });
  for (size_t i = 0; i < outer; ++i)
    for (size_t j = 0; j < runs[i].size(); ++j) EXPECT_EQ(runs[i][j].load(), 1) << i << "/" << j;
}

TEST(ParallelJobs, TheLowestThrowingJobsExceptionReachesTheCaller) {
  for (const unsigned threads : {1u, 4u}) {
    std::atomic<int> ran{0};
    try {
      run_parallel_jobs(50, threads, [&](size_t i) {
        ran.fetch_add(1);
        if (i == 17 || i == 31) throw std::runtime_error("job " + std::to_string(i));
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "job 17");
    }
    EXPECT_EQ(ran.load(), 50) << threads;
  }
}

// The caller's jobs run on the caller, the others on helpers, which say so; a thread of
// its own is no helper.
TEST(ParallelJobs, HelpersKnowThemselves) {
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::atomic<int>> wrong(2000);
  run_parallel_jobs(wrong.size(), 0, [&](size_t i) {
    std::this_thread::yield();
    if (on_pool_helper() == (std::this_thread::get_id() == caller)) wrong[i].fetch_add(1);
  });
  for (size_t i = 0; i < wrong.size(); ++i) EXPECT_EQ(wrong[i].load(), 0) << i;
  bool own = true;
  std::thread([&] { own = on_pool_helper(); }).join();
  EXPECT_FALSE(own);
  EXPECT_FALSE(on_pool_helper());
}

}  // namespace parallel_jobs_test
}  // namespace tavro

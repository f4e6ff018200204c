// Tested by tests/cpp/pdf/page_batches_test.cpp.
#include "pdf/detail/page_batches.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "pdf/detail/compress.h"

namespace tavro::pdf::detail {
namespace {

unsigned page_batch_cpus() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::vector<std::string> compress_page_contents(std::span<const PdfPage> pages, size_t first, size_t count,
                                                const DocumentRegistries& registries, unsigned threads) {
  std::vector<std::string> out(count);
  std::atomic<size_t> next{0};
  // A helper that fails (out of memory) stops the others and its exception reaches the
  // caller, as it would have on the caller's own thread.
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const auto work = [&] {
    try {
      for (size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
        const size_t i = first + k;
        out[k] = compress_stream_data(page_content(pages[i], static_cast<uint32_t>(i), registries));
      }
    } catch (...) {
      next.store(count);
      std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  if (threads == 0) threads = std::min(page_batch_cpus(), kMaxPageThreads);
  if (count < kParallelPageMinimum) threads = 1;
  threads = static_cast<unsigned>(std::min<size_t>(threads, count));
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those started and the caller finish the rest
    }
  }
  work();
  for (std::thread& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
  return out;
}

}  // namespace tavro::pdf::detail

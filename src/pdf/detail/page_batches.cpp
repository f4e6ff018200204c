// Tested by tests/cpp/pdf/page_batches_test.cpp.
#include "pdf/detail/page_batches.h"

#include <algorithm>

#include "core/parallel_jobs.h"
#include "pdf/detail/compress.h"

namespace tavro::pdf::detail {

// The jobs run on the process's shared pool, so a long document starts no threads of
// its own; a job that throws (out of memory) reaches the caller as on its own thread.
std::vector<std::string> compress_page_contents(std::span<const PdfPage> pages, size_t first, size_t count,
                                                const DocumentRegistries& registries, unsigned threads) {
  std::vector<std::string> out(count);
  if (threads == 0) threads = std::min(usable_cpus(), kMaxPageThreads);
  if (count < kParallelPageMinimum) threads = 1;
  run_parallel_jobs(count, threads, [&](size_t k) {
    const size_t i = first + k;
    // One stream per thread, its room kept from page to page unless a page made it
    // larger than a page usually needs.
    thread_local ContentStream stream;
    write_page_content(stream, pages[i], static_cast<uint32_t>(i), registries);
    out[k] = compress_stream_data(stream.bytes());
    stream.release_room_beyond(kKeptContentRoom);
  });
  return out;
}

}  // namespace tavro::pdf::detail

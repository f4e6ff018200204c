// Tested by tests/cpp/pdf/page_batches_test.cpp.
#include "pdf/detail/page_batches.h"

#include <algorithm>

#include "core/parallel_jobs.h"
#include "pdf/detail/compress.h"

namespace tavro::pdf::detail {

// The jobs run on the process's shared pool, so a long document starts no threads of
// its own; a job that throws (out of memory) reaches the caller as on its own thread.

namespace {

unsigned page_threads(unsigned threads, size_t pages) {
  if (threads == 0) threads = std::min(usable_cpus(), kMaxPageThreads);
  return pages < kParallelPageMinimum ? 1 : threads;
}

}  // namespace

std::vector<std::string> compress_page_contents(std::span<const PdfPage> pages, size_t first, size_t count,
                                                const DocumentRegistries& registries, unsigned threads,
                                                const std::function<void()>& beside) {
  std::vector<std::string> out(count);
  const size_t extra = beside ? 1 : 0;
  run_parallel_jobs(count + extra, page_threads(threads, count), [&](size_t job) {
    if (job < extra) {
      beside();
      return;
    }
    const size_t k = job - extra;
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

PagesSurvey survey_pages(std::span<const PdfPage> pages, unsigned threads) {
  PagesSurvey survey;
  survey.pages.resize(pages.size());
  const size_t runs = (pages.size() + kFontUsagePagesPerRun - 1) / kFontUsagePagesPerRun;
  std::vector<FontUsageMap> usage(runs);
  run_parallel_jobs(runs, page_threads(threads, pages.size()), [&](size_t run) {
    const size_t end = std::min(pages.size(), (run + 1) * kFontUsagePagesPerRun);
    for (size_t i = run * kFontUsagePagesPerRun; i < end; ++i) {
      survey.pages[i] = summarize_page(pages[i].items, &usage[run]);
    }
  });
  if (usage.empty()) return survey;
  survey.fonts = std::move(usage.front());
  for (size_t run = 1; run < runs; ++run) merge_font_usage(survey.fonts, usage[run]);
  return survey;
}

FontUsageMap collect_pages_font_usage(std::span<const PdfPage> pages, unsigned threads) {
  return survey_pages(pages, threads).fonts;
}

}  // namespace tavro::pdf::detail

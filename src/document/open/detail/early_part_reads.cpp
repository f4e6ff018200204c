// Tested by tests/cpp/document/open/early_part_reads_test.cpp.
//
// The largest part is claimed first, so that the open waits at the end for a short read
// rather than a long one. The readers keep their working tables per thread and install
// them for the outermost read, so a read on a helper shares nothing with another.
#include "document/open/detail/early_part_reads.h"

#include <algorithm>
#include <array>
#include <functional>

#include "core/parallel_jobs.h"

namespace tavro::document::detail {

void read_parts_early(EarlyPartReads& reads) {
  struct Job {
    size_t size;
    std::function<void()> run;
  };
  std::array<Job, 6> all = {{
      {reads.body.bytes.size(), [&] { reads.body.result = oxml::read_document_part(reads.body.bytes); }},
      {reads.styles.bytes.size(), [&] { reads.styles.result = oxml::read_styles_part(reads.styles.bytes); }},
      {reads.numbering.bytes.size(),
       [&] { reads.numbering.result = oxml::read_numbering_part(reads.numbering.bytes); }},
      {reads.settings.bytes.size(), [&] { reads.settings.result = oxml::read_settings_part(reads.settings.bytes); }},
      {reads.footnotes.bytes.size(), [&] { reads.footnotes.result = oxml::read_notes_part(reads.footnotes.bytes); }},
      {reads.comments.bytes.size(), [&] { reads.comments.result = oxml::read_comments_part(reads.comments.bytes); }},
  }};
  std::array<Job*, 6> jobs{};
  size_t count = 0;
  size_t total = 0;
  for (Job& job : all) {
    if (job.size == 0) continue;
    jobs[count++] = &job;
    total += job.size;
  }
  if (count < 2 || total < kEarlyReadMinimum) return;
  std::stable_sort(jobs.begin(), jobs.begin() + static_cast<std::ptrdiff_t>(count),
                   [](const Job* a, const Job* b) { return a->size > b->size; });
  // A read that throws (out of memory) is left to the open, which reads the part again
  // on its own thread where the failure meets the caller as it would have.
  run_parallel_jobs(count, 0, [&](size_t i) {
    try {
      jobs[i]->run();
    } catch (...) {
    }
  });
}

}  // namespace tavro::document::detail

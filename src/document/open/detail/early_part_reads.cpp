// Tested by tests/cpp/document/open/early_part_reads_test.cpp.
//
// The largest part is claimed first, so that the open waits at the end for a short read
// rather than a long one. The readers keep their working tables per thread and install
// them for the outermost read, so a read on a helper shares nothing with another. A
// long body is read as chunks, each a job among the others, and joined here.
#include "document/open/detail/early_part_reads.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/parallel_jobs.h"
#include "document/open/detail/part_model_memo.h"

namespace tavro::document::detail {

namespace {

// Never destroyed, so that a read still running on a helper at exit finds them whole.
PartModelMemo<oxml::CT_Styles>& styles_memo() {
  static auto* const memo = new PartModelMemo<oxml::CT_Styles>();
  return *memo;
}
PartModelMemo<oxml::CT_Numbering>& numbering_memo() {
  static auto* const memo = new PartModelMemo<oxml::CT_Numbering>();
  return *memo;
}
PartModelMemo<oxml::CT_Settings>& settings_memo() {
  static auto* const memo = new PartModelMemo<oxml::CT_Settings>();
  return *memo;
}

}  // namespace

Result<oxml::CT_Styles, xml::OxmlError> read_styles(std::string_view bytes) {
  return styles_memo().read(bytes, oxml::read_styles_part);
}
Result<oxml::CT_Numbering, xml::OxmlError> read_numbering(std::string_view bytes) {
  return numbering_memo().read(bytes, oxml::read_numbering_part);
}
Result<oxml::CT_Settings, xml::OxmlError> read_settings(std::string_view bytes) {
  return settings_memo().read(bytes, oxml::read_settings_part);
}
void clear_part_model_memos() {
  styles_memo().clear();
  numbering_memo().clear();
  settings_memo().clear();
}

void read_parts_early(EarlyPartReads& reads, unsigned max_threads) {
  struct Job {
    size_t size;
    std::function<void()> run;
  };
  std::optional<oxml::DocumentPartRead> body;
  if (reads.body.bytes.size() >= oxml::kBodyChunkMinimum) body.emplace(reads.body.bytes, oxml::kBodyChunkBytes);
  std::array<Job, 9> all = {{
      {reads.body.bytes.size(),
       [&] { reads.body.result = body ? body->finish() : oxml::read_document_part(reads.body.bytes); }},
      {reads.styles.bytes.size(), [&] { reads.styles.result = read_styles(reads.styles.bytes); }},
      {reads.numbering.bytes.size(),
       [&] { reads.numbering.result = read_numbering(reads.numbering.bytes); }},
      {reads.settings.bytes.size(), [&] { reads.settings.result = read_settings(reads.settings.bytes); }},
      {reads.footnotes.bytes.size(), [&] { reads.footnotes.result = oxml::read_notes_part(reads.footnotes.bytes); }},
      {reads.comments.bytes.size(), [&] { reads.comments.result = oxml::read_comments_part(reads.comments.bytes); }},
      {reads.core_properties.bytes.size(),
       [&] { reads.core_properties.result = oxml::read_core_properties_part(reads.core_properties.bytes); }},
      {reads.app_properties.bytes.size(),
       [&] { reads.app_properties.result = oxml::read_app_properties_part(reads.app_properties.bytes); }},
      {reads.custom_properties.bytes.size(),
       [&] { reads.custom_properties.result = oxml::read_custom_properties_part(reads.custom_properties.bytes); }},
  }};
  const size_t chunks = body ? body->chunk_count() : 0;
  std::vector<Job> chunk_jobs;
  chunk_jobs.reserve(chunks);
  for (size_t i = 0; i < chunks; ++i) chunk_jobs.push_back({body->chunk_size(i), [&body, i] { body->read_chunk(i); }});
  std::vector<Job*> jobs;
  jobs.reserve(all.size() + chunks);
  size_t total = 0;
  for (Job& job : all) {
    if (job.size == 0 || (chunks > 0 && &job == &all[0])) continue;
    jobs.push_back(&job);
    total += job.size;
  }
  for (Job& job : chunk_jobs) {
    jobs.push_back(&job);
    total += job.size;
  }
  if (jobs.size() < 2 || total < kEarlyReadMinimum) return;
  // The inventory tokenizes the story parts again (numbering, notes, comments, headers
  // and footers) and, with the hint, searches the main part for names, which costs
  // about an eighth of reading it; so much of those parts stands in for its size, and a
  // long body's inventory starts beside the first chunks instead of after the last. It
  // does not count towards the threads: it takes a share of what the reads leave idle.
  Job inventory{reads.inventory.main_part_read_as_document.size() / 8 + reads.numbering.bytes.size() +
                    reads.footnotes.bytes.size() + reads.comments.bytes.size(),
                [&] {
                  reads.inventory.result = build_story_identifier_inventory(
                      *reads.inventory.package, &reads.inventory.scan, reads.inventory.main_part_read_as_document);
                }};
  if (reads.inventory.package != nullptr) jobs.push_back(&inventory);
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job* a, const Job* b) { return a->size > b->size; });
  // A read that throws (out of memory) is left to the open, which reads the part again
  // on its own thread where the failure meets the caller as it would have; a chunk that
  // throws is read again by the join. An inventory that throws is made again likewise
  // (its result stays unset).
  const size_t cpus = max_threads == 0 ? usable_cpus() : max_threads;
  const auto threads = static_cast<unsigned>(std::min<size_t>(cpus, 1 + total / kEarlyReadShare));
  run_parallel_jobs(jobs.size(), threads, [&](size_t i) {
    try {
      jobs[i]->run();
    } catch (...) {
    }
  });
  if (chunks > 0) {
    try {
      reads.body.result = body->finish();
    } catch (...) {
    }
  }
}

}  // namespace tavro::document::detail

// Aligns the signature lists of two 20,000-paragraph documents, the edited one with an
// edit every few dozen paragraphs (changed, inserted and deleted paragraphs), and
// reports time and the peak of heap memory the alignment held. The baseline is the
// direct way, the whole (n + 1)·(m + 1) table of 64-bit counts, which two lists of
// 20,000 items would need 3.2 GB for; it runs at 2,000 items beside ours at 2,000.
// Memory is counted by this program's own operator new, over the alignment call only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "document/compare/signature_alignment.h"

namespace {

std::atomic<size_t> g_heap_now{0};
std::atomic<size_t> g_heap_peak{0};

void note_allocation(size_t size) {
  const size_t now = g_heap_now.fetch_add(size) + size;
  size_t peak = g_heap_peak.load();
  while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
  }
}

}  // namespace

// Each block carries its size ahead of it so that delete can count it back.
void* operator new(size_t size) {
  void* block = std::malloc(size + 16);
  if (!block) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  note_allocation(size);
  return static_cast<char*>(block) + 16;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - 16;
  g_heap_now.fetch_sub(*static_cast<size_t*>(block));
  std::free(block);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

struct AlignmentBenchLists {
  std::vector<std::string> base;
  std::vector<std::string> edited;
};

// Paragraph-like signatures, mostly distinct, a few repeated (empty paragraphs).
AlignmentBenchLists bench_lists(size_t paragraphs) {
  AlignmentBenchLists lists;
  std::mt19937 rng(7);
  for (size_t i = 0; i < paragraphs; ++i) {
    if (i % 40 == 0) {
      lists.base.push_back("p:None:[]:[]:Some([]):[]:[]:[]");
    } else {
      lists.base.push_back("p:None:[61#[Text(CT_Text { text: \"paragraph " + std::to_string(i) +
                           " of the base text\", preserve_space: false })]:[]:[]]:[]:Some([]):[]:[]:[]");
    }
  }
  for (size_t i = 0; i < paragraphs; ++i) {
    const unsigned roll = rng() % 60;
    if (roll == 0) continue;  // deleted
    if (roll == 1) lists.edited.push_back("p:inserted " + std::to_string(i));
    lists.edited.push_back(roll == 2 ? "p:changed " + std::to_string(i) : lists.base[i]);
  }
  return lists;
}

const AlignmentBenchLists& bench_lists_cached(size_t paragraphs) {
  static const AlignmentBenchLists large = bench_lists(20000);
  static const AlignmentBenchLists small = bench_lists(2000);
  return paragraphs == 20000 ? large : small;
}

// The whole table, the forward walk and the match count: the baseline.
size_t whole_table_matches(const std::vector<std::string>& o, const std::vector<std::string>& e) {
  const size_t n = o.size();
  const size_t m = e.size();
  std::vector<std::vector<uint64_t>> t(n + 1, std::vector<uint64_t>(m + 1, 0));
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) t[i][j] = o[i] == e[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
  }
  size_t matches = 0;
  size_t i = 0;
  size_t j = 0;
  while (i < n && j < m) {
    if (o[i] == e[j]) {
      ++matches;
      ++i;
      ++j;
    } else if (t[i + 1][j] < t[i][j + 1]) {
      ++j;
    } else {
      ++i;
    }
  }
  return matches;
}

void report_peak(benchmark::State& state, size_t before) {
  state.counters["peak_MB"] = static_cast<double>(g_heap_peak.load() - before) / (1024.0 * 1024.0);
}

void BM_LeanAlignment(benchmark::State& state) {
  const AlignmentBenchLists& lists = bench_lists_cached(static_cast<size_t>(state.range(0)));
  const size_t before = g_heap_now.load();
  g_heap_peak.store(before);
  for (auto _ : state) {
    auto script = tavro::document::align_signature_sequences(lists.base, lists.edited);
    if (!script.ok()) state.SkipWithError("alignment failed");
    benchmark::DoNotOptimize(script);
  }
  report_peak(state, before);
}
BENCHMARK(BM_LeanAlignment)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WholeTable(benchmark::State& state) {
  const AlignmentBenchLists& lists = bench_lists_cached(static_cast<size_t>(state.range(0)));
  const size_t before = g_heap_now.load();
  g_heap_peak.store(before);
  for (auto _ : state) benchmark::DoNotOptimize(whole_table_matches(lists.base, lists.edited));
  report_peak(state, before);
}
BENCHMARK(BM_WholeTable)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// Aligns the signature lists of two 20,000-paragraph documents, the edited one with an
// edit every few dozen paragraphs (changed, inserted and deleted paragraphs), and
// reports time and the peak of heap memory the alignment held. The baseline is the
// direct way, the whole (n + 1)·(m + 1) table of 64-bit counts, which two lists of
// 20,000 items would need 3.2 GB for; it runs at 2,000 items beside ours at 2,000.
// Memory is counted by this program's own operator new, over the alignment call only.
//
// The document benchmarks do the whole of it on real models: two generated bodies of
// 20,000 paragraphs (runs of text, some with formatting, a table every 500 paragraphs)
// read by the body reader, the edited one with an edit every few dozen paragraphs;
// each iteration takes the item signature of every block item of both and aligns the
// two lists. Peak memory counts the signatures and the alignment, not the two models
// (which the comparison holds anyway); the baseline is the whole table over the same
// signatures at 2,000 paragraphs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/compare/item_signature.h"
#include "document/compare/signature_alignment.h"
#include "oxml/body/document_part.h"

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
// Kept out of line: inlined into the library's deallocations, GCC takes the size header for an
// out-of-bounds read and the malloc/free pair for a mismatch.
[[gnu::noinline]] void* operator new(size_t size) {
  void* block = std::malloc(size + 16);
  if (!block) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  note_allocation(size);
  return static_cast<char*>(block) + 16;
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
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

struct AlignmentBenchDocuments {
  tavro::oxml::DocumentBody base;
  tavro::oxml::DocumentBody edited;
  size_t model_bytes = 0;  // heap the two models hold
};

void bench_paragraph_xml(std::string& out, size_t i, std::string_view variant) {
  out += "<w:p><w:pPr><w:pStyle w:val=\"Body\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Paragraph ";
  out += std::to_string(i);
  out += variant;
  out += " opens with plain words, </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>then bold ones</w:t></w:r>"
         "<w:r><w:t xml:space=\"preserve\"> and ends plainly.</w:t></w:r></w:p>";
}

void bench_table_xml(std::string& out, size_t i) {
  out += "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid>";
  for (size_t row = 0; row < 3; ++row) {
    out += "<w:tr>";
    for (size_t cell = 0; cell < 2; ++cell) {
      out += "<w:tc><w:p><w:r><w:t>cell ";
      out += std::to_string(i * 10 + row * 2 + cell);
      out += "</w:t></w:r></w:p></w:tc>";
    }
    out += "</w:tr>";
  }
  out += "</w:tbl>";
}

// A main part of `paragraphs` paragraphs; `edited` deletes, inserts and changes about
// one paragraph in twenty, at places a fixed seed picks.
std::string bench_document_xml(size_t paragraphs, bool edited) {
  std::string xml =
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
  std::mt19937 rng(11);
  for (size_t i = 0; i < paragraphs; ++i) {
    const unsigned roll = rng() % 60;
    if (i % 500 == 250) bench_table_xml(xml, i);
    if (edited && roll == 0) continue;  // deleted
    if (edited && roll == 1) bench_paragraph_xml(xml, i, " (inserted)");
    bench_paragraph_xml(xml, i, edited && roll == 2 ? " (changed)" : "");
  }
  xml += "<w:sectPr/></w:body></w:document>";
  return xml;
}

const AlignmentBenchDocuments& bench_documents(size_t paragraphs) {
  static std::map<size_t, AlignmentBenchDocuments> made;  // nodes stay where they are
  if (auto found = made.find(paragraphs); found != made.end()) return found->second;
  const size_t before = g_heap_now.load();
  auto base = tavro::oxml::read_document_part(bench_document_xml(paragraphs, false));
  auto edited = tavro::oxml::read_document_part(bench_document_xml(paragraphs, true));
  if (!base.ok() || !edited.ok()) std::abort();
  const size_t model_bytes = g_heap_now.load() - before;
  return made.emplace(paragraphs, AlignmentBenchDocuments{std::move(*base), std::move(*edited), model_bytes})
      .first->second;
}

std::vector<std::string> bench_item_signatures(const tavro::oxml::DocumentBody& body) {
  std::vector<std::string> out;
  out.reserve(body.body.items.size());
  for (const tavro::oxml::BodyItem& item : body.body.items) out.push_back(tavro::document::exact_item_signature(item));
  return out;
}

// Signatures of both documents and `align` over them, each iteration; `align` gives
// the number of matched items, or nothing when it failed.
template <class Align>
void run_document_alignment(benchmark::State& state, Align align) {
  const AlignmentBenchDocuments& docs = bench_documents(static_cast<size_t>(state.range(0)));
  const size_t before = g_heap_now.load();
  g_heap_peak.store(before);
  size_t matches = 0;
  for (auto _ : state) {
    const std::vector<std::string> base = bench_item_signatures(docs.base);
    const std::vector<std::string> edited = bench_item_signatures(docs.edited);
    const std::optional<size_t> matched = align(base, edited);
    if (!matched) {
      state.SkipWithError("alignment failed");
      break;
    }
    matches = *matched;
  }
  report_peak(state, before);
  state.counters["items"] = static_cast<double>(docs.base.body.items.size());
  state.counters["models_MB"] = static_cast<double>(docs.model_bytes) / (1024.0 * 1024.0);
  state.counters["matches"] = static_cast<double>(matches);
}

void BM_DocumentAlignment(benchmark::State& state) {
  run_document_alignment(state, [](const std::vector<std::string>& base,
                                    const std::vector<std::string>& edited) -> std::optional<size_t> {
    auto script = tavro::document::align_signature_sequences(base, edited);
    if (!script.ok()) return std::nullopt;
    benchmark::DoNotOptimize(script);
    return static_cast<size_t>(std::count_if(script->begin(), script->end(), [](const auto& e) {
      return e.kind == tavro::document::AlignmentKind::Match;
    }));
  });
}
BENCHMARK(BM_DocumentAlignment)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DocumentWholeTable(benchmark::State& state) {
  run_document_alignment(state, [](const std::vector<std::string>& base, const std::vector<std::string>& edited) {
    return std::optional<size_t>(whole_table_matches(base, edited));
  });
}
BENCHMARK(BM_DocumentWholeTable)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

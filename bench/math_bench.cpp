// The equation readers and writer on generated main document parts: N paragraphs, each
// holding one inline equation nested D levels deep (a fraction in the numerator of a
// fraction ..., two XML levels per formula level, within the readers' nesting limit).
//
// BM_ReadDocument/BM_WriteDocument vary N at the deepest D: the time per byte should
// stay flat (complexity O(N)), beside BM_TokenizeDocument, the pull reader alone over
// the same parts, BM_ReadShallowDocument, parts of the same size whose equations nest
// one level only (deep nesting must cost no more per byte than shallow), and
// BM_ReadPlainDocument, parts of the same size without equations.
// BM_ReadEquation varies D for one equation: reading each level's bytes again per level
// would make this quadratic in D; one pass over the source keeps it linear, beside
// BM_TokenizeEquation, the pull reader alone over the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/math/office_math.h"
#include "oxml/math/office_math_writer.h"
#include "xml/reader.h"

namespace {

using namespace tavro;
using namespace tavro::oxml;

constexpr int kDeepest = 62;  // formula levels: 2 * 62 + the oMath and a run stay within 128

std::string nested_equation(int depth) {
  std::string s = "<m:oMath>";
  for (int i = 0; i < depth; ++i) s += "<m:f><m:num>";
  s += "<m:r><m:t>x</m:t></m:r>";
  for (int i = 0; i < depth; ++i) s += "</m:num><m:den><m:r><m:rPr><m:sty m:val=\"p\"/></m:rPr><m:t>2</m:t></m:r></m:den></m:f>";
  return s + "</m:oMath>";
}

// A main document part of paragraphs holding equations nested `depth` levels (none
// for a depth below 0), of at least `bytes` bytes.
std::string document_of_size(size_t bytes, int depth) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><w:body>";
  const std::string paragraph =
      "<w:p><w:r><w:t>Let</w:t></w:r>" + (depth < 0 ? std::string() : nested_equation(depth)) + "</w:p>";
  while (s.size() < bytes) s += paragraph;
  return s + "</w:body></w:document>";
}

// N paragraphs of the deepest equation.
std::string document(int paragraphs) {
  return document_of_size(static_cast<size_t>(paragraphs) * nested_equation(kDeepest).size(), kDeepest);
}

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s failed\n", what);
    std::abort();
  }
}

void read_part(benchmark::State& state, const std::string& part) {
  for (auto _ : state) {
    auto doc = read_document_part(part);
    require(doc.ok(), "read");
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * part.size()));
  state.SetComplexityN(static_cast<int64_t>(part.size()));
}

void BM_ReadDocument(benchmark::State& state) { read_part(state, document(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_ReadDocument)->RangeMultiplier(4)->Range(16, 1024)->Complexity(benchmark::oN);

void BM_ReadShallowDocument(benchmark::State& state) {
  read_part(state, document_of_size(document(static_cast<int>(state.range(0))).size(), 1));
}
BENCHMARK(BM_ReadShallowDocument)->RangeMultiplier(4)->Range(16, 1024)->Complexity(benchmark::oN);

void BM_ReadPlainDocument(benchmark::State& state) {
  read_part(state, document_of_size(document(static_cast<int>(state.range(0))).size(), -1));
}
BENCHMARK(BM_ReadPlainDocument)->RangeMultiplier(4)->Range(16, 1024)->Complexity(benchmark::oN);

size_t count_events(const std::string& bytes) {
  xml::Reader r(bytes);
  size_t events = 0;
  for (;;) {
    auto ev = r.next();
    require(ev.ok(), "tokenize");
    if (ev->is_eof()) return events;
    ++events;
  }
}

void BM_TokenizeDocument(benchmark::State& state) {
  const std::string part = document(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(count_events(part));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * part.size()));
  state.SetComplexityN(static_cast<int64_t>(part.size()));
}
BENCHMARK(BM_TokenizeDocument)->RangeMultiplier(4)->Range(16, 1024)->Complexity(benchmark::oN);

void BM_WriteDocument(benchmark::State& state) {
  const std::string part = document(static_cast<int>(state.range(0)));
  auto doc = read_document_part(part);
  require(doc.ok(), "read");
  size_t bytes = 0;
  for (auto _ : state) {
    auto out = write_document_part(*doc);
    require(out.ok(), "write");
    bytes = out->size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.SetComplexityN(static_cast<int64_t>(part.size()));
}
BENCHMARK(BM_WriteDocument)->RangeMultiplier(4)->Range(16, 1024)->Complexity(benchmark::oN);

void BM_ReadEquation(benchmark::State& state) {
  const std::string eq = nested_equation(static_cast<int>(state.range(0)));
  const MathBindings bindings{{"m", std::string(kMathNamespace)}};
  for (auto _ : state) {
    auto read = read_office_math(eq, bindings);
    require(read.ok(), "read equation");
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * eq.size()));
  state.SetComplexityN(static_cast<int64_t>(eq.size()));
}
BENCHMARK(BM_ReadEquation)->DenseRange(2, kDeepest, 10)->Complexity(benchmark::oN);

void BM_TokenizeEquation(benchmark::State& state) {
  const std::string eq = nested_equation(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(count_events(eq));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * eq.size()));
}
BENCHMARK(BM_TokenizeEquation)->DenseRange(2, kDeepest, 10);

}  // namespace

BENCHMARK_MAIN();

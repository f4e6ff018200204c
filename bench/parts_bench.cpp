// The readers of the parts a document opens beside its body (styles, numbering,
// settings, font table, theme, document properties), each over every corpus part of its
// kind, beside the pull reader alone over the same bytes: the fixed cost of opening a
// small document is mostly these, so each reader's time is set against one tokenising
// pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/theme.h"
#include "oxml/docprops/app_properties.h"
#include "oxml/docprops/core_properties.h"
#include "oxml/font_table/font_table.h"
#include "oxml/numbering/numbering.h"
#include "oxml/settings/settings.h"
#include "oxml/styles/styles.h"
#include "support/corpus_archives.h"
#include "xml/reader.h"

namespace {

using namespace tavro;

// The corpus parts whose entry name ends with `suffix` ("word/styles.xml", ...).
const std::vector<std::string_view>& parts_named(std::string_view suffix) {
  static std::vector<std::pair<std::string, std::vector<std::string_view>>> cache;
  for (const auto& [s, parts] : cache)
    if (s == suffix) return parts;
  std::vector<std::string_view> parts;
  for (const testing::CorpusPart& part : testing::corpus_xml_parts()) {
    const std::string_view where = part.where;
    if (where.size() >= suffix.size() && where.substr(where.size() - suffix.size()) == suffix)
      parts.push_back(part.bytes);
  }
  cache.emplace_back(std::string(suffix), std::move(parts));
  return cache.back().second;
}

template <class Read>
void run(benchmark::State& state, std::string_view suffix, Read read) {
  const std::vector<std::string_view>& parts = parts_named(suffix);
  if (parts.empty()) {
    state.SkipWithError("no corpus parts of this kind");
    return;
  }
  size_t bytes = 0;
  for (std::string_view p : parts) bytes += p.size();
  for (auto _ : state)
    for (std::string_view p : parts) {
      auto model = read(p);
      benchmark::DoNotOptimize(model);
    }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["parts"] = static_cast<double>(parts.size());
}

// The pull reader alone: every event of the part.
size_t tokenize(std::string_view bytes) {
  xml::Reader reader(bytes);
  size_t events = 0;
  for (;;) {
    auto event = reader.next();
    if (!event || event->is_eof()) return events;
    ++events;
  }
}

void BM_TokenizeStyles(benchmark::State& s) { run(s, "!word/styles.xml", tokenize); }
void BM_ReadStyles(benchmark::State& s) { run(s, "!word/styles.xml", oxml::read_styles_part); }
void BM_TokenizeNumbering(benchmark::State& s) { run(s, "!word/numbering.xml", tokenize); }
void BM_ReadNumbering(benchmark::State& s) { run(s, "!word/numbering.xml", oxml::read_numbering_part); }
void BM_TokenizeSettings(benchmark::State& s) { run(s, "!word/settings.xml", tokenize); }
void BM_ReadSettings(benchmark::State& s) { run(s, "!word/settings.xml", oxml::read_settings_part); }
void BM_TokenizeFontTable(benchmark::State& s) { run(s, "!word/fontTable.xml", tokenize); }
void BM_ReadFontTable(benchmark::State& s) { run(s, "!word/fontTable.xml", oxml::read_font_table_part); }
void BM_TokenizeTheme(benchmark::State& s) { run(s, "!word/theme/theme1.xml", tokenize); }
void BM_ReadTheme(benchmark::State& s) { run(s, "!word/theme/theme1.xml", drawing::read_theme_part); }
void BM_ReadCoreProperties(benchmark::State& s) { run(s, "!docProps/core.xml", oxml::read_core_properties_part); }
void BM_ReadAppProperties(benchmark::State& s) { run(s, "!docProps/app.xml", oxml::read_app_properties_part); }

BENCHMARK(BM_TokenizeStyles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStyles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizeNumbering)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNumbering)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizeSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizeFontTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFontTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizeTheme)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTheme)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCoreProperties)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAppProperties)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

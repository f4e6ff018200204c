// Throughput of the XML pull reader (tokenizer alone, with attributes, with the
// namespace layer) against expat on the same bytes, and of the event writer (events
// written back as read; tags and text rebuilt from decoded values). The input is a
// word/document.xml of at least kMinDocumentBytes assembled at start-up from the
// bodies of the corpus documents.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "xml/attributes.h"
#include "support/corpus_archives.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"
#include "xml/unescape.h"
#include "xml/writer.h"

namespace {

using namespace tavro::xml;

constexpr size_t kMinDocumentBytes = 10u << 20;

// Accepted with namespace processing, so both expat configurations can run on it.
bool expat_accepts(const std::string& xml) {
  XML_Parser p = XML_ParserCreateNS(nullptr, '|');
  const bool ok = XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(p);
  return ok;
}

// The root start tag of the largest main part (it declares the namespaces), then the
// content of every corpus body in turn, repeated until the size is reached.
std::string build_document() {
  std::vector<std::string> docs;
  for (const auto& f : tavro::testing::corpus_documents()) {
    auto bytes = tavro::testing::read_file(f);
    if (!bytes) continue;
    auto entries = tavro::testing::read_archive_entries(*bytes);
    if (!entries) continue;
    for (auto& e : *entries)
      if (e.name == "word/document.xml") docs.push_back(std::move(e.data));
  }
  std::sort(docs.begin(), docs.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::string head, tail = "</w:body></w:document>";
  std::vector<std::string> bodies;
  for (const std::string& d : docs) {
    const size_t open = d.find("<w:body>");
    const size_t close = d.rfind("</w:body>");
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    if (head.empty()) head = d.substr(0, open + 8);
    std::string body = d.substr(open + 8, close - open - 8);
    if (expat_accepts(head + body + tail)) bodies.push_back(std::move(body));
  }
  std::string doc = head;
  while (doc.size() < kMinDocumentBytes && !bodies.empty())
    for (const std::string& b : bodies) doc += b;
  doc += tail;
  return doc;
}

const std::string& document() {
  static const std::string doc = [] {
    if (!tavro::testing::corpus_dir()) {
      std::fprintf(stderr, "%s\n", tavro::testing::corpus_missing_message().c_str());
      std::exit(1);
    }
    std::string d = build_document();
    if (d.size() < kMinDocumentBytes || !expat_accepts(d)) {
      std::fprintf(stderr, "could not build the benchmark document from %s\n", TAVRO_CORPUS_DIR);
      std::exit(1);
    }
    return d;
  }();
  return doc;
}

void BM_TavroTokenizer(benchmark::State& state) {
  const std::string& doc = document();
  size_t events = 0;
  for (auto _ : state) {
    Reader r(doc);
    for (;;) {
      auto ev = r.next();
      if (!ev || ev->is_eof()) break;
      ++events;
    }
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.SetLabel(std::to_string(doc.size()) + " bytes");
}
BENCHMARK(BM_TavroTokenizer)->Unit(benchmark::kMillisecond);

// Every attribute of every tag iterated with the duplicate check: closer to the work
// expat does before it calls its start handler.
void BM_TavroTokenizerWithAttributes(benchmark::State& state) {
  const std::string& doc = document();
  size_t attrs_seen = 0;
  for (auto _ : state) {
    Reader r(doc);
    for (;;) {
      auto ev = r.next();
      if (!ev || ev->is_eof()) break;
      if (!ev->is_tag()) continue;
      Attributes attrs(*ev);
      for (;;) {
        auto a = attrs.next();
        if (!a || !*a) break;
        ++attrs_seen;
      }
    }
    benchmark::DoNotOptimize(attrs_seen);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_TavroTokenizerWithAttributes)->Unit(benchmark::kMillisecond);

void BM_TavroNsReader(benchmark::State& state) {
  const std::string& doc = document();
  size_t bound = 0;
  for (auto _ : state) {
    NsReader r(doc);
    for (;;) {
      auto ev = r.next();
      if (!ev || ev->is_eof()) break;
      if (ev->is_tag() && r.resolve_element(ev->name).ns.is_bound()) ++bound;
    }
    benchmark::DoNotOptimize(bound);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_TavroNsReader)->Unit(benchmark::kMillisecond);

// Reads the document once per iteration and hands every event to `write` with a
// writer over a fresh buffer.
template <typename Write>
void run_writer(benchmark::State& state, Write&& write) {
  const std::string& doc = document();
  for (auto _ : state) {
    std::string out;
    Writer w(out);
    Reader r(doc);
    for (;;) {
      auto ev = r.next();
      if (!ev || ev->is_eof()) break;
      write(w, *ev);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

// Every event written back as read: the path of parts saved unchanged in substance.
void BM_TavroWriterReemit(benchmark::State& state) {
  run_writer(state, [](Writer& w, const Event& ev) { w.write(ev); });
}
BENCHMARK(BM_TavroWriterReemit)->Unit(benchmark::kMillisecond);

// Every tag rebuilt from decoded attribute values and every text decoded and escaped
// again: the path of a part written from its model.
void BM_TavroWriterRebuild(benchmark::State& state) {
  std::string text_scratch, value_scratch;
  run_writer(state, [&](Writer& w, const Event& ev) {
    if (ev.is_tag()) {
      w.begin_tag(ev.name);
      Attributes attrs(ev);
      for (;;) {
        auto a = attrs.next();
        if (!a || !*a) break;
        auto value = normalize_attribute_value((*a)->value, value_scratch);
        if (value) w.attribute((*a)->name, *value);
      }
      if (ev.is_start()) w.finish_start();
      else w.finish_empty();
    } else if (ev.kind == EventKind::Text) {
      auto text = unescape(ev.content, text_scratch);
      if (text) w.text(*text);
    } else {
      w.write(ev);
    }
  });
}
BENCHMARK(BM_TavroWriterRebuild)->Unit(benchmark::kMillisecond);

struct ExpatCounts {
  size_t starts = 0;
  size_t text = 0;
};

void XMLCALL on_start(void* user, const XML_Char*, const XML_Char**) {
  ++static_cast<ExpatCounts*>(user)->starts;
}
void XMLCALL on_end(void*, const XML_Char*) {}
void XMLCALL on_text(void* user, const XML_Char*, int len) {
  static_cast<ExpatCounts*>(user)->text += static_cast<size_t>(len);
}

void run_expat(benchmark::State& state, bool namespaces) {
  const std::string& doc = document();
  ExpatCounts counts;
  for (auto _ : state) {
    XML_Parser p = namespaces ? XML_ParserCreateNS(nullptr, '|') : XML_ParserCreate(nullptr);
    XML_SetUserData(p, &counts);
    XML_SetElementHandler(p, on_start, on_end);
    XML_SetCharacterDataHandler(p, on_text);
    if (XML_Parse(p, doc.data(), static_cast<int>(doc.size()), 1) != XML_STATUS_OK)
      state.SkipWithError("expat failed");
    XML_ParserFree(p);
    benchmark::DoNotOptimize(counts.starts);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_Expat(benchmark::State& state) { run_expat(state, false); }
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond);

void BM_ExpatNamespaces(benchmark::State& state) { run_expat(state, true); }
BENCHMARK(BM_ExpatNamespaces)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The model writers: write_document_part over one large main part, and the writers of
// the other modelled parts (styles, numbering, settings, comments, notes, headers and
// footers, document properties) over every corpus part of their kind, each read once
// at start-up. The large main part is word/document.xml of the package named by the
// environment variable TAVRO_LARGE_DOCX when it is set (bench/python_docx_bench.py
// builds such a document), else the bodies of the corpus documents repeated to at least
// kMinDocumentBytes under the root of the largest one.
//
// `bench_writers --dump-to=DIR` writes instead what every writer gives for every corpus
// part (and the large part) to DIR, one file per part, and exits: a run before and one
// after a change to a writer, compared with `diff -r`, show that its bytes stayed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/comments/comments_extended_part.h"
#include "oxml/comments/comments_extended_part_writer.h"
#include "oxml/comments/comments_part.h"
#include "oxml/comments/comments_part_writer.h"
#include "oxml/docprops/app_properties.h"
#include "oxml/docprops/app_properties_writer.h"
#include "oxml/docprops/core_properties.h"
#include "oxml/docprops/core_properties_writer.h"
#include "oxml/docprops/custom_properties.h"
#include "oxml/docprops/custom_properties_writer.h"
#include "oxml/font_table/font_table.h"
#include "oxml/font_table/font_table_writer.h"
#include "oxml/header_footer/header_footer_part.h"
#include "oxml/header_footer/header_footer_part_writer.h"
#include "oxml/notes/notes_part.h"
#include "oxml/notes/notes_part_writer.h"
#include "oxml/numbering/numbering.h"
#include "oxml/numbering/numbering_writer.h"
#include "oxml/settings/settings.h"
#include "oxml/settings/settings_writer.h"
#include "oxml/styles/styles.h"
#include "oxml/styles/styles_writer.h"
#include "support/corpus_archives.h"

namespace {

using namespace tavro;

constexpr size_t kMinDocumentBytes = 10u << 20;

// The root start tag of the largest main part, then the content of every corpus body
// that reads in turn, repeated until the size is reached.
std::string build_document() {
  std::vector<std::string> docs;
  for (testing::CorpusMainPart& part : testing::corpus_main_parts()) docs.push_back(std::move(part.xml));
  std::sort(docs.begin(), docs.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::string head;
  const std::string tail = "</w:body></w:document>";
  std::vector<std::string> bodies;
  for (const std::string& d : docs) {
    const size_t open = d.find("<w:body>");
    const size_t close = d.rfind("</w:body>");
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    if (head.empty()) head = d.substr(0, open + 8);
    std::string body = d.substr(open + 8, close - open - 8);
    if (oxml::read_document_part(head + body + tail)) bodies.push_back(std::move(body));
  }
  std::string doc = head;
  while (doc.size() < kMinDocumentBytes && !bodies.empty())
    for (const std::string& b : bodies) doc += b;
  return doc + tail;
}

std::string large_main_part() {
  if (const char* path = std::getenv("TAVRO_LARGE_DOCX")) {
    auto bytes = testing::read_file(path);
    auto entries = bytes ? testing::read_archive_entries(*bytes) : std::nullopt;
    if (entries)
      for (testing::ArchiveEntry& e : *entries)
        if (e.name == "word/document.xml") return std::move(e.data);
    std::fprintf(stderr, "no word/document.xml in %s\n", path);
    std::exit(1);
  }
  if (!testing::corpus_dir()) {
    std::fprintf(stderr, "%s\n", testing::corpus_missing_message().c_str());
    std::exit(1);
  }
  return build_document();
}

struct LargeBody {
  size_t xml_bytes = 0;
  oxml::DocumentBody body;
};

const LargeBody& large_body() {
  static const LargeBody large = [] {
    const std::string xml = large_main_part();
    auto body = oxml::read_document_part(xml);
    if (!body) {
      std::fprintf(stderr, "the large main part does not read\n");
      std::exit(1);
    }
    return LargeBody{xml.size(), std::move(*body)};
  }();
  return large;
}

// The argument is the thread count (0: the pool's).
void BM_WriteLargeDocumentPart(benchmark::State& state) {
  const LargeBody& large = large_body();
  const auto threads = static_cast<unsigned>(state.range(0));
  size_t written = 0;
  for (auto _ : state) {
    auto xml = oxml::write_document_part(large.body, threads);
    if (!xml) {
      state.SkipWithError("write_document_part failed");
      return;
    }
    written = xml->size();
    benchmark::DoNotOptimize(xml->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
  state.SetLabel(std::to_string(written) + " bytes written");
}
BENCHMARK(BM_WriteLargeDocumentPart)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// One kind of part: the entry names it is found under, and its read-then-write with the
// written bytes or nothing when the part does not read or write.
struct PartKind {
  std::string_view name;
  std::vector<std::string_view> entry_suffixes;
  std::function<std::optional<std::string>(std::string_view)> read_write;  // for the dump
  // The models of every corpus part of the kind, kept type-erased: each writes itself.
  std::function<std::vector<std::function<std::optional<std::string>()>>(const std::vector<std::string_view>&)> load;
};

template <class Read, class Write>
PartKind kind(std::string_view name, std::vector<std::string_view> suffixes, Read read, Write write) {
  PartKind k;
  k.name = name;
  k.entry_suffixes = std::move(suffixes);
  k.load = [read, write](const std::vector<std::string_view>& parts) {
    std::vector<std::function<std::optional<std::string>()>> writers;
    for (std::string_view p : parts) {
      auto model = read(p);
      if (!model) continue;
      writers.push_back([m = std::move(*model), write]() -> std::optional<std::string> { return write(m); });
    }
    return writers;
  };
  return k;
}

// A writer's result as bytes, for writers that can fail and those that cannot.
template <class R>
std::optional<std::string> bytes_of(R&& r) {
  if constexpr (std::is_same_v<std::decay_t<R>, std::string>) {
    return std::move(r);
  } else {
    if (!r) return std::nullopt;
    return std::move(*r);
  }
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The entry name of a corpus part ("file.docx!word/header1.xml" -> "word/header1.xml").
std::string_view entry_of(std::string_view where) {
  const size_t bang = where.find('!');
  return bang == std::string_view::npos ? where : where.substr(bang + 1);
}

bool is_header_or_footer(std::string_view entry, std::string_view stem) {
  if (!entry.starts_with("word/") || !ends_with(entry, ".xml")) return false;
  const std::string_view file = entry.substr(5);
  if (!file.starts_with(stem) || file.find('/') != std::string_view::npos) return false;
  const std::string_view digits = file.substr(stem.size(), file.size() - stem.size() - 4);
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const std::vector<PartKind>& part_kinds() {
  static const std::vector<PartKind> kinds = [] {
    std::vector<PartKind> k;
    const auto w = [](auto writer) {
      return [writer](const auto& model) { return bytes_of(writer(model)); };
    };
    k.push_back(kind("document", {"word/document.xml"}, oxml::read_document_part,
                     w([](const oxml::DocumentBody& b) { return oxml::write_document_part(b); })));
    k.push_back(kind("styles", {"word/styles.xml"}, oxml::read_styles_part, w(oxml::write_styles_part)));
    k.push_back(kind("numbering", {"word/numbering.xml"}, oxml::read_numbering_part, w(oxml::write_numbering_part)));
    k.push_back(kind("settings", {"word/settings.xml"}, oxml::read_settings_part, w(oxml::write_settings_part)));
    k.push_back(kind("font_table", {"word/fontTable.xml"}, oxml::read_font_table_part, w(oxml::write_font_table_part)));
    k.push_back(kind("comments", {"word/comments.xml"}, oxml::read_comments_part, w(oxml::write_comments_part)));
    k.push_back(kind("comments_extended", {"word/commentsExtended.xml"}, oxml::read_comments_extended_part,
                     w(oxml::write_comments_extended_part)));
    k.push_back(kind("notes", {"word/footnotes.xml", "word/endnotes.xml"}, oxml::read_notes_part,
                     w([](const oxml::NotesPart& n) { return oxml::write_notes_part(n); })));
    k.push_back(kind("header", {"header"}, oxml::read_header_footer_part,
                     w([](const oxml::CT_HdrFtr& h) { return oxml::write_header_footer_part(h, "w:hdr"); })));
    k.push_back(kind("footer", {"footer"}, oxml::read_header_footer_part,
                     w([](const oxml::CT_HdrFtr& h) { return oxml::write_header_footer_part(h, "w:ftr"); })));
    k.push_back(kind("core_properties", {"docProps/core.xml"}, oxml::read_core_properties_part,
                     w(oxml::write_core_properties_part)));
    k.push_back(kind("app_properties", {"docProps/app.xml"}, oxml::read_app_properties_part,
                     w(oxml::write_app_properties_part)));
    k.push_back(kind("custom_properties", {"docProps/custom.xml"}, oxml::read_custom_properties_part,
                     w(oxml::write_custom_properties_part)));
    return k;
  }();
  return kinds;
}

bool is_of_kind(const PartKind& k, std::string_view entry) {
  for (std::string_view s : k.entry_suffixes) {
    if (s == "header" || s == "footer") {
      if (is_header_or_footer(entry, s)) return true;
    } else if (entry == s) {
      return true;
    }
  }
  return false;
}

std::vector<const testing::CorpusPart*> corpus_parts_of(const PartKind& k) {
  std::vector<const testing::CorpusPart*> parts;
  for (const testing::CorpusPart& part : testing::corpus_xml_parts())
    if (is_of_kind(k, entry_of(part.where))) parts.push_back(&part);
  return parts;
}

void run_kind(benchmark::State& state, const PartKind& k) {
  std::vector<std::string_view> bytes;
  for (const testing::CorpusPart* p : corpus_parts_of(k)) bytes.push_back(p->bytes);
  const auto writers = k.load(bytes);
  if (writers.empty()) {
    state.SkipWithError("no corpus parts of this kind read");
    return;
  }
  size_t written = 0;
  for (auto _ : state) {
    written = 0;
    for (const auto& write : writers) {
      auto out = write();
      if (out) written += out->size();
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
  state.counters["parts"] = static_cast<double>(writers.size());
}

// Every written part under `dir`: <kind>/<index>-<entry with '/' as '_'>, and the large
// part as large-document.xml; a part that does not read or write leaves its file out.
int dump_to(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  size_t files = 0;
  const auto put = [&](const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ++files;
  };
  for (const PartKind& k : part_kinds()) {
    const std::filesystem::path sub = dir / std::string(k.name);
    std::filesystem::create_directories(sub);
    size_t index = 0;
    for (const testing::CorpusPart* p : corpus_parts_of(k)) {
      const auto writers = k.load({std::string_view(p->bytes)});
      ++index;
      if (writers.empty()) continue;
      auto out = writers.front()();
      if (!out) continue;
      std::string name = std::to_string(index) + "-" + std::string(p->where);
      std::replace(name.begin(), name.end(), '/', '_');
      put(sub / name, *out);
    }
  }
  auto large = oxml::write_document_part(large_body().body);
  if (large) put(dir / "large-document.xml", *large);
  std::printf("%zu parts written to %s\n", files, dir.c_str());
  return 0;
}

void register_kinds() {
  for (const PartKind& k : part_kinds()) {
    const std::string name = "BM_Write_" + std::string(k.name);
    benchmark::RegisterBenchmark(name.c_str(), [&k](benchmark::State& s) { run_kind(s, k); })
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kDump = "--dump-to=";
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with(kDump)) return dump_to(std::string_view(argv[i]).substr(kDump.size()));
  register_kinds();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

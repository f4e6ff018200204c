// Reads and writes back a 50 MB package, and in the same run inflates and deflates
// the same entries with plain zlib calls, the floor that any package round trip
// stands on. The package is built from the corpus: every XML part of every document,
// plus large media parts made by joining the corpus's images (already compressed
// data, the common bulk of real documents). A second pair writes every corpus package
// back, one after another, on one thread and on all: the package layer's share of a
// corpus save, where each small package waits on its largest piece.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "opc/package.h"
#include "opc/package_reader.h"
#include "opc/package_writer.h"
#include "support/corpus_archives.h"

namespace {

using namespace tavro::opc;

constexpr size_t kTargetSize = size_t{50} << 20;
constexpr size_t kMediaPartSize = size_t{4} << 20;

std::string read_file(const std::filesystem::path& p) {
  return tavro::testing::read_file(p).value_or(std::string());
}

struct Fixture {
  std::string archive;                   // the package as written by write_package_to_zip_bytes
  std::vector<std::string> compressed;   // each entry's raw DEFLATE data, for the baseline
  std::vector<size_t> sizes;             // each entry's uncompressed size
  size_t total = 0;
};

const Fixture& fixture() {
  static const Fixture f = [] {
    Fixture fx;
    if (!tavro::testing::corpus_dir()) {
      std::fprintf(stderr, "%s\n", tavro::testing::corpus_missing_message().c_str());
      std::exit(1);
    }
    const std::vector<std::filesystem::path> docs = tavro::testing::corpus_documents();
    Package big;
    std::string images;
    size_t n = 0;
    for (const auto& doc : docs) {
      auto p = read_package_from_bytes(read_file(doc));
      if (!p) continue;
      if (big.parts.empty()) big = *p;
      for (const auto& [name, bytes] : p->parts) {
        if (name.find("/media/") != std::string::npos) {
          images += bytes;
        } else {
          put_part(big, "/bench/" + std::to_string(n++) + name, bytes);
        }
      }
    }
    size_t total = 0;
    for (const auto& [name, bytes] : big.parts) total += bytes.size();
    for (int i = 0; total < kTargetSize; ++i) {
      std::string media;
      while (media.size() < kMediaPartSize) media += images;
      media.resize(std::min(kMediaPartSize, kTargetSize - total));
      total += media.size();
      put_part(big, "/word/media/bench" + std::to_string(i) + ".png", std::move(media));
    }
    fx.total = total;
    if (!write_package_to_zip_bytes(big, fx.archive)) std::abort();
    // The baseline's inputs: the same entries, deflated as the writer deflates them.
    auto back = read_package_from_bytes(fx.archive);
    if (!back) std::abort();
    auto s = serialize_package_parts(*back);
    auto add = [&](std::string_view bytes) {
      z_stream z{};
      deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
      std::string out(deflateBound(&z, bytes.size()), '\0');
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
      z.avail_in = static_cast<uInt>(bytes.size());
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, Z_FINISH);
      out.resize(z.total_out);
      deflateEnd(&z);
      fx.compressed.push_back(std::move(out));
      fx.sizes.push_back(bytes.size());
    };
    add(s->content_types);
    add(s->package_relationships);
    for (const auto& [name, xml] : s->relationship_parts) add(xml);
    for (const auto& [name, bytes] : s->parts) add(bytes);
    return fx;
  }();
  return f;
}

void BM_PackageRoundTrip(benchmark::State& state) {
  const Fixture& fx = fixture();
  for (auto _ : state) {
    auto p = read_package_from_bytes(fx.archive);
    std::string out;
    if (!p || !write_package_to_zip_bytes(*p, out)) state.SkipWithError("round trip failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fx.total));
  state.counters["archive_MB"] = static_cast<double>(fx.archive.size()) / (1 << 20);
  state.counters["data_MB"] = static_cast<double>(fx.total) / (1 << 20);
}

// Inflate every entry into a buffer of its known size, then deflate it again at the
// writer's settings: no container, no checksums, no names, states reused.
void BM_PlainZlib(benchmark::State& state) {
  const Fixture& fx = fixture();
  z_stream inf{};
  z_stream def{};
  inflateInit2(&inf, -15);
  deflateInit2(&def, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  for (auto _ : state) {
    for (size_t i = 0; i < fx.compressed.size(); ++i) {
      std::string plain(fx.sizes[i], '\0');
      inflateReset(&inf);
      inf.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(fx.compressed[i].data()));
      inf.avail_in = static_cast<uInt>(fx.compressed[i].size());
      inf.next_out = reinterpret_cast<Bytef*>(plain.data());
      inf.avail_out = static_cast<uInt>(plain.size());
      if (inflate(&inf, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
      deflateReset(&def);
      std::string packed(deflateBound(&def, plain.size()), '\0');
      def.next_in = reinterpret_cast<Bytef*>(plain.data());
      def.avail_in = static_cast<uInt>(plain.size());
      def.next_out = reinterpret_cast<Bytef*>(packed.data());
      def.avail_out = static_cast<uInt>(packed.size());
      if (deflate(&def, Z_FINISH) != Z_STREAM_END) state.SkipWithError("deflate failed");
      benchmark::DoNotOptimize(packed.data());
    }
  }
  inflateEnd(&inf);
  deflateEnd(&def);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fx.total));
}

struct CorpusPackages {
  std::vector<Package> packages;
  size_t total = 0;  // bytes of the parts
};

const CorpusPackages& corpus_packages() {
  static const CorpusPackages c = [] {
    CorpusPackages cp;
    if (!tavro::testing::corpus_dir()) {
      std::fprintf(stderr, "%s\n", tavro::testing::corpus_missing_message().c_str());
      std::exit(1);
    }
    for (const auto& doc : tavro::testing::corpus_documents()) {
      auto p = read_package_from_bytes(read_file(doc));
      if (!p) continue;
      for (const auto& [name, bytes] : p->parts) cp.total += bytes.size();
      cp.packages.push_back(std::move(*p));
    }
    return cp;
  }();
  return c;
}

// Arg: the writer's threads (0: all).
void BM_CorpusSave(benchmark::State& state) {
  const CorpusPackages& c = corpus_packages();
  size_t archives = 0;
  for (auto _ : state) {
    archives = 0;
    for (const Package& p : c.packages) {
      std::string out;
      if (!write_package_to_zip_bytes(p, out, static_cast<unsigned>(state.range(0))))
        state.SkipWithError("write failed");
      archives += out.size();
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.total));
  state.counters["packages"] = static_cast<double>(c.packages.size());
  state.counters["archives_MB"] = static_cast<double>(archives) / (1 << 20);
}

BENCHMARK(BM_CorpusSave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_PackageRoundTrip)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PlainZlib)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();

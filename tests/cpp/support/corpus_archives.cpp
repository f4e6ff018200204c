/*
 * Finds the .docx files of the corpus and hands them out at several depths: paths, opened
 * packages, main parts, XML parts and single archive entries. The functions build on
 * corpus_documents(), so without a corpus they give empty results or a count of 0 instead of
 * failing. Files that cannot be read or unpacked are left out silently, so a caller that needs a
 * certain number has to check it.
 */
#include "support/corpus_archives.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "core/str_cat.h"
#include "opc/package_reader.h"
#include "opc/zip_reader.h"
#include "opc/zip_source.h"

namespace tavro::testing {
namespace {

// Far above any corpus part; only there because the reader wants a cap.
constexpr uint64_t kMaxEntryBytes = 256u << 20;

}  // namespace

std::vector<std::filesystem::path> corpus_documents() {
  std::vector<std::filesystem::path> files;
  const std::optional<std::filesystem::path> dir = corpus_dir();
  if (!dir) return files;
  for (const auto& e : std::filesystem::directory_iterator(*dir))
    if (e.path().extension() == ".docx") files.push_back(e.path());
  // Directory iteration has no specified order; sorting makes runs and their reports repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<CorpusPackage> corpus_packages() {
  std::vector<CorpusPackage> out;
  for (const auto& f : corpus_documents()) {
    auto package = opc::read_package_from_path(f.string());
    if (package) out.push_back({f, std::move(*package)});
  }
  return out;
}

std::vector<CorpusMainPart> corpus_main_parts() {
  std::vector<CorpusMainPart> out;
  // The part is copied into a string because the view comes from the package, which goes away with
  // the temporary list when the loop ends.
  for (CorpusPackage& p : corpus_packages())
    if (const std::optional<std::string_view> part = opc::part_data(p.package, "/word/document.xml"))
      out.push_back({std::move(p.file), std::string(*part)});
  return out;
}

const std::vector<CorpusPart>& corpus_xml_parts() {
  // Built on the first call and kept until the process ends, so later callers share one unpacked
  // copy and may hold the reference.
  static const std::vector<CorpusPart> parts = [] {
    std::vector<CorpusPart> out;
    for (const auto& f : corpus_documents()) {
      const std::optional<std::string> bytes = read_file(f);
      if (!bytes) continue;
      std::optional<std::vector<ArchiveEntry>> entries = read_archive_entries(*bytes);
      if (!entries) continue;  // a few corpus files are deliberately not plain archives
      for (ArchiveEntry& e : *entries)
        if (is_xml_part_name(e.name))
          out.push_back({str_cat({f.filename().string(), "!", e.name}), std::move(e.data)});
    }
    return out;
  }();
  return parts;
}

// An empty file gives an empty string; nothing is returned when the file cannot be opened.
std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// All or nothing: one entry that cannot be located or read completely rejects the whole archive,
// so callers do not mistake a part of it for the full list.
std::optional<std::vector<ArchiveEntry>> read_archive_entries(std::string_view archive) {
  opc::MemoryZipSource source(archive);
  auto zip = opc::ZipReader::open(source);
  if (!zip) return std::nullopt;
  std::vector<ArchiveEntry> entries;
  for (size_t i = 0; i < zip->entries().size(); ++i) {
    // Directories are skipped but still counted by i, so a position in the result can differ from
    // the index in the zip.
    if (zip->entries()[i].is_directory()) continue;
    auto at = zip->locate(i);
    if (!at) return std::nullopt;
    GrowableBytes data;
    auto read = zip->read(i, *at, kMaxEntryBytes, data);
    if (!read || *read != opc::ZipReadOutcome::Complete) return std::nullopt;
    entries.push_back(ArchiveEntry{std::string(zip->entries()[i].name), std::string(data.view())});
  }
  return entries;
}

bool is_xml_part_name(std::string_view name) {
  // The comparison is case-sensitive: "word/document.xml" matches and "A.XML" does not.
  for (std::string_view ext : {".xml", ".rels", ".vml"})
    if (name.ends_with(ext)) return true;
  return false;
}

// Returns how often visit ran, so a caller can tell an entry name that was not found (0) from one
// that passed its checks. The name is compared as the archive stores it. Each call reads and
// unpacks the documents anew, unlike corpus_xml_parts().
size_t for_each_corpus_entry(
    std::string_view entry_name,
    const std::function<void(const std::filesystem::path& document, const ArchiveEntry& entry)>& visit) {
  size_t visited = 0;
  for (const std::filesystem::path& path : corpus_documents()) {
    std::optional<std::string> file = read_file(path);
    if (!file) continue;
    std::optional<std::vector<ArchiveEntry>> entries = read_archive_entries(*file);
    if (!entries) continue;
    for (const ArchiveEntry& e : *entries) {
      if (e.name != entry_name) continue;
      ++visited;
      visit(path, e);
    }
  }
  return visited;
}

}  // namespace tavro::testing

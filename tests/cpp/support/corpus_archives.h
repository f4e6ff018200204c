// The documents of the real-document corpus and the entries of their archives, for the
// tests and benchmarks that run over every corpus part. The archives are read with the
// package layer's ZIP reader (src/opc/zip_reader.h), so the corpus checks and the
// product agree on what an archive holds. Where the corpus is, and the skip when it is
// absent, come from support/corpus.h.
#ifndef TAVRO_TESTS_SUPPORT_CORPUS_ARCHIVES_H_
#define TAVRO_TESTS_SUPPORT_CORPUS_ARCHIVES_H_

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "opc/package.h"
#include "support/corpus.h"

namespace tavro::testing {

struct ArchiveEntry {
  std::string name;
  std::string data;  // inflated bytes
};

struct CorpusPart {
  std::string where;  // "file.docx!word/document.xml"
  std::string bytes;
};

// The ".docx" files of the corpus directory, sorted by path; none when the corpus is
// absent (a test that needs them begins with TAVRO_SKIP_WITHOUT_CORPUS()).
std::vector<std::filesystem::path> corpus_documents();

struct CorpusPackage {
  std::filesystem::path file;
  opc::Package package;
};

// Every corpus document that the package reader reads, in file order; the few that are
// deliberately not packages are left out (the reader's own tests judge them).
std::vector<CorpusPackage> corpus_packages();

struct CorpusMainPart {
  std::filesystem::path file;
  std::string xml;  // the part /word/document.xml
};

// The main document part of every corpus package that has one, in file order.
std::vector<CorpusMainPart> corpus_main_parts();

// Every XML part (is_xml_part_name) of every corpus document that is a readable
// archive, in document and entry order; read once and kept for the program's life.
const std::vector<CorpusPart>& corpus_xml_parts();

// The whole file, or nothing.
std::optional<std::string> read_file(const std::filesystem::path& path);

// All file entries (directories left out) of `archive` in central-directory order, or
// nothing when the archive or one of its entries cannot be read completely (a few
// corpus files are deliberately not plain archives).
std::optional<std::vector<ArchiveEntry>> read_archive_entries(std::string_view archive);

// Calls `visit` with every readable corpus document and its entry named `entry_name`
// (such as "word/styles.xml"), in document order, and returns how many it visited.
size_t for_each_corpus_entry(
    std::string_view entry_name,
    const std::function<void(const std::filesystem::path& document, const ArchiveEntry& entry)>& visit);

// Whether an entry name ends in ".xml", ".rels" or ".vml": the XML parts of a package.
bool is_xml_part_name(std::string_view name);

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_SUPPORT_CORPUS_ARCHIVES_H_

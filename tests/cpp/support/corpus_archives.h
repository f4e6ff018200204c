// The documents of the real-document corpus and the entries of their archives, for the
// tests and benchmarks that run over every corpus part. The archives are read with the
// package layer's ZIP reader (src/opc/zip_reader.h), so the corpus checks and the
// product agree on what an archive holds.
#ifndef TAVRO_TESTS_SUPPORT_CORPUS_ARCHIVES_H_
#define TAVRO_TESTS_SUPPORT_CORPUS_ARCHIVES_H_

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::testing {

struct ArchiveEntry {
  std::string name;
  std::string data;  // inflated bytes
};

// The ".docx" files of the corpus directory, sorted by path.
std::vector<std::filesystem::path> corpus_documents();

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

// A minimal ZIP reader for tests only: lists the entries of an archive through its
// central directory and inflates them with zlib. No ZIP64, no encryption; it trusts
// nothing but is not meant for hostile files. The real reader lives in src/opc.
#ifndef TAVRO_TESTS_XML_TEST_ZIP_H_
#define TAVRO_TESTS_XML_TEST_ZIP_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::xml::testing {

struct ZipEntry {
  std::string name;
  std::string data;  // inflated bytes
};

// All file entries of the archive, or nothing when it cannot be read.
std::optional<std::vector<ZipEntry>> read_zip_entries(std::string_view archive);

// The whole file, or nothing.
std::optional<std::string> read_file(const std::string& path);

}  // namespace tavro::xml::testing

#endif  // TAVRO_TESTS_XML_TEST_ZIP_H_

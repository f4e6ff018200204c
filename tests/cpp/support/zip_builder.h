// Builds small ZIP archives with any field set by hand, for the reader's tests:
// lying sizes, wrong checksums, odd methods and flags, ZIP64 records.
#ifndef TAVRO_TESTS_SUPPORT_ZIP_BUILDER_H_
#define TAVRO_TESTS_SUPPORT_ZIP_BUILDER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro::opc::testing {

struct TestEntry {
  std::string name;
  std::string data;                        // the uncompressed bytes
  uint16_t method = 8;                     // 0 stores, 8 deflates; others store the data as is
  uint16_t flags = 0;
  std::optional<uint32_t> crc;             // default: the data's CRC-32
  std::optional<uint64_t> declared_size;   // default: data.size()
  std::optional<std::string> payload;      // default: the data stored or deflated
  bool zip64_extra = false;                // sizes and offset through a ZIP64 extra field
  bool bad_local_signature = false;
  std::optional<uint32_t> declared_compressed_size;  // default: payload.size()
};

struct ArchiveOptions {
  bool zip64_end = false;  // ZIP64 end record and locator
  uint16_t disk = 0;       // "this disk" in the end record
  std::string prefix;      // bytes before the first local header
  std::string comment;     // archive comment
};

// Raw DEFLATE of `data` at level 6.
std::string deflate_raw(const std::string& data);

std::string build_zip(const std::vector<TestEntry>& entries, const ArchiveOptions& options = {});

}  // namespace tavro::opc::testing

#endif  // TAVRO_TESTS_SUPPORT_ZIP_BUILDER_H_

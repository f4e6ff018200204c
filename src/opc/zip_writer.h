// ZipWriter: writes a ZIP archive entry by entry in one fixed form, so that the same
// entries always give the same bytes: DEFLATE level 6 with a 15-bit window and
// memLevel 8, MS-DOS date 0x0021 and time 0 (1980-01-01 00:00:00), external
// attributes 0o100644 << 16 with Unix as the host system, the UTF-8 name flag only
// on names that are not pure ASCII, no extra fields, no comments, no data
// descriptors. ZIP64 end records are written only when the entry count needs them
// (65535 entries or more); sizes and offsets must fit in 32 bits.
// Tested by tests/cpp/opc/zip_writer_test.cpp.
//
// Memory: a buffer for the compressed form of the largest entry so far (grown as
// deflate's output comes, so about that form's size, not the entry's) and one 46-byte
// directory record per entry. Time: linear in the data (plus deflate's own cost).
//
//   std::string out;
//   StringZipSink sink(out);
//   ZipWriter zip(sink);
//   TAVRO_TRY(zip.start_entry("a.txt"));
//   TAVRO_TRY(zip.write_entry_data("hello"));
//   TAVRO_TRY(zip.finish());
#ifndef TAVRO_OPC_ZIP_WRITER_H_
#define TAVRO_OPC_ZIP_WRITER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "opc/file_handle.h"
#include "opc/io_error.h"
#include "opc/opc_error.h"
#include "opc/zip_error.h"

namespace tavro::opc {

namespace detail {
class Deflater;
}

// Where the writer puts archive bytes: memory or a file.
class ZipSink {
 public:
  virtual ~ZipSink() = default;
  // Appends all of `bytes` or fails with IoError Os.
  [[nodiscard]] virtual Result<void, IoError> write(std::string_view bytes) = 0;
};

// Appends to a string that must outlive the sink.
class StringZipSink final : public ZipSink {
 public:
  explicit StringZipSink(std::string& out) : out_(&out) {}
  Result<void, IoError> write(std::string_view bytes) override;

 private:
  std::string* out_;
};

// Writes to an open file at its current position; the handle must outlive the sink.
class FileZipSink final : public ZipSink {
 public:
  explicit FileZipSink(FileHandle& file) : file_(&file) {}
  Result<void, IoError> write(std::string_view bytes) override;

 private:
  FileHandle* file_;
};

class ZipWriter {
 public:
  explicit ZipWriter(ZipSink& sink);
  ZipWriter(ZipWriter&&) noexcept;
  ZipWriter& operator=(ZipWriter&&) noexcept;
  ~ZipWriter();

  // Starts the next entry. Fails with ZipError EntryNameTooLong.
  [[nodiscard]] Result<void, ZipError> start_entry(std::string_view name);
  // Gives the started entry all of its bytes, compressed and checksummed, and
  // writes its local header and data. Fails with OpcError Zip (EntryTooLarge,
  // ArchiveTooLarge) or Io (the sink's error; the archive is then unusable).
  [[nodiscard]] Result<void, OpcError> write_entry_data(std::string_view data);
  // Writes the central directory and end records. Fails with ZipError
  // ArchiveTooLarge or WriteFailed.
  [[nodiscard]] Result<void, ZipError> finish();

 private:
  struct Record {
    std::string name;
    uint32_t crc32;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
    uint32_t offset;
  };
  ZipSink* sink_;
  std::unique_ptr<detail::Deflater> deflater_;
  std::string pending_name_;
  bool pending_ = false;
  uint64_t position_ = 0;  // bytes written so far
  std::vector<Record> records_;
  std::string compressed_;  // reused for every entry
};

}  // namespace tavro::opc

#endif  // TAVRO_OPC_ZIP_WRITER_H_

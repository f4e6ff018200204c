// ZipWriter: writes a ZIP archive entry by entry in one fixed form, so that the same
// entries always give the same bytes: DEFLATE level 6 (libdeflate's; zlib's with a
// 15-bit window and memLevel 8 where a block falls back to it), MS-DOS date 0x0021 and time 0 (1980-01-01 00:00:00), external
// attributes 0o100644 << 16 with Unix as the host system, the UTF-8 name flag only
// on names that are not pure ASCII, no extra fields, no comments, no data
// descriptors. ZIP64 end records are written only when the entry count needs them
// (65535 entries or more); sizes and offsets must fit in 32 bits.
// Tested by tests/cpp/opc/zip_writer_test.cpp.
//
// Entries up to 64 KiB are compressed whole by libdeflate; larger ones in pieces (up to
// eight equal ones, then 1 MiB blocks), each compressed alone by libdeflate and joined
// into one stream (see detail/deflate_pipeline.h); the bytes depend on the entries
// alone, never on the thread count. write_entries compresses the entries of one call
// on several threads when they hold enough bytes to pay for them.
//
// Memory: one 46-byte directory record per entry, and the compressed blocks made ahead
// of the one being written (a few per thread); an entry's data goes to the sink as its
// blocks come, so a large entry's compressed form is never held beside the archive.
// Time: linear in the data (plus DEFLATE's own cost).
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
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/shared_bytes.h"
#include "opc/file_handle.h"
#include "opc/io_error.h"
#include "opc/opc_error.h"
#include "opc/zip_error.h"

namespace tavro::opc {

namespace detail {
class DeflatePipeline;
}

// Where the writer puts archive bytes: memory or a file.
class ZipSink {
 public:
  virtual ~ZipSink() = default;
  // Appends all of `bytes` or fails with IoError Os.
  [[nodiscard]] virtual Result<void, IoError> write(std::string_view bytes) = 0;
  // Replaces bytes already written, `offset` counted from the first byte this sink
  // wrote (a local header whose sizes were known only after its data). IoError Os.
  [[nodiscard]] virtual Result<void, IoError> overwrite(uint64_t offset, std::string_view bytes) = 0;
  // Says that about `size` more bytes will come; a sink may prepare room. No error.
  virtual void expect(uint64_t size) { (void)size; }
};

// Appends to a string that must outlive the sink.
class StringZipSink final : public ZipSink {
 public:
  explicit StringZipSink(std::string& out) : out_(&out), base_(out.size()) {}
  Result<void, IoError> write(std::string_view bytes) override;
  Result<void, IoError> overwrite(uint64_t offset, std::string_view bytes) override;
  // Reserves the room up front when it can get it: pages of it that are never written
  // are never touched, and the string then never grows by copying itself.
  void expect(uint64_t size) override;

 private:
  std::string* out_;
  size_t base_;  // the string's size when the sink was made
};

// Writes to an open file at its current position; the handle must outlive the sink.
// The writer's entries of more than 64 KiB need a file it can seek in (their headers
// are written again after their data); on a pipe their overwrite fails with ESPIPE.
class FileZipSink final : public ZipSink {
 public:
  explicit FileZipSink(FileHandle& file);
  Result<void, IoError> write(std::string_view bytes) override;
  Result<void, IoError> overwrite(uint64_t offset, std::string_view bytes) override;

 private:
  FileHandle* file_;
  int64_t base_;  // the file position when the sink was made (-1: not seekable)
};

// An entry for ZipWriter::write_entries; both views must live for the call.
struct ZipEntryInput {
  std::string_view name;
  std::string_view data;
};

// Compresses bytes ahead of an archive's writing, on the pool's helpers, while the
// caller is still preparing what it will write; ZipWriter::write_entries then takes the
// pieces made here for every entry whose data are bytes held here: the very storage
// (the same pointer and size; holding the values keeps it alive and, being shared,
// unchanged, since SharedBytes never writes through a shared value), or other storage
// with equal bytes. The pieces are those write_entries would make itself, so the
// archive does not depend on how far the work got ahead, or whether it ran at all.
// Without helpers to spare it does nothing until write_entries asks for a piece.
class DeflateAhead {
 public:
  // Null when there is no memory for it (the writer then compresses everything itself).
  // With `eager`, helpers start even on bytes the writer would compress alone.
  static std::unique_ptr<DeflateAhead> start(std::vector<SharedBytes> bytes, unsigned threads = 0,
                                             bool eager = false);
  ~DeflateAhead();

  // Holds `later` beside this one: write_entries looks in this one first, then in it.
  void also(std::unique_ptr<DeflateAhead> later);
  DeflateAhead(const DeflateAhead&) = delete;
  DeflateAhead& operator=(const DeflateAhead&) = delete;

 private:
  friend class ZipWriter;
  DeflateAhead() = default;
  // A value not yet taken holding `data`'s storage or bytes equal to it, or bytes_.size().
  size_t find(std::string_view data) const;

  std::vector<SharedBytes> bytes_;
  std::vector<std::pair<size_t, size_t>> by_size_;  // (size, index), sorted
  std::vector<char> taken_;
  std::unique_ptr<detail::DeflatePipeline> pipeline_;  // reads bytes_: destroyed first
  std::unique_ptr<DeflateAhead> later_;
};

class ZipWriter {
 public:
  // `threads`: how many threads may compress (0: as many as the CPUs the process may
  // use). The archive's bytes do not depend on it.
  explicit ZipWriter(ZipSink& sink, unsigned threads = 0);
  ZipWriter(ZipWriter&&) noexcept;
  ZipWriter& operator=(ZipWriter&&) noexcept;
  ~ZipWriter();

  // Starts the next entry. Fails with ZipError EntryNameTooLong.
  [[nodiscard]] Result<void, ZipError> start_entry(std::string_view name);
  // Gives the started entry all of its bytes, compressed and checksummed, and
  // writes its local header and data. Fails with OpcError Zip (EntryTooLarge,
  // ArchiveTooLarge) or Io (the sink's error; the archive is then unusable).
  [[nodiscard]] Result<void, OpcError> write_entry_data(std::string_view data);
  // start_entry and write_entry_data for each entry in turn, with the same errors (the
  // first failing entry in this order reports), the entries compressed ahead on the
  // writer's threads. An entry whose data `ahead` holds takes its pieces from there; an
  // `ahead` given must live for the call.
  [[nodiscard]] Result<void, OpcError> write_entries(std::span<const ZipEntryInput> entries,
                                                     DeflateAhead* ahead = nullptr);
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
  // Writes entry `index` of `pipeline` (its pieces in turn) under `name`.
  [[nodiscard]] Result<void, OpcError> write_piped_entry(detail::DeflatePipeline& pipeline, size_t index,
                                                         std::string name, std::string_view data);
  ZipSink* sink_;
  unsigned threads_;
  std::string pending_name_;
  bool pending_ = false;
  uint64_t position_ = 0;  // bytes written so far
  std::vector<Record> records_;
};

}  // namespace tavro::opc

#endif  // TAVRO_OPC_ZIP_WRITER_H_

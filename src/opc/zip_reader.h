// ZipReader: reads the directory of a ZIP or ZIP64 archive and the data of its
// entries, stored or DEFLATE-compressed, with the CRC-32 and size of each checked.
// Tested by tests/cpp/opc/zip_reader_test.cpp.
//
// Sizes in the archive are claims: no buffer is ever sized from them alone. An
// entry's output buffer starts from what its compressed bytes can plausibly hold and
// grows as inflate produces data (by realloc: in place where it can, without a copy),
// never past the declared size plus one byte or the caller's cap, and is trimmed to the
// bytes produced at the end, so an entry keeps no spare capacity.
// Memory is O(central directory + largest entry); time is linear in
// the archive. The reader keeps one inflate state for all entries; read_concurrently
// takes the caller's, so that entries of an archive in memory inflate on several threads.
//
//   MemoryZipSource src(bytes);
//   TAVRO_ASSIGN_OR_RETURN(ZipReader zip, ZipReader::open(src));
//   GrowableBytes data;
//   for (size_t i = 0; i < zip.entries().size(); ++i) {
//     TAVRO_ASSIGN_OR_RETURN(uint64_t at, zip.locate(i));
//     TAVRO_ASSIGN_OR_RETURN(ZipReadOutcome outcome, zip.read(i, at, cap, data));
//   }
#ifndef TAVRO_OPC_ZIP_READER_H_
#define TAVRO_OPC_ZIP_READER_H_

#include <cstdint>
#include <forward_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/shared_bytes.h"
#include "opc/io_error.h"
#include "opc/zip_error.h"
#include "opc/zip_source.h"

namespace tavro::opc {

namespace detail {
class Inflater;
}

// One central-directory record, with ZIP64 sizes and offset applied.
struct ZipEntry {
  // The stored bytes when valid UTF-8, else decoded from code page 437. A view into the
  // directory or, decoded, into the reader: valid while the reader and its source live.
  std::string_view name;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint64_t local_header_offset = 0;
  // A non-empty name ending in "/" or "\".
  bool is_directory() const;
};

enum class ZipReadOutcome {
  Complete,       // the whole entry was read, its size and CRC-32 match
  LimitExceeded,  // the entry holds more than the caller's cap; the output is unusable
};

class ZipReader {
 public:
  // Finds the end records and reads the central directory. Fails with ZipError:
  // EndRecordNotFound, InvalidZip64EndRecord, MultiDisk, CentralDirectoryOutOfBounds,
  // InvalidCentralDirectory, ReadFailed. `source` must outlive the reader.
  [[nodiscard]] static Result<ZipReader, ZipError> open(ZipSource& source);

  ZipReader(ZipReader&&) noexcept;
  ZipReader& operator=(ZipReader&&) noexcept;
  ~ZipReader();

  // In central-directory order; byte-identical names stay separate entries.
  const std::vector<ZipEntry>& entries() const { return entries_; }

  // Checks that entry `index` can be read and finds its data: EncryptedEntry,
  // UnsupportedMethod (other than stored and DEFLATE), InvalidLocalHeader,
  // EntryDataOutOfBounds, ReadFailed. Returns the offset of the entry's data.
  [[nodiscard]] Result<uint64_t, ZipError> locate(size_t index);

  // Reads the data found by locate() into `out` (replacing its contents; on Complete it
  // is exactly the entry's bytes long), producing at most `cap` bytes. LimitExceeded when the entry holds more than `cap` but no more
  // than its declared size. Fails with IoError: SizeAboveDeclared, SizeBelowDeclared,
  // CorruptData, TruncatedData, CrcMismatch, OutOfMemory, Os (file read).
  [[nodiscard]] Result<ZipReadOutcome, IoError> read(size_t index, uint64_t data_offset, uint64_t cap,
                                                     GrowableBytes& out);

  // Whether read_concurrently may be called: the source is held in memory.
  bool reads_concurrently() const;
  // read() that several threads may call at once, each with an inflate state of its own
  // (`inflater`, made on its first DEFLATE entry and kept for the next), the same
  // outcome for the same entry. Only when reads_concurrently().
  [[nodiscard]] Result<ZipReadOutcome, IoError> read_concurrently(size_t index, uint64_t data_offset, uint64_t cap,
                                                                  GrowableBytes& out,
                                                                  std::unique_ptr<detail::Inflater>& inflater) const;

  // read() and read_concurrently() into bytes to share, with the same outcomes and, on
  // Complete, the same bytes in `out` (empty otherwise). A stream inflated here is kept
  // in the memo of inflated streams by sharing `out`'s bytes instead of a copy of them.
  [[nodiscard]] Result<ZipReadOutcome, IoError> read(size_t index, uint64_t data_offset, uint64_t cap,
                                                     SharedBytes& out);
  [[nodiscard]] Result<ZipReadOutcome, IoError> read_concurrently(size_t index, uint64_t data_offset, uint64_t cap,
                                                                  SharedBytes& out,
                                                                  std::unique_ptr<detail::Inflater>& inflater) const;

 private:
  explicit ZipReader(ZipSource& source);
  // Reads into `out`; with `shared`, a Complete read's bytes are moved on into it.
  Result<ZipReadOutcome, IoError> read_with(size_t index, uint64_t data_offset, uint64_t cap, GrowableBytes& out,
                                            std::unique_ptr<detail::Inflater>& inflater, SharedBytes* shared) const;
  ZipSource* source_;
  std::vector<ZipEntry> entries_;
  // What the names are views into, beside a source held in memory: the directory read
  // from a file, and the names decoded from code page 437. A string per name was an
  // allocation per entry.
  std::unique_ptr<std::string> directory_;
  std::forward_list<std::string> decoded_names_;
  std::unique_ptr<detail::Inflater> inflater_;  // made on the first DEFLATE entry
};

}  // namespace tavro::opc

#endif  // TAVRO_OPC_ZIP_READER_H_

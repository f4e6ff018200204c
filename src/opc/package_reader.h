// Reading a package from a ZIP archive in memory, in an open file or at a path.
// Tested by tests/cpp/opc/package_reader_test.cpp.
//
// Entries are visited in central-directory order: directories skipped, names
// normalised (the stored name is the part name without its leading "/"), names
// equal ignoring ASCII case refused, every entry inflated with its size and CRC-32
// checked and counted against kMaxTotalUncompressedSize. [Content_Types].xml and
// every relationship part (any name ending in ".rels") are parsed into the model
// and kept out of the parts map. An archive in memory with a few kilobytes or more
// to inflate is inflated on several threads (core/parallel_jobs.h) once every check
// of its directory has passed or failed in order; the error is always that of the
// first failing entry in directory order, as one after the other. The content types and
// relationship parts are parsed by the thread that inflated them, and their results
// (errors included) met in the order the serial read would meet them. Memory: the parts
// themselves plus each thread's entry's growth slack; no entry is copied after it is
// inflated. Time: linear in the archive plus the relationship and content-type
// parsing.
//
// The document loader (which turns the package into a document) comes on top:
// opening a document from a path is read_package_from_path followed by the loader,
// with these errors wrapped as the document's package error.
//
//   TAVRO_ASSIGN_OR_RETURN(Package pkg, read_package_from_bytes(bytes));
#ifndef TAVRO_OPC_PACKAGE_READER_H_
#define TAVRO_OPC_PACKAGE_READER_H_

#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "opc/file_handle.h"
#include "opc/opc_error.h"
#include "opc/package.h"
#include "opc/zip_source.h"

namespace tavro::opc {

// The sum of the uncompressed sizes of all entries may not exceed 4 GiB: a small
// archive must not be able to exhaust memory by inflating to any size.
inline constexpr uint64_t kMaxTotalUncompressedSize = uint64_t{4} << 30;
inline constexpr std::string_view kTotalUncompressedSizeLimit = "total uncompressed size";

// Work a caller does on entries of an archive in memory as soon as each is inflated, on
// the thread that inflated it, so that reading the parts does not wait for the whole
// archive. What it does there can change nothing the read returns: the hook may not
// keep the bytes beyond the package's life, nor change them, and an exception it lets
// out is dropped. It is called for an entry only after every check of the entry passed,
// and only when every check of the directory did; a later entry may still fail the read.
class InflatedEntryHook {
 public:
  // The bytes `inflated` would read of the entry of this stored name and declared
  // size; 0: it is not called for the entry. Asked on the caller's thread, in archive
  // order, before any entry is inflated; the answer weighs how the work is shared.
  virtual uint64_t work_for(std::string_view stored_name, uint64_t uncompressed_size) = 0;
  // The entry's bytes, which are those the returned package holds for it, at the same
  // address (a share of them, to keep without a copy). May run on several threads at
  // once, for different entries.
  virtual void inflated(std::string_view stored_name, const SharedBytes& bytes) = 0;
  // The package the read is about to return, once it is made; while `inflated` may
  // still run on other threads. Called at most once, before the read returns; what it
  // sees of the package is what the caller gets (moved, not changed).
  virtual void package_ready(const Package& package) { static_cast<void>(package); }

 protected:
  ~InflatedEntryHook() = default;
};

struct PackageReadOptions {
  InflatedEntryHook* hook = nullptr;  // used for an archive in memory only
  unsigned max_threads = 0;           // 0: the CPUs the process may use; the result never depends on it
};

// Reads the package from the whole archive in `bytes` (which need live only for the
// call). Errors:
//   Zip: the archive is not readable as ZIP (no end record, damaged or multi-disk
//        directory, an entry encrypted, compressed otherwise than stored or DEFLATE,
//        or without its local header; directory entries included);
//   PackageLimitExceeded: an entry's declared size, or the bytes it really holds,
//        would take the total past kMaxTotalUncompressedSize;
//   DuplicatePartName: two entries with the same normalised, lower-cased name (the
//        later entry's stored name);
//   Io: an entry's data is damaged, has another size than declared or another
//        CRC-32, or cannot get memory;
//   PartNotFound: no [Content_Types].xml;
//   Xml, XmlAttr, InvalidContentTypes, InvalidRelationship: as the parsers report.
[[nodiscard]] Result<Package, OpcError> read_package_from_bytes(std::string_view bytes,
                                                                const PackageReadOptions& options = {});

// The same from an open file, which is closed when the call returns. A file whose
// size cannot be taken, or a read failure in the directory or a header, is Zip; a
// read failure in an entry's data is Io.
[[nodiscard]] Result<Package, OpcError> read_package_from_file(FileHandle file);

// Opens `path` for reading only and reads the package from it. A file that cannot
// be opened, or a path holding a NUL byte, is Io; then as read_package_from_file.
[[nodiscard]] Result<Package, OpcError> read_package_from_path(std::string_view path);

// The common reader, with the total limit as a parameter so that tests can reach it
// with small archives; the entry points above pass kMaxTotalUncompressedSize.
[[nodiscard]] Result<Package, OpcError> read_package_from_source(ZipSource& source, uint64_t total_limit,
                                                                 const PackageReadOptions& options = {});

}  // namespace tavro::opc

#endif  // TAVRO_OPC_PACKAGE_READER_H_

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
// first failing entry in directory order, as one after the other. Memory: the parts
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
[[nodiscard]] Result<Package, OpcError> read_package_from_bytes(std::string_view bytes);

// The same from an open file, which is closed when the call returns. A file whose
// size cannot be taken, or a read failure in the directory or a header, is Zip; a
// read failure in an entry's data is Io.
[[nodiscard]] Result<Package, OpcError> read_package_from_file(FileHandle file);

// Opens `path` for reading only and reads the package from it. A file that cannot
// be opened, or a path holding a NUL byte, is Io; then as read_package_from_file.
[[nodiscard]] Result<Package, OpcError> read_package_from_path(std::string_view path);

// The common reader, with the total limit as a parameter so that tests can reach it
// with small archives; the entry points above pass kMaxTotalUncompressedSize.
[[nodiscard]] Result<Package, OpcError> read_package_from_source(ZipSource& source,
                                                                 uint64_t total_limit);

}  // namespace tavro::opc

#endif  // TAVRO_OPC_PACKAGE_READER_H_

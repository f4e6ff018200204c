// I/O errors of the package layer: the operating system refused a file operation,
// or an entry's data could not be read back intact (damaged compressed data, a
// checksum or size that does not match, no memory for the entry).
// Tested by tests/cpp/opc/zip_reader_test.cpp.
#ifndef TAVRO_OPC_IO_ERROR_H_
#define TAVRO_OPC_IO_ERROR_H_

#include <cstdint>
#include <string>

namespace tavro::opc {

enum class IoErrorKind {
  Os,                 // a system call failed with `os_error`
  NulInPath,          // a file-system path holds a NUL byte and cannot reach the system
  CorruptData,        // the compressed data of `entry` is not valid DEFLATE
  TruncatedData,      // the compressed data of `entry` ends before its stream does
  SizeAboveDeclared,  // `entry` holds more than its `declared` size
  SizeBelowDeclared,  // `entry` holds `actual` bytes, fewer than `declared`
  CrcMismatch,        // the CRC-32 of `entry` differs from the recorded one
  OutOfMemory,        // no memory for the data of `entry`
};

struct IoError {
  IoErrorKind kind;
  std::string entry;      // entry name, for the kinds about entry data
  int os_error = 0;       // errno, for Os
  uint64_t declared = 0;  // declared uncompressed size, for the size kinds
  uint64_t actual = 0;    // bytes found, for SizeBelowDeclared
  friend bool operator==(const IoError&, const IoError&) = default;
};

// One fixed text per kind, filled with the error's data.
std::string error_text(const IoError& e);

}  // namespace tavro::opc

#endif  // TAVRO_OPC_IO_ERROR_H_

// The errors of the ZIP archive reader and writer: the archive itself is damaged,
// uses something we do not read, or cannot be written in the form we write.
// Tested by tests/cpp/opc/zip_reader_test.cpp and tests/cpp/opc/zip_writer_test.cpp.
#ifndef TAVRO_OPC_ZIP_ERROR_H_
#define TAVRO_OPC_ZIP_ERROR_H_

#include <cstdint>
#include <string>

namespace tavro::opc {

enum class ZipErrorKind {
  // Reader.
  EndRecordNotFound,            // no end of central directory record
  MultiDisk,                    // the archive spans several disks
  InvalidZip64EndRecord,        // ZIP64 locator or end record missing or malformed
  CentralDirectoryOutOfBounds,  // the directory lies outside the archive
  InvalidCentralDirectory,      // a directory record is malformed; `value` is its offset
  EncryptedEntry,               // `entry` is flagged as encrypted
  UnsupportedMethod,            // `entry` uses compression method `value`
  InvalidLocalHeader,           // `entry` has no local header signature where it should
  EntryDataOutOfBounds,         // the data of `entry` runs past the end of the archive
  ReadFailed,                   // reading the directory or a header failed; `os_error`
  // Writer.
  EntryNameTooLong,             // `entry` is longer than 65535 bytes
  EntryTooLarge,                // `entry` holds more than 4294967295 bytes (either size)
  ArchiveTooLarge,              // an offset would not fit in 32 bits
  WriteFailed,                  // writing a header or the directory failed; `os_error`
};

struct ZipError {
  ZipErrorKind kind;
  std::string entry;   // entry name, where the kind names one
  uint64_t value = 0;  // method or offset, where the kind names one
  int os_error = 0;    // errno, for ReadFailed and WriteFailed
  friend bool operator==(const ZipError&, const ZipError&) = default;
};

// One fixed text per kind, filled with the error's data.
std::string error_text(const ZipError& e);

}  // namespace tavro::opc

#endif  // TAVRO_OPC_ZIP_ERROR_H_

// Tested by tests/cpp/opc/zip_reader_test.cpp and tests/cpp/opc/zip_writer_test.cpp.
#include "opc/zip_error.h"

#include <cstring>

namespace tavro::opc {

// Builds the message for a ZipError by switching on its kind and adding only the fields that kind
// uses, so fields left at their defaults never show up in the text.
std::string error_text(const ZipError& e) {
  switch (e.kind) {
    case ZipErrorKind::EndRecordNotFound:
      return "no end of central directory record";
    case ZipErrorKind::MultiDisk:
      return "multi-disk archives are not supported";
    case ZipErrorKind::InvalidZip64EndRecord:
      return "invalid ZIP64 end of central directory record";
    case ZipErrorKind::CentralDirectoryOutOfBounds:
      return "central directory lies outside the archive";
    case ZipErrorKind::InvalidCentralDirectory:
      // For this kind `value` is a position in the archive, not in the directory: with the
      // directory at 1000 and the bad record 60 bytes in, ZipReader::open reports 1060.
      return "invalid central directory record at offset " + std::to_string(e.value);
    case ZipErrorKind::EncryptedEntry:
      return "entry " + e.entry + " is encrypted";
    case ZipErrorKind::UnsupportedMethod:
      // Here `value` is the method number from the directory record, not an offset.
      return "entry " + e.entry + " uses unsupported compression method " + std::to_string(e.value);
    case ZipErrorKind::InvalidLocalHeader:
      return "entry " + e.entry + " has no valid local header";
    case ZipErrorKind::EntryDataOutOfBounds:
      return "data of entry " + e.entry + " lies outside the archive";
    case ZipErrorKind::ReadFailed:
      // Uses the errno stored in the error, since the global one may have changed by now. The
      // std::string is needed because two char pointers cannot be added.
      return std::string("archive read failed: ") + std::strerror(e.os_error);
    case ZipErrorKind::EntryNameTooLong:
      return "entry name longer than 65535 bytes: " + e.entry;
    case ZipErrorKind::EntryTooLarge:
      return "entry " + e.entry + " exceeds 4294967295 bytes";
    case ZipErrorKind::ArchiveTooLarge:
      return "archive exceeds 4294967295 bytes";
    case ZipErrorKind::WriteFailed:
      return std::string("archive write failed: ") + std::strerror(e.os_error);
  }
  // Reached only when `kind` holds no listed enumerator. With no default case, compilers can warn
  // about a kind added without a text.
  return {};
}

}  // namespace tavro::opc

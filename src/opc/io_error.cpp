// Tested by tests/cpp/opc/zip_reader_test.cpp.
#include "opc/io_error.h"

#include <cstring>

namespace tavro::opc {

// Turns an IoError into display text by switching on its kind and reading just the fields that
// kind fills, so unrelated fields never reach the message.
std::string error_text(const IoError& e) {
  switch (e.kind) {
    case IoErrorKind::Os:
      return std::string(std::strerror(e.os_error)) + " (os error " + std::to_string(e.os_error) + ")";
    case IoErrorKind::NulInPath:
      return "path contains a NUL byte";
    case IoErrorKind::CorruptData:
      return "corrupt compressed data in entry " + e.entry;
    case IoErrorKind::TruncatedData:
      return "compressed data of entry " + e.entry + " ends early";
    case IoErrorKind::SizeAboveDeclared:
      return "entry " + e.entry + " holds more than its declared " + std::to_string(e.declared) +
             " bytes";
    case IoErrorKind::SizeBelowDeclared:
      // For entry "a" with actual 3 and declared 5: "entry a holds 3 bytes, declared 5".
      return "entry " + e.entry + " holds " + std::to_string(e.actual) + " bytes, declared " +
             std::to_string(e.declared);
    case IoErrorKind::CrcMismatch:
      return "CRC-32 mismatch in entry " + e.entry;
    case IoErrorKind::OutOfMemory:
      return "out of memory reading entry " + e.entry;
  }
  // Each enumerator returns above, so only a kind outside the enum gets here.
  return {};
}

}  // namespace tavro::opc

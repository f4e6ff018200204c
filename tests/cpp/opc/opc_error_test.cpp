/*
 * Pins the exact text of package errors, so a change of wording in error_text shows up here, and
 * checks which kind an error reports, including one that wraps a ZIP error.
 */
#include "opc/opc_error.h"

#include <gtest/gtest.h>

namespace tavro::opc {
namespace opc_error_test {

TEST(OpcError, TextForms) {
  const struct {
    // Some rows give a ZipError, IoError or Utf8Error directly, so the table compiles only while
    // each converts implicitly to OpcError.
    OpcError error;
    const char* text;
  } cases[] = {
      {ZipError{ZipErrorKind::EncryptedEntry, "a.xml"}, "ZIP error: entry a.xml is encrypted"},
      {IoError{IoErrorKind::CrcMismatch, "a.xml"}, "I/O error: CRC-32 mismatch in entry a.xml"},
      {IoError{IoErrorKind::NulInPath}, "I/O error: path contains a NUL byte"},
      {OpcError::part_not_found("[Content_Types].xml"), "part not found: [Content_Types].xml"},
      {OpcError::duplicate_part_name("Word/Document.xml"), "duplicate OPC part name: Word/Document.xml"},
      {OpcError::package_limit_exceeded("total uncompressed size", 4294967296),
       "OPC package exceeds total uncompressed size limit of 4294967296"},
      {OpcError::invalid_content_types(), "invalid content types XML"},
      {OpcError::invalid_relationship(), "invalid relationship XML"},
      {Utf8Error{3, 1}, "UTF-8 error: invalid utf-8 sequence of 1 bytes from index 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(c.error), c.text);
  EXPECT_EQ(OpcError::invalid_relationship().kind(), OpcErrorKind::InvalidRelationship);
  // kind() tells the outer sort only: MultiDisk is the ZipErrorKind inside, and the OpcError
  // around it answers Zip.
  EXPECT_EQ(OpcError(ZipError{ZipErrorKind::MultiDisk}).kind(), OpcErrorKind::Zip);
}

}  // namespace opc_error_test
}  // namespace tavro::opc

/*
 * Saves blank documents into a temporary directory and compares the file with the archive that
 * serialize_document_to_bytes gives for the same document. The failure tests check that an
 * existing file keeps its contents, that no other file appears, and that path errors arrive as
 * document errors with their full text.
 */
#include "python/save_document.h"

#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "document/save/serialize_document.h"
#include "python/blank_document.h"
#include "support/temp_directory.h"

namespace tavro::python {
namespace save_document_test {

using SaveDocumentTest = tavro::testing::TempDirectoryTest;

// Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
// that returns one.
document::WordDocument blank() {
  auto made = build_blank_document();
  EXPECT_TRUE(made.ok()) << made.error();
  return std::move(made).value();
}

TEST_F(SaveDocumentTest, WritesTheArchiveOfToBytesAndTheSameBytesEachTime) {
  const document::WordDocument doc = blank();
  auto archive = document::serialize_document_to_bytes(doc);
  ASSERT_TRUE(archive.ok()) << document::error_text(archive.error());
  // The first round creates the file and the second replaces it; both have to give the same bytes.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(save_document_to_file(doc, path("a.docx")).ok());
    EXPECT_EQ(get(path("a.docx")), *archive);
  }
  EXPECT_EQ(entries(), std::set<std::string>{"a.docx"});
}

TEST_F(SaveDocumentTest, ASerializationFailureLeavesTheOldFileAndNoOtherTrace) {
  document::WordDocument doc = blank();
  // Two part names that differ only in case cannot both be stored.
  doc.package.parts.emplace("/WORD/document.xml", "<x/>");
  put(path("a.docx"), "old contents");
  auto saved = save_document_to_file(doc, path("a.docx"));
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().kind(), document::DocumentErrorKind::Opc);
  EXPECT_EQ(get(path("a.docx")), "old contents");
  EXPECT_EQ(entries(), std::set<std::string>{"a.docx"});
}

TEST_F(SaveDocumentTest, FileErrorsArePackageIoErrors) {
  const document::WordDocument doc = blank();
  auto missing_dir = save_document_to_file(doc, path("missing/a.docx"));
  ASSERT_FALSE(missing_dir.ok());
  EXPECT_EQ(document::error_text(missing_dir.error()),
            "OPC package error: I/O error: No such file or directory (os error 2)");
  std::string with_nul = path("ab.docx");
  // Index dir_.size() is the separator and the next one is 'a', so plus 2 overwrites the 'b'. The
  // length of the string does not change.
  with_nul[dir_.size() + 2] = '\0';  // dir/a\0.docx
  auto nul = save_document_to_file(doc, with_nul);
  ASSERT_FALSE(nul.ok());
  EXPECT_EQ(document::error_text(nul.error()), "OPC package error: I/O error: path contains a NUL byte");
  EXPECT_TRUE(entries().empty());
}

}  // namespace save_document_test
}  // namespace tavro::python

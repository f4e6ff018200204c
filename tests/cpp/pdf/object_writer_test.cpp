/*
 * Tests the lowest layer of PDF output: writing objects token by token, the cross-reference table
 * at the end, and stream compression. A writer gathers bytes and remembers where each object
 * starts; finishing consumes it and turns those offsets into the table. Writers made as fragments
 * gather objects separately and are then appended to a main writer, which must give the same file
 * as writing everything in one place.
 */
#include "pdf/detail/object_writer.h"

#include <gtest/gtest.h>

#include "pdf/detail/compress.h"
#include "pdf_test_support.h"

namespace object_writer_test {

using namespace tavro::pdf::detail;

TEST(ObjectWriter, NestingAndArraysOfDictionaries) {
  ObjectWriter w;
  // A new writer may already hold the file header, so the comparison starts after it.
  const size_t start = w.output().size();
  w.begin_object(7);
  w.begin_dict();
  w.key("A");
  w.begin_dict();
  w.key("B");
  w.integer(1);
  w.end_dict();
  w.key("K");
  w.begin_array();
  w.ref(3);
  w.begin_dict();
  w.key("Type");
  w.name("MCR");
  w.end_dict();
  // An empty dictionary is written as <<>> on one line, both inside an array and as a value.
  w.begin_dict();
  w.end_dict();
  w.end_array();
  w.key("E");
  w.begin_dict();
  w.end_dict();
  w.end_dict();
  w.end_object();
  EXPECT_EQ(w.output().substr(start),
            "7 0 obj\n<<\n  /A <<\n    /B 1\n  >>\n  /K [3 0 R <<\n    /Type /MCR\n  >> <<>>]\n  /E <<>>\n>>\n"
            "endobj\n\n");
}

TEST(ObjectWriter, Streams) {
  ObjectWriter w;
  const size_t start = w.output().size();
  // The writer puts Length first and takes it from the data, 3 bytes here; the callback adds the
  // remaining entries to the same dictionary.
  w.stream_object(3, "abc", [&] {
    w.key("Type");
    w.name("Metadata");
  });
  EXPECT_EQ(w.output().substr(start), "3 0 obj\n<<\n  /Length 3\n  /Type /Metadata\n>>\nstream\nabc\nendstream\nendobj\n\n");
}

TEST(ObjectWriter, CrossReferenceEntriesAreTwentyBytes) {
  ObjectWriter w;
  // Numbers 3, 4 and 5 are left out on purpose. They become free entries, each naming the next
  // free number: 0 leads to 3, then 4, then 5, which leads back to 0.
  for (const ObjectNumber n : {1, 2, 6}) {
    w.begin_object(n);
    w.integer(0);
    w.end_object();
  }
  const std::string file = std::move(w).finish(std::nullopt);
  // The 9 skips the table's heading, five characters for the first line and four for the second.
  const size_t table = file.find("xref\n0 7\n") + 9;
  // An empty string marks an object in use, for which just the line ending is checked.
  const std::string expected_free[] = {"0000000003 65535 f\r\n", "", "", "0000000004 00000 f\r\n",
                                       "0000000005 00000 f\r\n", "0000000000 00000 f\r\n", ""};
  for (size_t n = 0; n < 7; ++n) {
    const std::string entry = file.substr(table + n * 20, 20);
    EXPECT_EQ(entry.substr(18), "\r\n");
    if (!expected_free[n].empty()) {
      EXPECT_EQ(entry, expected_free[n]) << n;
    }
  }
  EXPECT_NE(file.find("trailer\n<<\n  /Size 7\n  /Root 1 0 R\n>>\nstartxref\n"), std::string::npos);
}

// Objects written apart and joined end up as if written in place: the same bytes and
// cross-reference offsets that point at their headers.
TEST(ObjectWriter, FragmentsJoinAsIfWrittenInPlace) {
  const auto object = [](ObjectWriter& w, ObjectNumber n) {
    w.begin_object(n);
    w.begin_dict();
    w.key("N");
    w.integer(n);
    w.end_dict();
    w.end_object();
  };
  ObjectWriter whole;
  // Object 5 comes before 3, so the offsets do not rise with the numbers, and 4 stays unused.
  for (const ObjectNumber n : {1, 2, 5, 3}) object(whole, n);
  ObjectWriter joined;
  object(joined, 1);
  ObjectWriter first{ObjectWriter::Fragment{}}, second{ObjectWriter::Fragment{}}, empty{ObjectWriter::Fragment{}};
  object(first, 2);
  object(first, 5);
  object(second, 3);
  EXPECT_EQ(first.output().rfind("%PDF", 0), std::string::npos);  // a fragment has no header
  joined.append(std::move(first));
  // Appending a fragment without objects must change nothing.
  joined.append(std::move(empty));
  joined.append(std::move(second));
  const std::string expected = std::move(whole).finish(std::nullopt);
  const std::string file = std::move(joined).finish(std::nullopt);
  EXPECT_EQ(file, expected);
  const size_t table = file.find("xref\n0 6\n") + 9;
  for (const int n : {1, 2, 3, 5}) {
    // An entry's first ten digits are the byte offset; the six extra characters compared below are
    // " 0 obj".
    const size_t offset = std::stoul(file.substr(table + n * 20, 10));
    EXPECT_EQ(file.substr(offset, std::to_string(n).size() + 6), std::to_string(n) + " 0 obj") << n;
  }
}

TEST(Compress, ZlibFormatRoundTrips) {
  const std::string data(10000, 'x');
  const std::string packed = compress_stream_data(data);
  // Two header bytes and a four-byte checksum are the least a zlib stream can have.
  ASSERT_GE(packed.size(), 6u);
  EXPECT_EQ(static_cast<unsigned char>(packed[0]) & 0x0F, 8);  // deflate
  // The two header bytes, read as one big-endian number, must divide by 31: 78 9C is 30876 = 31 *
  // 996.
  EXPECT_EQ((static_cast<unsigned char>(packed[0]) * 256 + static_cast<unsigned char>(packed[1])) % 31, 0);
  EXPECT_EQ(pdf_test_support::inflate(packed), data);
  EXPECT_EQ(pdf_test_support::inflate(compress_stream_data("")), "");
}

}  // namespace object_writer_test

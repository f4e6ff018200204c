// A long body read in chunks on several threads: where the scan cuts it, and that the
// model (and so the part written from it) and the first error are those of the read in
// one piece, whatever the threads and the chunk size.
#include "oxml/body/detail/body_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/parallel_jobs.h"
#include "core/str_cat.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace body_chunks_test {

constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

TEST(FindBodyChunkEnds, CutsAfterChildrenOfTheContainerOnly) {
  struct Case {
    std::string_view content;  // the container's content and what follows it
    size_t chunk_bytes;
    std::vector<size_t> cuts;
  };
  const Case cases[] = {
      {"<w:p/><w:p></w:p><w:p/></w:body>", 1, {6, 17, 23}},
      // Nested elements end no child; the first cut comes at least chunk_bytes in.
      {"<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/></w:body>", 1, {47, 53}},
      {"<w:p/><w:p></w:p><w:p/></w:body>", 7, {17}},
      {"<w:p/><w:p></w:p><w:p/></w:body>", 100, {}},
      // Text, comments, declarations and processing instructions open nothing; a
      // layout of blanks after a child stays with the next chunk.
      {"<w:p>a &amp; b</w:p>\n  <!-- c --><?pi x?><w:p a=\"1\" />\n</w:body>", 1, {20, 54}},
      // Past the container's end nothing is cut, even where the part goes on.
      {"<w:p/></w:body><w:x/><w:y/></w:document>", 1, {6}},
      // Each cut at least chunk_bytes past the one before.
      {"<w:p>0123456789012345678901234567890123456789</w:p><w:p/></w:body>", 10, {51}},
      {"", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(detail::find_body_chunk_ends(c.content, 0, c.chunk_bytes), c.cuts);
    // Counted ahead in blocks on several threads, to the same cuts.
    for (size_t block : {size_t{0}, size_t{1}, size_t{3}, size_t{16}}) {
      EXPECT_EQ(detail::find_body_chunk_ends(c.content, 0, c.chunk_bytes, 0, block), c.cuts) << block;
    }
  }
  // From an offset into the input.
  EXPECT_EQ(detail::find_body_chunk_ends("<w:body><w:p/><w:p/></w:body>", 8, 1), (std::vector<size_t>{14, 20}));
}

// A body with every kind of child the reader knows, repeated with small differences:
// paragraphs with repeated and distinct properties, tables, content controls that read
// and one that does not, the first section properties and later ones, retained blocks
// of the body's own namespace declarations and of the Word namespace, declarations on
// inner elements, comments and text between the children.
std::string generated_body(size_t copies) {
  std::string inner;
  for (size_t i = 0; i < copies; ++i) {
    const std::string n = std::to_string(i);
    const std::string props = i % 3 == 0 ? "<w:pPr><w:jc w:val=\"center\"/></w:pPr>"
                                         : str_cat({"<w:pPr><w:spacing w:after=\"", n, "\"/></w:pPr>"});
    inner += str_cat({"\n  <w:p w:rsidR=\"00A", n, "\">", props, "<w:r><w:rPr><w:b/></w:rPr><w:t>text ", n,
                       "</w:t></w:r></w:p>"});
    inner += str_cat({"<w:p/><w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol ",
                       "w:w=\"10\"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w=\"10\"/></w:tcPr><w:p><w:r><w:t>cell ",
                       n, "</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"});
    inner += str_cat({"<w:sdt><w:sdtPr><w:tag w:val=\"t", n,
                       "\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>in control</w:t></w:r></w:p></w:sdtContent></w:sdt>"});
    inner += str_cat({"<!-- between --><x:block xmlns:v=\"urn:v\" x:n=\"", n, "\"><v:inner/></x:block>"});
    inner += str_cat({"<w:bookmarkStart w:id=\"", n, "\" w:name=\"b", n, "\"/><w:bookmarkEnd w:id=\"", n, "\"/>"});
    inner += str_cat({"<w:p xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" w14:paraId=\"1", n,
                       "\"><w:r><w14:shadow/><w:t>own declaration</w:t></w:r></w:p>"});
    inner += str_cat({"<w:tbl/>"});
    if (i % 7 == 3) inner += str_cat({"<w:sectPr><w:pgSz w:w=\"1", n, "\"/></w:sectPr>"});
    if (i % 11 == 5) inner.append("<w:sdt><w:sdtPr><w:id/></w:sdtPr><w:sdtContent/></w:sdt><w:sectPr/>");
  }
  return inner;
}

std::string part(std::string_view inner) {
  return str_cat({"<?xml version=\"1.0\"?>\n<w:document ", kW, "><w:body xmlns:x=\"urn:x\" x:a=\"1\">", inner,
                  "\n</w:body><w:after/></w:document>"});
}

std::string outcome(const Result<DocumentBody, xml::OxmlError>& read) {
  if (!read) return str_cat({"error ", std::to_string(static_cast<int>(read.error().kind())), ": ",
                             read.error().to_string()});
  Result<std::string, xml::OxmlError> written = write_document_part(*read);
  return written ? *written : str_cat({"unwritable: ", written.error().to_string()});
}

// Reads `bytes` in one piece and in chunks of each size on 1, 2, 4 and the pool's
// threads; every chunked read must give the model and the outcome of the whole one.
void expect_chunked_reads_alike(const std::string& bytes) {
  const Result<DocumentBody, xml::OxmlError> whole = read_document_part(bytes);
  const std::string expected = outcome(whole);
  for (size_t chunk_bytes : {size_t{1}, size_t{97}, size_t{600}, size_t{4096}}) {
    for (unsigned threads : {1u, 2u, 4u, 0u}) {
      SCOPED_TRACE(str_cat({"chunks of ", std::to_string(chunk_bytes), " bytes on ", std::to_string(threads),
                            " threads"}));
      const Result<DocumentBody, xml::OxmlError> chunked = read_document_part_in_chunks(bytes, threads, chunk_bytes);
      ASSERT_EQ(chunked.ok(), whole.ok());
      EXPECT_EQ(outcome(chunked), expected);
      if (whole) {
        EXPECT_TRUE(*chunked == *whole);
      }
    }
  }
}

// On a long body the cuts are those that the XML reader's events give: the ends of
// the body's children, each the first whose closing markup begins at least
// chunk_bytes past the cut before.
TEST(FindBodyChunkEnds, CutsWhereTheReaderStandsAtTheBodysLevel) {
  const std::string bytes = part(generated_body(60));
  const size_t begin = bytes.find('>', bytes.find("<w:body")) + 1;
  struct ChildEnd {
    size_t closing;  // where its end tag or "/>" begins
    size_t end;
  };
  std::vector<ChildEnd> child_ends;
  xml::Reader reader(bytes);
  for (;;) {
    Result<xml::Event, xml::Error> ev = reader.next();
    ASSERT_TRUE(ev.ok());
    if (ev->is_eof() || (ev->is_end() && ev->name == "w:body")) break;
    if (reader.offset() > begin && reader.depth() == 2 && (ev->is_end() || ev->is_empty()))
      child_ends.push_back({ev->is_end() ? ev->begin : reader.offset() - 2, reader.offset()});
  }
  ASSERT_GT(child_ends.size(), 400u);
  for (size_t chunk_bytes : {size_t{1}, size_t{33}, size_t{700}, size_t{5000}, size_t{40000}}) {
    SCOPED_TRACE(chunk_bytes);
    std::vector<size_t> expected;
    size_t target = begin + chunk_bytes;
    for (const ChildEnd& child : child_ends) {
      if (child.closing < target) continue;
      expected.push_back(child.end);
      target = child.end + chunk_bytes;
    }
    EXPECT_EQ(detail::find_body_chunk_ends(bytes, begin, chunk_bytes), expected);
    // Whatever the blocks counted ahead, and the threads counting them: blocks that
    // start and end inside a stretch between cuts, at its ends, and larger than it.
    for (size_t block : {size_t{1}, size_t{31}, size_t{64}, size_t{4096}, bytes.size()}) {
      for (unsigned threads : {0u, 2u}) {
        EXPECT_EQ(detail::find_body_chunk_ends(bytes, begin, chunk_bytes, threads, block), expected)
            << block << " bytes a block on " << threads << " threads";
      }
    }
  }
}

TEST(ReadDocumentPartInChunks, GivesTheModelOfTheWholeRead) {
  const std::string bytes = part(generated_body(40));
  const Result<DocumentBody, xml::OxmlError> whole = read_document_part(bytes);
  ASSERT_TRUE(whole.ok()) << whole.error().to_string();
  ASSERT_TRUE(whole->body.section_properties);
  expect_chunked_reads_alike(bytes);
  // The join took every chunk as read: the scan cut this body where the read stood at
  // the body's level, and only the chunks holding a later w:sectPr than the first read
  // again, from the first of them on.
  for (size_t chunk_bytes : {size_t{97}, size_t{4096}}) {
    DocumentPartRead read(bytes, chunk_bytes);
    ASSERT_GT(read.chunk_count(), bytes.size() / chunk_bytes / 2);
    run_parallel_jobs(read.chunk_count(), 0, [&](size_t i) { read.read_chunk(i); });
    ASSERT_TRUE(read.finish().ok());
    EXPECT_GT(read.chunks_taken(), 0u);
  }
  const std::string one_section = part(generated_body(3));
  DocumentPartRead read(one_section, 97);
  const size_t count = read.chunk_count();
  EXPECT_GT(count, 10u);
  run_parallel_jobs(count, 0, [&](size_t i) { read.read_chunk(i); });
  ASSERT_TRUE(read.finish().ok());
  EXPECT_EQ(read.chunks_taken(), count);
}

TEST(ReadDocumentPartInChunks, FirstErrorInDocumentOrder) {
  const std::string body = generated_body(30);
  const size_t third = body.size() / 3;
  // A paragraph that fails its reader, and later a tag that fails the XML reader.
  const std::string bad_paragraph = "<w:p><w:commentRangeStart/></w:p>";
  const std::string bad_markup = "<w:p></w:r></w:p>";
  const size_t first = body.find("\n  <w:p ", third);
  const size_t second = body.find("\n  <w:p ", 2 * third);
  ASSERT_NE(second, std::string::npos);
  const std::string both = str_cat({body.substr(0, first), bad_paragraph, body.substr(first, second - first),
                                    bad_markup, body.substr(second)});
  const std::string later_only = str_cat({body.substr(0, second), bad_markup, body.substr(second)});
  for (const std::string& inner : {both, later_only}) {
    const std::string bytes = part(inner);
    ASSERT_FALSE(read_document_part(bytes).ok());
    expect_chunked_reads_alike(bytes);
  }
  // The part ends inside the body.
  const std::string whole = part(body);
  expect_chunked_reads_alike(whole.substr(0, whole.size() / 2));
}

// Markup the scan misreads: a comment holding an end tag, text and a value holding
// "/>", a CDATA section with a tag in it. The cuts it makes there are wrong, and the
// read goes on in one piece from the chunk before them.
TEST(ReadDocumentPartInChunks, CutsTheScanGotWrongAreMended) {
  std::string inner = generated_body(8);
  inner.append("<!-- </w:p></w:p> --><w:p><w:r><w:t>a/>b</w:t></w:r></w:p>");
  inner.append("<w:bookmarkStart w:id=\"9\" w:name=\"x/>\"/><w:p><w:r><w:t><![CDATA[<w:p>]]></w:t></w:r></w:p>");
  inner.append(generated_body(8));
  expect_chunked_reads_alike(part(inner));
}

// Chunks left unread (as when one threw) are read again by the join.
TEST(DocumentPartRead, ChunksNotReadAreReadByTheJoin) {
  const std::string bytes = part(generated_body(20));
  const std::string expected = outcome(read_document_part(bytes));
  for (size_t skipped : {size_t{0}, size_t{5}}) {
    DocumentPartRead read(bytes, 200);
    ASSERT_GT(read.chunk_count(), skipped + 1);
    for (size_t i = 0; i < read.chunk_count(); ++i)
      if (i != skipped) read.read_chunk(i);
    EXPECT_EQ(outcome(read.finish()), expected);
  }
  // A short body has no chunks and reads whole.
  DocumentPartRead short_one(bytes, bytes.size());
  EXPECT_EQ(short_one.chunk_count(), 0u);
  EXPECT_EQ(outcome(short_one.finish()), expected);
}

}  // namespace body_chunks_test
}  // namespace tavro::oxml

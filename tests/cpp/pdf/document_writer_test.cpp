/*
 * Runs the whole-document PDF writer on small inputs and judges the bytes it returns. The simplest
 * documents are compared with hand-built text, object order and cross-reference entries; the
 * richer one, built by a shared helper, also goes through command-line PDF tools where they are
 * installed. Pages only borrow their items, so the vectors behind them must outlive each write.
 * Further tests hold the output fixed across thread counts and page caching, tie the conformance
 * claim to a language, and write a very deeply nested page.
 */
#include "pdf/document_writer.h"

#include <gtest/gtest.h>

#include <regex>

#include "pdf/page_content_cache.h"

#include "pdf_test_support.h"

namespace document_writer_test {

using namespace tavro;
using namespace pdf_test_support;
using pdf::PdfInput;

// Pads an offset to the ten digits of a cross-reference entry, so 16 becomes 0000000016. With a
// space, five generation digits, a space, the letter and CR LF, each entry is exactly 20 bytes.
std::string offset10(size_t offset) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%010zu", offset);
  return buffer;
}

TEST(DocumentWriter, EmptyLayoutBytes) {
  const std::string file = pdf::write_document_pdf(PdfInput{});
  std::string expected = "%PDF-1.7\n%\x80\x80\x80\x80\n\n";
  // Each offset is the length of the text so far, taken just before its object is appended. The
  // header is 16 bytes long, so the catalog starts at 16.
  const size_t catalog = expected.size();
  expected += "1 0 obj\n<<\n  /Type /Catalog\n  /Pages 2 0 R\n>>\nendobj\n\n";
  const size_t pages = expected.size();
  expected += "2 0 obj\n<<\n  /Type /Pages\n  /Count 0\n  /Kids []\n>>\nendobj\n\n";
  const size_t xref = expected.size();
  expected += "xref\n0 3\n0000000000 65535 f\r\n" + offset10(catalog) + " 00000 n\r\n" + offset10(pages) +
              " 00000 n\r\n";
  expected += "trailer\n<<\n  /Size 3\n  /Root 1 0 R\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF";
  EXPECT_EQ(file, expected);
}

// Kept at namespace scope because a page borrows its items; a temporary vector would be gone
// before the write.
std::vector<text::PageItem> no_items;

TEST(DocumentWriter, OnePageWithNothingElse) {
  PdfInput input;
  input.pages.push_back({no_items, 612, 792});
  const std::string file = pdf::write_document_pdf(input);
  // Objects in the order 1, 2, 6, 5.
  const size_t p1 = file.find("\n1 0 obj"), p2 = file.find("\n2 0 obj"), p6 = file.find("\n6 0 obj"),
               p5 = file.find("\n5 0 obj");
  EXPECT_LT(p1, p2);
  EXPECT_LT(p2, p6);
  EXPECT_LT(p6, p5);
  EXPECT_EQ(object_text(file, 5),
            "5 0 obj\n<<\n  /Type /Page\n  /Parent 2 0 R\n  /MediaBox [0 0 612 792]\n  /Contents 6 0 R\n"
            "  /Resources <<>>\n>>\nendobj");
  // The matrix turns the layout's downward y axis into PDF's upward one: y = 100 on this page
  // becomes 792 - 100 = 692.
  EXPECT_EQ(stream_data(object_text(file, 6)), "q\n1 0 0 -1 0 792 cm\nQ");
  EXPECT_NE(object_text(file, 6).find("/Filter /FlateDecode"), std::string::npos);
  // Free entries: 0 -> 3 (65535), 3 -> 4, 4 -> 0.
  const size_t table = file.find("xref\n0 7\n");
  ASSERT_NE(table, std::string::npos);
  // The table's two heading lines take 9 bytes, and the seven entries of 20 bytes follow. Entry n
  // therefore starts at 20 * n, which puts entry 3 at 60 and entry 4 at 80.
  const std::string entries = file.substr(table + 9, 7 * 20);
  EXPECT_EQ(entries.substr(0, 20), "0000000003 65535 f\r\n");
  EXPECT_EQ(entries.substr(60, 20), "0000000004 00000 f\r\n");
  EXPECT_EQ(entries.substr(80, 20), "0000000000 00000 f\r\n");
  EXPECT_EQ(file.substr(file.size() - 5), "%%EOF");
}

// A small document of every kind of item: text in two faces, a rich run, a line, a
// translucent rectangle, a gradient path, a rotated link, under a structure tree.
struct Sample {
  // Storage for the items that the pages in input borrow. Moving a Sample keeps these buffers in
  // place, but a copy's pages would still point into the vectors of the Sample it came from.
  std::vector<text::PageItem> page1, page2;
  PdfInput input;
};

// Builds the two-page sample. The groups carry structure element numbers in either case; the
// tagged flag only decides whether a tree that resolves them is supplied. Passing nullopt leaves
// the document without a language.
Sample sample(bool tagged, std::optional<std::string> language = std::string("en-GB")) {
  Sample s;
  const text::FontId sans = font("Liberation Sans");
  const text::FontId serif_bold = font("Liberation Serif", true);
  text::Group p1;
  p1.structure_element = 2;
  p1.children.push_back(plain_text(sans, "Hello PDF world", 72, 100));
  text::Group p2;
  p2.structure_element = 3;
  p2.children.push_back(rich_text(serif_bold, "Second paragraph", 72, 130));
  s.page1.push_back(std::move(p1));
  s.page1.push_back(std::move(p2));
  s.page1.push_back(text::Line{std::pair(3.0, 2.0), {72, 140}, {300, 140}, 1, {0, 0, 1, 1}});
  s.page1.push_back(text::FilledRect{{72, 150, 100, 20}, {1, 0, 0, 0.5}});
  text::Shape shape;
  shape.element.path.commands = {text::MoveTo{{72, 200}}, text::LineTo{{200, 200}}, text::LineTo{{200, 260}},
                                 text::Close{}};
  // The gradient runs from red at x = 72 to blue at x = 200, exactly the width of the triangle.
  shape.element.fill = text::LinearPaint{{72, 0}, {200, 0}, {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}}};
  shape.element.stroke = text::Stroke{text::SolidPaint{{0, 0, 0, 1}}, 2};
  s.page1.push_back(std::move(shape));
  text::TransformedGroup rotated;
  // A quarter turn and a shift by (300, 300): the link's 50 by 10 rectangle ends up 10 wide and 50
  // tall.
  rotated.transform = {0, 1, -1, 0, 300, 300};
  rotated.children.push_back(text::Link{"https://example.com/a", {0, 0, 50, 10}});
  s.page1.push_back(std::move(rotated));
  text::Group p3;
  p3.structure_element = 4;
  p3.children.push_back(plain_text(sans, "Page two", 72, 100));
  s.page2.push_back(std::move(p3));
  s.page2.push_back(text::Link{"https://example.com/b", {72, 90, 60, 12}});

  // Set only once both vectors are complete, since a later push_back could reallocate them and
  // leave the pages pointing at freed items.
  s.input.pages = {{s.page1, 612, 792}, {s.page2, 612, 792}};
  s.input.fonts = font_context().collect_loaded_font_handles();
  s.input.outline = {{"Chapter", 0, 100, 1}, {"Section", 1, 80, 2}};
  s.input.info = pdf::DocumentInfo{std::string("Sample"), std::string("Tester"), {}, {}, {}};
  s.input.language = std::move(language);
  if (tagged) {
    pdf::StructureTree tree;
    // Node 1 is the root, and its children 2, 3 and 4 are the numbers set on the three text groups
    // above.
    tree.nodes = {{1, 0, 0, {2, 3, 4}, {}}, {2, 2, 1, {}, {}}, {3, 1, 0, {}, {}}, {4, 1, 0, {}, {}}};
    s.input.structure = std::move(tree);
  }
  return s;
}

TEST(DocumentWriter, SampleChecksOut) {
  const Sample s = sample(true);
  const std::string file = pdf::write_document_pdf(s.input);
  EXPECT_EQ(file, pdf::write_document_pdf(s.input));  // the same input gives the same bytes
  const std::string path = write_temp(file, "sample.pdf");
  if (have_tool("qpdf")) {
    int status = 0;
    const std::string out = run("qpdf --check " + path, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("No syntax or stream encoding errors"), std::string::npos) << out;
  }
  if (have_tool("pdftotext")) {
    const std::string page1 = run("pdftotext -f 1 -l 1 " + path + " -");
    EXPECT_NE(page1.find("Hello PDF world"), std::string::npos) << page1;
    EXPECT_NE(page1.find("Second paragraph"), std::string::npos) << page1;
    EXPECT_LT(page1.find("Hello"), page1.find("Second"));
    const std::string page2 = run("pdftotext -f 2 -l 2 " + path + " -");
    EXPECT_NE(page2.find("Page two"), std::string::npos) << page2;
  }
  if (have_tool("pdffonts")) {
    const std::string out = run("pdffonts " + path);
    // name, type, encoding, emb sub uni: every font a tagged subset with ToUnicode.
    const std::regex row(R"(([A-Z]{6})\+(\S+)\s+CID TrueType\s+Identity-H\s+yes yes yes)");
    int fonts = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), row), end; it != end; ++it) ++fonts;
    // Liberation Sans is used on both pages yet counts once, beside the bold serif face.
    EXPECT_EQ(fonts, 2) << out;
    // The trailing space ends the name, so a styled face such as LiberationSans-Bold would not
    // match.
    EXPECT_NE(out.find("+LiberationSans "), std::string::npos) << out;
    EXPECT_NE(out.find("+LiberationSerif-Bold "), std::string::npos) << out;
  }
  if (have_tool("pdfinfo")) {
    const std::string out = run("pdfinfo " + path);
    EXPECT_NE(out.find("Tagged:          yes"), std::string::npos) << out;
    EXPECT_NE(out.find("Pages:           2"), std::string::npos) << out;
    EXPECT_NE(out.find("Title:           Sample"), std::string::npos) << out;
    EXPECT_NE(out.find("Producer:        tavro-pdf"), std::string::npos) << out;
  }
}

TEST(DocumentWriter, UntaggedSampleChecksOut) {
  const Sample s = sample(false);
  const std::string file = pdf::write_document_pdf(s.input);
  // Searching the raw bytes works because these dictionaries stand outside the compressed streams.
  // The sample still has its language and document info here, so neither is enough to bring in the
  // metadata.
  EXPECT_EQ(file.find("/StructTreeRoot"), std::string::npos);
  EXPECT_EQ(file.find("/StructParents"), std::string::npos);
  EXPECT_EQ(file.find("/Metadata"), std::string::npos);
  EXPECT_NE(file.find("/Subtype /Link"), std::string::npos);  // links are written untagged too
  if (have_tool("qpdf")) {
    int status = 0;
    const std::string out = run("qpdf --check " + write_temp(file, "untagged.pdf"), &status);
    EXPECT_EQ(status, 0) << out;
  }
}

// A long tagged document with links and an outline is written on several threads
// (the pages, what follows them, the fonts' glyphs): the bytes are those of one thread.
TEST(DocumentWriter, BytesDoNotDependOnTheThreadCount) {
  for (const bool tagged : {true, false}) {
    Sample s = sample(tagged);
    std::vector<pdf::PdfPage> pages;
    // The copied page records all borrow the same two item vectors, so one structure element has
    // content on 150 pages.
    for (int i = 0; i < 300; ++i) pages.push_back(s.input.pages[i % 2]);
    s.input.pages = pages;
    // The last entry has 7 * 39 = 273, still below the 300 pages.
    for (uint32_t i = 0; i < 40; ++i) s.input.outline.push_back({"Entry " + std::to_string(i), 7 * i, 50, 1 + i % 3});
    const std::string one = pdf::write_document_pdf(s.input, nullptr, 1);
    EXPECT_NE(one.find("/Subtype /Link"), std::string::npos);
    EXPECT_EQ(one.find("/StructTreeRoot") != std::string::npos, tagged);
    for (const unsigned threads : {2u, 4u, 0u}) {
      EXPECT_EQ(pdf::write_document_pdf(s.input, nullptr, threads), one) << threads << " threads, tagged " << tagged;
      // With a page cache, first filled and then answering every page.
      pdf::PageContentCache cache;
      // The cache is new for each thread count, so this write starts with it empty and the next
      // one finds it filled.
      EXPECT_EQ(pdf::write_document_pdf(s.input, &cache, threads), one) << threads << " threads, first, cached";
      EXPECT_EQ(pdf::write_document_pdf(s.input, &cache, threads), one) << threads << " threads, reused, cached";
    }
    // Checking one file is enough, as the others were compared with it byte for byte.
    if (tagged && have_tool("qpdf")) {
      int status = 0;
      const std::string out = run("qpdf --check " + write_temp(one, "threads.pdf"), &status);
      EXPECT_EQ(status, 0) << out;
    }
  }
}

TEST(DocumentWriter, ConformanceClaimNeedsALanguage) {
  const Sample with = sample(true);
  const std::string file = pdf::write_document_pdf(with.input);
  EXPECT_NE(file.find("/Lang (en-GB)"), std::string::npos);
  // The XMP text can be found directly in the file, so its stream is written uncompressed.
  EXPECT_NE(file.find("<pdfuaid:part>1</pdfuaid:part>"), std::string::npos);
  // Former fault: the claim was made with the language "und".
  const Sample without = sample(true, std::nullopt);
  const std::string bare = pdf::write_document_pdf(without.input);
  EXPECT_NE(bare.find("/Lang (und)"), std::string::npos);
  EXPECT_EQ(bare.find("pdfuaid"), std::string::npos);
  EXPECT_EQ(bare.find("/Metadata"), std::string::npos);
}

}  // namespace document_writer_test

namespace document_writer_test {

// Hostile nesting: a hundred thousand groups around one rectangle, linear and without
// call depth.
TEST(DocumentWriter, DeepNesting) {
  text::PageItem item = text::FilledRect{{1, 2, 3, 4}, {0, 0, 0, 1}};
  for (int i = 0; i < 100000; ++i) {
    text::Group g;
    // Moving hands over the nested vector at constant cost. A copy would duplicate the whole chain
    // at every step and recurse through it.
    g.children.push_back(std::move(item));
    item = std::move(g);
  }
  pdf::PdfInput input;
  input.pages.push_back({std::span(&item, 1), 100, 100});
  const std::string file = pdf::write_document_pdf(input);
  const std::string stream = stream_data(object_text(file, 6));
  EXPECT_NE(stream.find("1 2 3 4 re"), std::string::npos);
  // Peels off one group per pass, until the rectangle is left, because destroying the full chain
  // at once would nest a destructor call for every level. The child goes through a local first:
  // assigning it straight to item would overwrite the group that still owns it.
  while (auto* g = std::get_if<text::Group>(&item)) {
    text::PageItem child = std::move(g->children[0]);
    item = std::move(child);
  }
}

}  // namespace document_writer_test

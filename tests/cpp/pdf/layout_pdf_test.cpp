/*
 * Runs documents through layout and PDF writing and judges the resulting files. One helper opens a
 * docx, lays it out, writes it and gathers complaints from the installed PDF tools; it serves both
 * the sample and the corpus test. The remaining test compares files byte for byte: it edits a
 * document between two layouts by the same engine and sets the result against a layout by a new
 * engine. That test depends on its order of calls, since the first write fills the cache the
 * second one uses.
 */
#include "pdf/layout_pdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "document/open/load_document.h"
#include "document/edit/body_edits.h"
#include "layout/entry/layout_document.h"
#include "layout/entry/layout_engine.h"
#include "oxml/body/document_part.h"
#include "pdf/page_content_cache.h"
#include "pdf_test_support.h"
#include "support/corpus.h"
#include "text/font/builtin_fonts.h"

namespace layout_pdf_test {

using namespace tavro;
using namespace pdf_test_support;

// A page count of 0 with no failures is the result for a document that did not open or lay out. A
// caller for whom that is an error must check the count itself.
struct Checked {
  size_t pages = 0;
  std::string failures;
};

// Lays the document out in the output mode, writes it and puts the file through the
// outside checkers that are installed.
Checked write_and_check(const std::string& docx_path, const std::string& name) {
  Checked c;
  auto document = document::open_document_from_path(docx_path);
  if (!document) return c;  // documents that do not open are the reader's business
  auto result = layout::layout_document_cached(*document, layout::LayoutCacheMode::Output);
  if (!result) return c;
  c.pages = (*result)->pages.size();
  const std::string file = pdf::write_layout_pdf(**result);
  const std::string path = write_temp(file, name + ".pdf");
  if (have_tool("qpdf")) {
    int status = 0;
    const std::string out = run("qpdf --check " + path, &status);
    if (status != 0) c.failures += name + ": qpdf: " + out + "\n";
  }
  if (have_tool("pdfinfo")) {
    const std::string out = run("pdfinfo " + path);
    // The line break is part of the search text, so an expected count of 1 is not satisfied by a
    // line saying 12.
    if (out.find("Pages:           " + std::to_string(c.pages) + "\n") == std::string::npos) {
      c.failures += name + ": page count: " + out + "\n";
    }
    // Tagging is demanded just of files that contain a structure tree; an untagged document is no
    // failure.
    const bool tagged = file.find("/StructTreeRoot") != std::string::npos;
    if (tagged && out.find("Tagged:          yes") == std::string::npos) c.failures += name + ": not tagged\n";
  }
  if (have_tool("pdffonts")) {
    const std::string out = run("pdffonts " + path);
    std::istringstream lines(out);
    std::string line;
    int row = 0;
    while (std::getline(lines, line)) {
      // The first two lines are the table's headings and the rule below them.
      if (++row <= 2) continue;
      // Each font must be a subset (six capitals and a plus sign), be a CID font with Identity-H
      // encoding, and say yes for embedded, subset and Unicode map.
      if (!std::regex_search(line, std::regex(R"(^[A-Z]{6}\+\S+\s+CID (TrueType|Type 0C)\s+Identity-H\s+yes yes yes)"))) {
        c.failures += name + ": font: " + line + "\n";
      }
    }
  }
  return c;
}

TEST(LayoutPdf, Sample) {
  const std::string sample = std::string(TAVRO_SOURCE_DIR) + "/samples/sample.docx";
  const Checked c = write_and_check(sample, "layout_sample");
  EXPECT_GT(c.pages, 0u);
  EXPECT_EQ(c.failures, "");
}

// Counts the pages still packed, without unpacking them.
std::size_t deferred_pages(const layout::LayoutResult& result) {
  return static_cast<std::size_t>(std::count_if(result.pages.begin(), result.pages.end(),
                                                [](const layout::ResultPage& page) { return page.deferred(); }));
}

// Pages the output engine left packed are unpacked only where the writer needs their
// items: after an edit, a writer whose cache holds the kept pages' content leaves them
// packed, and the file is byte for byte the one of a fresh layout written without a
// cache; written again without the cache, every page is unpacked for the same file.
TEST(LayoutPdf, PagesLeftPackedGiveTheFileOfAFreshLayout) {
  std::string xml = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
  // Every twelfth paragraph starts a new page, giving 20 chapters. The forced breaks keep an edit
  // in one chapter from shifting the text of the others.
  for (int i = 0; i < 240; ++i) {
    xml += i % 12 == 0 ? "<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>chapter "
                       : "<w:p><w:r><w:t>line of a chapter ";
    xml += std::to_string(i) + "</w:t></w:r></w:p>";
  }
  xml += "<w:sectPr><w:pgSz w:w=\"6000\" w:h=\"6000\"/><w:pgMar w:top=\"720\" w:right=\"720\" w:bottom=\"720\" "
         "w:left=\"720\" w:header=\"300\" w:footer=\"300\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
  layout::LayoutInput input;
  input.body = *oxml::read_document_part(xml);
  const text::FontDatabase fonts = text::load_builtin_fonts();
  // Both layouts must go through this engine, as it is what lets the second one leave unchanged
  // pages packed.
  auto engine = layout::new_layout_engine(text::FontContext(fonts));
  pdf::PageContentCache cache;
  auto first = layout::run_document_layout(*engine, input);
  ASSERT_TRUE(first);
  (void)pdf::write_layout_pdf(*first, &cache);
  // Item 121 is the second paragraph of the chapter that begins at 120, so a page in the middle of
  // the document changes.
  document::replace_paragraph_text(std::get<oxml::CT_P>(input.body.body.items[121]), "edited");
  auto edited = layout::run_document_layout(*engine, input);
  ASSERT_TRUE(edited);
  const std::size_t pages = edited->pages.size();
  ASSERT_GT(pages, 10u);
  EXPECT_GE(deferred_pages(*edited), pages - 2);
  const std::string file = pdf::write_layout_pdf(*edited, &cache);
  // The same count is taken again after writing, to show that the writer took the kept pages from
  // the cache.
  EXPECT_GE(deferred_pages(*edited), pages - 2) << "the writer unpacked pages it had";
  // A new engine has no earlier pages to reuse, so its file is the reference.
  auto fresh_engine = layout::new_layout_engine(text::FontContext(fonts));
  auto fresh = layout::run_document_layout(*fresh_engine, input);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(file, pdf::write_layout_pdf(*fresh));
  // Without a cache the writer needs the items of every page. This must come last, because it
  // unpacks the pages of the very result that the earlier counts looked at.
  EXPECT_EQ(pdf::write_layout_pdf(*edited), file);
  EXPECT_EQ(deferred_pages(*edited), 0u);
}

TEST(LayoutPdf, Corpus) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  std::string failures;
  size_t documents = 0;
  // Looks at the folder itself, not its subfolders. A document that cannot be opened is counted
  // but adds no failure, while a folder without any docx fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(*tavro::testing::corpus_dir())) {
    if (entry.path().extension() != ".docx") continue;
    ++documents;
    // Failures are collected over the whole corpus, so one bad document does not hide the next.
    failures += write_and_check(entry.path().string(), "corpus_" + entry.path().stem().string()).failures;
  }
  EXPECT_GT(documents, 0u);
  EXPECT_EQ(failures, "");
}

}  // namespace layout_pdf_test

#include "pdf/layout_pdf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "document/open/load_document.h"
#include "layout/entry/layout_document.h"
#include "pdf_test_support.h"
#include "support/corpus.h"

namespace layout_pdf_test {

using namespace tavro;
using namespace pdf_test_support;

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
    if (out.find("Pages:           " + std::to_string(c.pages) + "\n") == std::string::npos) {
      c.failures += name + ": page count: " + out + "\n";
    }
    const bool tagged = file.find("/StructTreeRoot") != std::string::npos;
    if (tagged && out.find("Tagged:          yes") == std::string::npos) c.failures += name + ": not tagged\n";
  }
  if (have_tool("pdffonts")) {
    const std::string out = run("pdffonts " + path);
    std::istringstream lines(out);
    std::string line;
    int row = 0;
    while (std::getline(lines, line)) {
      if (++row <= 2) continue;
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

TEST(LayoutPdf, Corpus) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  std::string failures;
  size_t documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(*tavro::testing::corpus_dir())) {
    if (entry.path().extension() != ".docx") continue;
    ++documents;
    failures += write_and_check(entry.path().string(), "corpus_" + entry.path().stem().string()).failures;
  }
  EXPECT_GT(documents, 0u);
  EXPECT_EQ(failures, "");
}

}  // namespace layout_pdf_test

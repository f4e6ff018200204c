/*
 * Checks how a flat list of headings with levels becomes the linked outline of a PDF. The first
 * test looks at the tree step alone, printing each entry's parent index; the second writes a file
 * and follows the links between the outline objects.
 */
#include "pdf/detail/outline_writer.h"

#include <gtest/gtest.h>

#include "pdf/document_writer.h"
#include "pdf_test_support.h"

namespace outline_writer_test {

using namespace tavro;
using namespace tavro::pdf::detail;

std::vector<pdf::OutlineEntry> levels(std::vector<uint32_t> ls) {
  std::vector<pdf::OutlineEntry> entries;
  for (const uint32_t l : ls) entries.push_back({"t", 0, 0, l});
  return entries;
}

// Prints the parent index of each entry, or a dash for an entry at the top.
std::string dump(const OutlineTree& t) {
  std::string out;
  for (size_t i = 0; i < t.parent.size(); ++i) {
    out += t.parent[i] ? std::to_string(*t.parent[i]) : std::string("-");
    out += ' ';
  }
  return out;
}

TEST(OutlineWriter, Trees) {
  // The parent is the nearest earlier entry with a smaller level. In 1, 3, 2 both later entries
  // hang under the first, and a list starting at level 2 has that entry at the top.
  const struct {
    std::vector<uint32_t> levels;
    const char* parents;
  } cases[] = {
      {{1, 2, 3, 1}, "- 0 1 - "},
      {{1, 2, 2, 1}, "- 0 0 - "},
      {{2, 1}, "- - "},
      {{1, 3, 2}, "- 0 0 "},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(build_outline_tree(levels(c.levels))), c.parents);
}

TEST(OutlineWriter, Objects) {
  std::vector<text::PageItem> none;
  pdf::PdfInput input;
  input.pages = {{none, 612, 800}};
  // Positions count down from the page top, so 100 on a page 800 high becomes 700 in the
  // destination.
  input.outline = {{"One", 0, 100, 1}, {"Two", 0, 0, 2}, {"Three", 0, 0, 2}, {"\xC3\x89t\xC3\xA9", 9, 50, 1}};
  const std::string file = pdf::write_document_pdf(input);
  using pdf_test_support::object_text;
  EXPECT_NE(object_text(file, 1).find("/Outlines 4 0 R"), std::string::npos);
  // Count covers the nested entries too, while First and Last name top-level ones.
  EXPECT_EQ(object_text(file, 4), "4 0 obj\n<<\n  /Type /Outlines\n  /First 7 0 R\n  /Last 10 0 R\n  /Count 4\n>>\nendobj");
  EXPECT_EQ(object_text(file, 7),
            "7 0 obj\n<<\n  /Title (One)\n  /Parent 4 0 R\n  /Next 10 0 R\n  /First 8 0 R\n  /Last 9 0 R\n"
            "  /Count 2\n  /Dest [5 0 R /XYZ 0 700 0]\n>>\nendobj");
  EXPECT_NE(object_text(file, 9).find("/Parent 7 0 R\n  /Prev 8 0 R\n  /Dest"), std::string::npos);
  // A page beyond the last points at the last page.
  EXPECT_NE(object_text(file, 10).find("/Title <FEFF00C9007400E9>\n  /Parent 4 0 R\n  /Prev 7 0 R\n  /Dest [5 0 R /XYZ 0 750 0]"),
            std::string::npos)
      << object_text(file, 10);
  pdf::PdfInput without;
  without.pages = input.pages;
  EXPECT_EQ(pdf::write_document_pdf(without).find("/Outlines"), std::string::npos);
}

}  // namespace outline_writer_test

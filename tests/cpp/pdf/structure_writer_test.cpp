/*
 * Builds small documents in memory, has write_document_pdf turn them into PDF bytes, and compares
 * numbered objects in the result with expected text. Drawn items are wrapped by marked() with the
 * id of a structure node, and write() joins the pages to the tree. The checks rest on object
 * numbering: pages start at 5, their contents follow, then links or the structure root, elements
 * and parent-tree arrays. Adding a page or a node to a case therefore shifts the numbers its
 * checks use.
 */
#include "pdf/detail/structure_writer.h"

#include <gtest/gtest.h>

#include "pdf/document_writer.h"
#include "pdf_test_support.h"

namespace structure_writer_test {

using namespace tavro;
using namespace pdf_test_support;

// The id has to match a node of the tree passed to write(); that match ties the drawn children to
// an element such as /P.
text::PageItem marked(uint32_t id, std::vector<text::PageItem> children) {
  text::Group g;
  g.structure_element = id;
  g.children = std::move(children);
  return g;
}

text::PageItem rect() { return text::FilledRect{{0, 0, 1, 1}, {0, 0, 0, 1}}; }

struct Written {
  std::string file;
  // Object numbers: pages from 5, then contents; structure after fonts and links.
  std::string object(int n) const { return object_text(file, n); }
};

Written write(std::vector<std::vector<text::PageItem>>& pages, std::vector<pdf::StructureNode> nodes) {
  pdf::PdfInput input;
  for (auto& items : pages) input.pages.push_back({items, 100, 100});
  input.structure = pdf::StructureTree{std::move(nodes), 1};
  return {pdf::write_document_pdf(input)};
}

TEST(StructureWriter, TwoParagraphsOnOnePage) {
  std::vector<std::vector<text::PageItem>> pages = {{marked(2, {rect()}), marked(3, {rect()})}};
  // In a node the first value is the id and the second picks the tag (0 gives /Document, 1 gives
  // /P); the braces hold the child ids, then the alternative text.
  const Written w = write(pages, {{1, 0, 0, {2, 3}, {}}, {2, 1, 0, {}, {}}, {3, 1, 0, {}, {}}});
  // 5 page, 6 content, 7 root, 8..10 elements, 11 parent tree.
  EXPECT_EQ(w.object(7),
            "7 0 obj\n<<\n  /Type /StructTreeRoot\n  /K 8 0 R\n  /ParentTreeNextKey 1\n  /ParentTree <<\n"
            "    /Nums [0 11 0 R]\n  >>\n>>\nendobj");
  EXPECT_EQ(w.object(8), "8 0 obj\n<<\n  /Type /StructElem\n  /S /Document\n  /P 7 0 R\n  /K [9 0 R 10 0 R]\n>>\nendobj");
  EXPECT_EQ(w.object(10),
            "10 0 obj\n<<\n  /Type /StructElem\n  /S /P\n  /P 8 0 R\n  /K [<<\n    /Type /MCR\n    /Pg 5 0 R\n"
            "    /MCID 1\n  >>]\n>>\nendobj");
  // The array is indexed by MCID: the page drew node 2 first (MCID 0, object 9) and node 3 second
  // (MCID 1, object 10). /StructParents 0 on the page is the key that leads here through /Nums.
  EXPECT_EQ(w.object(11), "11 0 obj\n[9 0 R 10 0 R]\nendobj");
  EXPECT_NE(w.object(5).find("/StructParents 0"), std::string::npos);
}

TEST(StructureWriter, KidsFollowTheirContent) {
  // Paragraph 2 draws MCID 1 itself; its figure child 3 drew MCID 0 before it; its
  // child 4 has no content and goes last.
  std::vector<std::vector<text::PageItem>> pages = {{marked(3, {rect()}), marked(2, {rect()})}};
  const Written w = write(pages, {{1, 0, 0, {2}, {}}, {2, 1, 0, {3, 4}, {}}, {3, 9, 0, {}, {"A logo"}},
                                  {4, 1, 0, {}, {}}});
  // Nodes 1 to 4 become objects 8 to 11, so object 9 is paragraph 2, object 10 the figure and
  // object 11 the child without content.
  const std::string p = w.object(9);
  EXPECT_NE(p.find("/K [10 0 R <<\n    /Type /MCR\n    /Pg 5 0 R\n    /MCID 1\n  >> 11 0 R]"), std::string::npos) << p;
  EXPECT_NE(w.object(10).find("/S /Figure\n  /P 9 0 R\n  /Alt (A logo)\n"), std::string::npos);
}

TEST(StructureWriter, ListItemsAndHeaderCells) {
  std::vector<std::vector<text::PageItem>> pages = {{marked(4, {rect()})}, {}};
  const Written w = write(pages, {{1, 0, 0, {2, 5}, {}}, {2, 3, 0, {3}, {}}, {3, 4, 0, {4}, {}}, {4, 1, 0, {}, {}},
                                  {5, 7, 0, {}, {}}});
  // 5, 6 pages; 7, 8 contents; 9 root; 10..14 elements; 15 list body; 16, 17 parent trees.
  EXPECT_NE(w.object(12).find("/S /LI\n  /P 11 0 R\n  /K [15 0 R]"), std::string::npos) << w.object(12);
  // No node stands for /LBody: the writer puts it between the list item (object 12) and its
  // paragraph (object 13), whose /P therefore names 15 instead of 12.
  EXPECT_EQ(w.object(15), "15 0 obj\n<<\n  /Type /StructElem\n  /S /LBody\n  /P 12 0 R\n  /K [13 0 R]\n>>\nendobj");
  EXPECT_NE(w.object(13).find("/P 15 0 R"), std::string::npos);
  EXPECT_NE(w.object(14).find("/A [<<\n    /O /Table\n    /Scope /Column\n  >>]"), std::string::npos) << w.object(14);
  // The second page draws nothing, yet it keeps key 1 and gets an empty array.
  EXPECT_EQ(w.object(17), "17 0 obj\n[]\nendobj");
  EXPECT_NE(w.object(9).find("/Nums [0 16 0 R 1 17 0 R]"), std::string::npos);
}

// A tree of thousands of elements (lists, header cells and plain paragraphs mixed) is
// written in runs on several threads: the file is the one a single thread writes.
TEST(StructureWriter, ManyElementsOnSeveralThreadsAsOnOne) {
  std::vector<std::vector<text::PageItem>> pages(40);
  std::vector<pdf::StructureNode> nodes = {{1, 0, 0, {}, {}}};
  for (uint32_t id = 2; id <= 3000; ++id) {
    // Divisibility by 7 is tested first, so 77 becomes a list item (4) although 11 divides it too;
    // 22 becomes a header cell (7) and 23 a paragraph (1).
    const uint8_t kind = id % 7 == 0 ? 4 : id % 11 == 0 ? 7 : 1;
    nodes[0].children.push_back(id);
    nodes.push_back({id, kind, 0, {}, id % 5 == 0 ? std::optional<std::string>("alt") : std::nullopt});
    pages[id % pages.size()].push_back(marked(id, {rect()}));
  }
  pdf::PdfInput input;
  for (auto& items : pages) input.pages.push_back({items, 100, 100});
  input.structure = pdf::StructureTree{std::move(nodes), 1};
  const std::string one = pdf::write_document_pdf(input, nullptr, 1);
  // Makes sure list items really are in the reference file before the other thread counts are
  // compared with it.
  EXPECT_NE(one.find("/S /LI"), std::string::npos);
  EXPECT_EQ(pdf::write_document_pdf(input, nullptr, 0), one);
  EXPECT_EQ(pdf::write_document_pdf(input, nullptr, 3), one);
}

TEST(LinkAnnotations, RotatedRectanglesAndPageLists) {
  text::TransformedGroup rotated;
  // Maps (x, y) to (50 - y, x + 10). On a page 100 high, the resulting y range 10 to 30 then flips
  // to 70 to 90 in the PDF.
  rotated.transform = {0, 1, -1, 0, 50, 10};
  rotated.children.push_back(text::Link{"https://a.example/\xC3\xA9", {0, 0, 20, 10}});
  std::vector<text::PageItem> page1 = {text::Link{"https://b.example/", {10, 20, 30, 5}}, rotated};
  std::vector<text::PageItem> page2 = {text::Link{"c", {0, 0, 1, 1}}};
  pdf::PdfInput input;
  input.pages = {{page1, 100, 100}, {page2, 100, 100}};
  const std::string file = pdf::write_document_pdf(input);
  // 5, 6 pages; 7, 8 contents; links 9, 10 (page 1) and 11 (page 2).
  EXPECT_NE(object_text(file, 5).find("/Annots [9 0 R 10 0 R]"), std::string::npos);
  EXPECT_NE(object_text(file, 6).find("/Annots [11 0 R]"), std::string::npos);
  // PDF measures y upwards from the bottom: y 20 with height 5 becomes 75 to 80, and x 10 with
  // width 30 ends at 40.
  EXPECT_EQ(object_text(file, 9),
            "9 0 obj\n<<\n  /Type /Annot\n  /Subtype /Link\n  /Rect [10 75 40 80]\n  /Border [0 0 0]\n  /A <<\n"
            "    /Type /Action\n    /S /URI\n    /URI (https://b.example/)\n  >>\n>>\nendobj");
  // The corners (0,0), (20,0), (0,10), (20,10) turn into x 40..50, y 10..30.
  EXPECT_NE(object_text(file, 10).find("/Rect [40 70 50 90]"), std::string::npos) << object_text(file, 10);
  // The address holds bytes outside ASCII, so it comes out as a hex string; the closing C3A9 is
  // U+00E9 in UTF-8.
  EXPECT_NE(object_text(file, 10).find("/URI <68747470733A2F2F612E6578616D706C652FC3A9>"), std::string::npos);
}

}  // namespace structure_writer_test

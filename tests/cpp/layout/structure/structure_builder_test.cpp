/*
 * Checks the structure tree built from a document body, and the links from laid-out page items and
 * source paragraphs back to its nodes. Small helpers write WordprocessingML as strings, which
 * `lay_out` packs into a document and lays out. The first test compares the tree's text dump for
 * many bodies, the second follows the ids on the drawn groups, and the third calls the builder
 * directly to look at its index. Node ids start at 1, so a node is read at `nodes[id - 1]`, and 0
 * stands for no node.
 */
#include "layout/structure/structure_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "layout/entry/layout_document.h"
#include "layout/support/docx_fixture.h"

namespace structure_builder_test {

using namespace tavro::layout;
using namespace tavro::layout::testing;

// Both strings go into the XML without escaping, so callers pass markup in `ppr` and text that is
// already valid XML.
std::string para(const std::string& text, const std::string& ppr = "") {
  return "<w:p>" + (ppr.empty() ? "" : "<w:pPr>" + ppr + "</w:pPr>") + "<w:r><w:t>" + text + "</w:t></w:r></w:p>";
}
std::string heading(int level, const std::string& text) {
  return para(text, "<w:pStyle w:val=\"Heading" + std::to_string(level) + "\"/>");
}
// Numbers the paragraph directly through numPr, with no style involved. `level` counts from 0, as
// w:ilvl does.
std::string item(int num_id, int level, const std::string& text) {
  return para(text, "<w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
                        std::to_string(num_id) + "\"/></w:numPr>");
}
std::string cell(const std::string& content) { return "<w:tc>" + content + "</w:tc>"; }
std::string row(const std::string& cells, bool header = false) {
  return std::string("<w:tr>") + (header ? "<w:trPr><w:tblHeader/></w:trPr>" : "") + cells + "</w:tr>";
}
std::string table(const std::string& rows) { return "<w:tbl>" + rows + "</w:tbl>"; }
// Every drawing of a document needs an id of its own.
std::string next_drawing_id() {
  // Counts on through the whole test process, so ids start at 101 and stay distinct across bodies,
  // not just within one.
  static int next = 100;
  return std::to_string(++next);
}

// An inline picture (no image part: it draws empty) with a description.
std::string picture(const std::string& description) {
  // 127000 EMU is 10 points a side, at 12700 EMU to the point. The description is placed in the
  // attribute unescaped, which lets a case pass a character reference such as an em space.
  return "<w:p><w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
         "wordprocessingDrawing\"><wp:extent cx=\"127000\" cy=\"127000\"/><wp:docPr id=\"" + next_drawing_id() +
         "\" name=\"p\" descr=\"" +
         description + "\"/></wp:inline></w:drawing></w:r></w:p>";
}
// Unlike `picture`, this drawing floats: it is placed from the page's corner and text does not
// wrap around it. The tree therefore shows it beside its paragraph, not inside it.
std::string anchored(const std::string& description) {
  return "<w:p><w:r><w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/"
         "wordprocessingDrawing\" behindDoc=\"0\"><wp:positionH relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset>"
         "</wp:positionH><wp:positionV relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
         "<wp:extent cx=\"127000\" cy=\"127000\"/><wp:wrapNone/><wp:docPr id=\"" + next_drawing_id() +
         "\" name=\"a\" descr=\"" +
         description + "\"/></wp:anchor></w:drawing></w:r></w:p>";
}

SharedLayoutResult lay_out(const std::string& body) {
  DocxFixture f;
  f.body_xml = body;
  auto document = open_fixture(f);
  auto result = layout_document_cached(document, LayoutCacheMode::Layout);
  // An ASSERT cannot be used in a function that returns a value, so a failure is recorded here and
  // null returned. Callers have to check the pointer before using it.
  EXPECT_TRUE(result) << (result ? "" : tavro::document::error_text(result.error()));
  return result ? *result : nullptr;
}

// Every structure id that the pages' groups carry, in page order, repeats of one id
// in a row counted once (a paragraph's text may be drawn in several pieces).
std::vector<std::uint32_t> page_structure_ids(const LayoutResult& result) {
  std::vector<std::uint32_t> ids;
  // A std::function, because the lambda has to call itself for nested groups.
  std::function<void(const std::vector<tavro::text::PageItem>&)> walk = [&](const auto& items) {
    for (const tavro::text::PageItem& item : items) {
      if (const auto* g = std::get_if<tavro::text::Group>(&item)) {
        const std::uint32_t id = g->structure_element;
        // Id 0 marks a group without a structure element. Ids 2, 2, 3 give 2, 3, while 2, 3, 2
        // stays as it is, so a return to an earlier paragraph remains visible.
        if (id != 0 && (ids.empty() || ids.back() != id)) ids.push_back(id);
        walk(g->children);
      } else if (const auto* t = std::get_if<tavro::text::TransformedGroup>(&item)) {
        // A transformed group adds no id of its own, but the groups inside it may carry some.
        walk(t->children);
      }
    }
  };
  for (const SharedPage& page : result.pages) walk(page->items);
  return ids;
}

TEST(StructureBuilder, BuildsTheTreeOfTheBody) {
  struct Case {
    const char* name;
    std::string body;
    std::string dump;
  };
  // In a dump, brackets hold a node's children and quotes a figure's description. Take the levels
  // 0, 2, 1: the level 2 item opens a list inside the first item; the level 1 item closes that
  // list and, finding level 0 still open, starts a second list in the same item. Hence L[LI[P
  // L[LI[P]] L[LI[P]]]]. With 2, 3, 0 no list as shallow as 0 is open, so the new one goes under
  // the root.
  const Case cases[] = {
      {"one paragraph", para("a"), "Document[P]"},
      {"an empty body", "", "Document"},
      {"headings keep their level, deep ones read as 6",
       heading(1, "a") + heading(2, "b") + heading(8, "c") + para("d"), "Document[H1 H2 H6 P]"},
      {"levels 0, 1, 0 of one list: the deeper list sits in the first item",
       item(1, 0, "a") + item(1, 1, "b") + item(1, 0, "c"), "Document[L[LI[P L[LI[P]]] LI[P]]]"},
      {"a plain paragraph ends a list", item(1, 0, "a") + para("b") + item(1, 0, "c"),
       "Document[L[LI[P]] P L[LI[P]]]"},
      {"another numbering instance starts another list at the same level", item(1, 0, "a") + item(2, 0, "b"),
       "Document[L[LI[P]] L[LI[P]]]"},
      {"back to a level shallower than the first opens a new list under the root",
       item(1, 2, "a") + item(1, 3, "b") + item(1, 0, "c"), "Document[L[LI[P L[LI[P]]]] L[LI[P]]]"},
      {"back to a level between two open ones nests under the shallower",
       item(1, 0, "a") + item(1, 2, "b") + item(1, 1, "c"), "Document[L[LI[P L[LI[P]] L[LI[P]]]]]"},
      {"a numbered heading is a list item's paragraph",
       para("x", "<w:pStyle w:val=\"Heading1\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"3\"/></w:numPr>"),
       "Document[L[LI[P]]]"},
      {"numId 0 switches numbering off", item(0, 0, "a"), "Document[P]"},
      {"a table ends a list; a leading header row has header cells",
       item(1, 0, "a") + table(row(cell(para("h1")) + cell(para("h2")), true) + row(cell(para("d1")) + cell(para("d2")))) +
           item(1, 0, "b"),
       "Document[L[LI[P]] Table[TR[TH[P] TH[P]] TR[TD[P] TD[P]]] L[LI[P]]]"},
      {"a header row after a data row has data cells",
       table(row(cell(para("d"))) + row(cell(para("h")), true)), "Document[Table[TR[TD[P]] TR[TD[P]]]]"},
      {"a nested table lies in its cell, cell paragraphs are never list items or headings",
       table(row(cell(item(1, 0, "x") + table(row(cell(heading(1, "y")))) + para("z")))),
       "Document[Table[TR[TD[P Table[TR[TD[P]]] P]]]]"},
      {"a content control's blocks are blocks of the body",
       "<w:sdt><w:sdtContent>" + para("a") + table(row(cell(para("b")))) + "</w:sdtContent></w:sdt>" + para("c"),
       "Document[P Table[TR[TD[P]]] P]"},
      {"described pictures are figures of their paragraph, blank descriptions give none",
       picture("A logo") + picture("   ") + picture(""), "Document[P[Figure'A logo'] P P]"},
      {"a figure's text is trimmed", picture(" \t chart &#x2003;"), "Document[P[Figure'chart']]"},
      {"anchored pictures with a description are figures beside their paragraph",
       anchored("map") + anchored("  "), "Document[P Figure'map' P]"},
      {"an anchored picture in a list item is a figure of the item",
       "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:drawing>"
       "<wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
       "<wp:extent cx=\"1\" cy=\"1\"/><wp:wrapNone/><wp:docPr id=\"3\" name=\"a\" descr=\"d\"/></wp:anchor>"
       "</w:drawing></w:r></w:p>",
       "Document[L[LI[P Figure'd']]]"},
      {"a hidden run's picture is no figure",
       "<w:p><w:r><w:rPr><w:vanish/></w:rPr><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/"
       "drawingml/2006/wordprocessingDrawing\"><wp:extent cx=\"1\" cy=\"1\"/><wp:docPr id=\"1\" name=\"p\" "
       "descr=\"x\"/></wp:inline></w:drawing></w:r></w:p>",
       "Document[P]"},
  };
  for (const Case& c : cases) {
    // Adds the case's name to each failure message, since the dumps alone do not tell which body
    // was laid out.
    SCOPED_TRACE(c.name);
    SharedLayoutResult result = lay_out(c.body);
    // An ASSERT leaves the whole test, so one body that fails to lay out also ends the cases after
    // it.
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->structure_tree);
    EXPECT_EQ(dump_structure_tree(*result->structure_tree), c.dump);
    const StructureTree& tree = *result->structure_tree;
    // Lookups by `nodes[id - 1]` depend on this: ids have to follow the nodes' positions without
    // gaps.
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) EXPECT_EQ(tree.nodes[i].id, i + 1);
  }
}

TEST(StructureBuilder, PageItemsCarryTheNodesOfTheirParagraphs) {
  SharedLayoutResult result = lay_out(heading(1, "Title") + item(1, 0, "first") + item(1, 0, "second") +
                                      table(row(cell(para("cell")))) + picture("A logo"));
  ASSERT_TRUE(result && result->structure_tree);
  const StructureTree& tree = *result->structure_tree;
  // The kinds expected below are read through this tree, so a wrong shape stops the test here.
  ASSERT_EQ(dump_structure_tree(tree), "Document[H1 L[LI[P] LI[P]] Table[TR[TD[P]]] P[Figure'A logo']]");
  // Text of the heading, the two item paragraphs and the cell paragraph; the picture's
  // figure group.
  std::vector<std::uint32_t> kinds;
  for (std::uint32_t id : page_structure_ids(*result)) {
    // Both bounds are asserted because the id is used as an index just below; 0 would wrap around
    // and a larger id would read past the end.
    ASSERT_GE(id, 1u);
    ASSERT_LE(id, tree.nodes.size());
    kinds.push_back(tree.nodes[id - 1].kind);
  }
  using K = StructureNodeKind;
  // Lists, items, tables, rows and cells are absent, as the drawn groups name the node closest to
  // the content. The picture's paragraph has no text, so its figure appears without a paragraph
  // node before it.
  const std::vector<std::uint32_t> expected = {
      static_cast<std::uint32_t>(K::HeadingNode), static_cast<std::uint32_t>(K::ParagraphNode),
      static_cast<std::uint32_t>(K::ParagraphNode), static_cast<std::uint32_t>(K::ParagraphNode),
      static_cast<std::uint32_t>(K::FigureNode)};
  EXPECT_EQ(kinds, expected);
}

TEST(StructureBuilder, TheIndexNamesEachSourceParagraph) {
  DocxFixture f;
  f.body_xml = para("a") + table(row(cell(para("b")))) + picture("p") + anchored("q") + item(1, 0, "n");
  auto document = open_fixture(f);
  LayoutInput input = build_layout_input(document);
  // The source table gives each paragraph the number under which the index is searched later.
  SourceTable sources = build_source_table(input);
  const auto& items = input.body.body.items;
  // Each block sets one of its two pointers, paragraph or table, followed by its path in the body.
  // The pointers reach into `input`, so it has to stay alive and unchanged while the tree is
  // built. std::get throws if an item is not of the expected kind.
  std::vector<StructureBlock> blocks = {{&std::get<tavro::oxml::CT_P>(items[0]), nullptr, {0}},
                                        {nullptr, &std::get<tavro::oxml::CT_Tbl>(items[1]), {1}},
                                        {&std::get<tavro::oxml::CT_P>(items[2]), nullptr, {2}},
                                        {&std::get<tavro::oxml::CT_P>(items[3]), nullptr, {3}},
                                        {&std::get<tavro::oxml::CT_P>(items[4]), nullptr, {4}}};
  auto built = build_structure_tree(blocks, input, sources);
  ASSERT_TRUE(built);
  EXPECT_EQ(dump_structure_tree(built->tree), "Document[P Table[TR[TD[P]]] P[Figure'p'] P Figure'q' L[LI[P]]]");
  // Every source paragraph of the body is in the index, under a node of its own.
  ASSERT_EQ(built->index.paragraphs.size(), 5u);
  std::vector<std::uint32_t> nodes;
  // Source ids start at 1, so the last one equals the number of keys.
  for (std::uint32_t id = 1; id <= sources.keys.size(); ++id) {
    const ParagraphStructure* entry = built->index.find(id);
    ASSERT_NE(entry, nullptr) << "source " << id;
    EXPECT_EQ(built->tree.nodes[entry->node - 1].kind, static_cast<std::uint8_t>(StructureNodeKind::ParagraphNode));
    nodes.push_back(entry->node);
  }
  // Id 0 belongs to no source paragraph, and the lookup answers null, not the first entry.
  EXPECT_EQ(built->index.find(0), nullptr);
  const ParagraphStructure* last = built->index.find(sources.body_ids[2]);
  ASSERT_NE(last, nullptr);
  // An inline picture is listed in `figures` and a floating one in `anchored`, matching their
  // places in the dump: 'p' inside its paragraph, 'q' next to it.
  ASSERT_EQ(last->figures.size(), 1u);
  EXPECT_EQ(built->tree.nodes[last->figures[0] - 1].alt_text, "p");
  // 0 means the paragraph belongs to no list item.
  EXPECT_EQ(last->list_item, 0u);
  const ParagraphStructure* floating = built->index.find(sources.body_ids[3]);
  ASSERT_NE(floating, nullptr);
  ASSERT_EQ(floating->anchored.size(), 1u);
  EXPECT_EQ(built->tree.nodes[floating->anchored[0] - 1].alt_text, "q");
  // A numbered paragraph knows the list item its label belongs to.
  const ParagraphStructure* numbered = built->index.find(sources.body_ids[4]);
  ASSERT_NE(numbered, nullptr);
  ASSERT_NE(numbered->list_item, 0u);
  EXPECT_EQ(built->tree.nodes[numbered->list_item - 1].kind, static_cast<std::uint8_t>(StructureNodeKind::ListItemNode));
  // The link holds both ways: the paragraph names its item, and the item's one child is that
  // paragraph.
  EXPECT_EQ(built->tree.nodes[numbered->list_item - 1].children, std::vector<std::uint32_t>{numbered->node});
}

}  // namespace structure_builder_test

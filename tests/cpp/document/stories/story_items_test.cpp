#include "document/stories/story_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "document/stories/stories.h"
#include "document/stories/story_test_documents.h"
#include "oxml/content_control/content_control.h"

namespace tavro::document {
namespace story_items_test {

using namespace testing;

// Items of the story `story_index` of kind `kind` in `xml`: "Kind[*]='text'" per
// item, * for a top-level item, the text left out when there is none.
std::string dump_items(const std::string& xml, StoryKind part_kind, StoryKind kind, uint64_t owner = 0) {
  auto elements = scan_story_elements(xml, part_kind);
  if (!elements) return "scan failed: " + error_text(elements.error());
  for (const StoryElement& e : *elements) {
    if (e.kind != kind || e.owner_index != owner) continue;
    auto items = scan_story_items(xml, e.start, e.end);
    if (!items) return error_text(items.error());
    // Every case also checks that the one walk per block reads what each item's own walk reads.
    auto texts = story_item_texts(xml, *items);
    if (!texts) return error_text(texts.error());
    std::string out;
    for (size_t n = 0; n < items->size(); ++n) {
      const StoryItemRecord& item = (*items)[n];
      if (!out.empty()) out += " ";
      out += story_item_kind_name(item.kind);
      if (item.top_level) out += "*";
      auto text = story_item_text(xml, item);
      if (!text) return error_text(text.error());
      EXPECT_EQ((*texts)[n], *text) << "item " << n << " of " << xml;
      if (*text) out += str_cat({"='", **text, "'"});
    }
    return out;
  }
  return "no such story";
}

std::string body_items(std::string_view body) {
  return dump_items(story_main_part(body), StoryKind::Body, StoryKind::Body);
}

std::string run(std::string_view content) { return str_cat({"<w:r>", content, "</w:r>"}); }
std::string marker(std::string_view type) { return run(str_cat({"<w:fldChar w:fldCharType=\"", type, "\"/>"})); }
std::string instruction(std::string_view text) { return run(str_cat({"<w:instrText>", text, "</w:instrText>"})); }

// What hides text from an item inside a block hides it only from the items that hold
// the hiding element; the texts come from one walk of the block (checked in dump_items).
TEST(StoryItemTexts, NestedItemsCountWhatTheirOwnWalkCounts) {
  const std::string a = run("<w:t>a</w:t>");
  const std::string control = "<w:sdt><w:sdtContent>";
  const std::string control_end = "</w:sdtContent></w:sdt>";
  const std::string del = "<w:del w:id=\"1\" w:author=\"a\">";
  struct Case {
    std::string body;
    std::string expected;
  } cases[] = {
      {str_cat({"<w:p>", control, a, control, run("<w:t>b</w:t><w:tab/>"), control_end, control_end, "</w:p>"}),
       "Paragraph*='ab\t' ContentControl='ab\t' ContentControl='b\t'"},
      {str_cat({"<w:p>", control, a, del, run("<w:t>d</w:t>"), "</w:del>", control_end, run("<w:t>c</w:t>"), "</w:p>"}),
       "Paragraph*='ac' ContentControl='a'"},
      {str_cat({"<w:p>", control, a, del, control, run("<w:t>b</w:t>"), control_end, "</w:del>", control_end,
                "</w:p>"}),
       "Paragraph*='a' ContentControl='a'"},  // a control in a deletion stays XML
      {str_cat({"<w:p>", control, run("<w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:textbox>"
                                       "<w:txbxContent><w:p><w:r><w:t>t</w:t></w:r></w:p></w:txbxContent>"
                                       "</v:textbox></v:shape></w:pict><w:t>x</w:t>"),
                control_end, "</w:p>"}),
       "Paragraph*='x' ContentControl='x' Drawing"},
      {str_cat({"<w:p>", control, "</w:sdtContent></w:sdt><w:sdt/>", a, "</w:p>"}),
       "Paragraph*='a' ContentControl ContentControl"},
  };
  for (const Case& c : cases) EXPECT_EQ(body_items(c.body), c.expected) << c.body;
}

TEST(ScanStoryItems, ListsBlocksAndDeeperItems) {
  const std::string page_field = str_cat({marker("begin"), instruction(" PAGE "), marker("separate"),
                                          run("<w:t>3</w:t>"), marker("end")});
  struct Case {
    std::string body;
    std::string expected;
  } cases[] = {
      {"<w:p><w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:sectPr/>",
       "Paragraph*='a' Table* PreservedNode*"},
      {"<w:p><w:r><w:drawing><wp:inline/></w:drawing></w:r></w:p>", "Paragraph* Drawing"},
      // The blocks of a block-level content control are not items; its drawings are.
      {"<w:sdt><w:sdtContent><w:p><w:r><w:t>x</w:t><w:drawing><wp:inline/></w:drawing></w:r></w:p></w:sdtContent>"
       "</w:sdt>",
       "ContentControl*='x' Drawing"},
      {str_cat({"<w:p>", page_field, "</w:p>"}), "Paragraph*='3' Field='3'"},
      // An empty instruction or a second separator is no field; nor is one that spans paragraphs.
      {str_cat({"<w:p>", marker("begin"), instruction(" "), marker("separate"), marker("end"), "</w:p>"}),
       "Paragraph*"},
      {str_cat({"<w:p>", marker("begin"), instruction("PAGE"), marker("separate"), marker("separate"), marker("end"),
                "</w:p>"}),
       "Paragraph*"},
      {str_cat({"<w:p>", marker("begin"), instruction("PAGE"), marker("separate"), "</w:p><w:p>", marker("end"),
                "</w:p>"}),
       "Paragraph* Paragraph*"},
      {"<w:p><w:fldSimple w:instr=\"PAGE\"><w:r><w:t>7</w:t></w:r></w:fldSimple></w:p>", "Paragraph*='7' Field='7'"},
      {"<w:p><w:fldSimple w:instr=\"PAGE\"/></w:p>", "Paragraph*"},
      {"<w:p><w:r><w:delText>gone</w:delText></w:r></w:p><w:p><w:r><w:t></w:t></w:r></w:p>",
       "Paragraph* Paragraph*=''"},
      // Retained XML is one unit: nothing inside it is looked at.
      {"<w:customXml><w:p><w:r><w:drawing><wp:inline/></w:drawing></w:r></w:p></w:customXml>", "PreservedNode*"},
      {"<w:p><w:hyperlink/><w:r><w:t>a&amp;b</w:t></w:r></w:p><w:tbl/>", "Paragraph*='a&b' Table*"},
      // Read as the handles read a paragraph: tabs and breaks, the accepted reading of
      // tracked changes (also inside an inline control).
      {"<w:p><w:r><w:t>Chapter</w:t><w:tab/><w:t>18.33</w:t><w:br/></w:r>"
       "<w:ins w:id=\"1\" w:author=\"a\"><w:r><w:t>+</w:t></w:r></w:ins>"
       "<w:moveFrom w:id=\"2\" w:author=\"a\"><w:r><w:t>-</w:t></w:r></w:moveFrom>"
       "<w:sdt><w:sdtContent><w:del w:id=\"3\" w:author=\"a\"><w:r><w:delText>-</w:delText></w:r></w:del>"
       "<w:moveTo w:id=\"4\" w:author=\"a\"><w:r><w:t>&gt;</w:t></w:r></w:moveTo></w:sdtContent></w:sdt></w:p>",
       "Paragraph*='Chapter\t18.33\n+>' ContentControl='>'"},
      {"<w:p><w:r><w:tab/></w:r></w:p>", "Paragraph*='\t'"},
  };
  for (const Case& c : cases) EXPECT_EQ(body_items(c.body), c.expected) << c.body;
}

TEST(ScanStoryItems, NestedComplexFields) {
  const std::string page = str_cat({marker("begin"), instruction("PAGE"), marker("separate"), run("<w:t>3</w:t>"),
                                    marker("end")});
  // A field shown in another's result: both are fields, the outer one showing the inner's result.
  EXPECT_EQ(body_items(str_cat({"<w:p>", marker("begin"), instruction("IF 1 = 1 "), marker("separate"), page,
                                marker("end"), "</w:p>"})),
            "Paragraph*='3' Field='3' Field='3'");
  // Nested deeper than the paragraph reader models: no field at all, however deep.
  for (const size_t depth : {65u, 400u}) {
    std::string nest;
    for (size_t i = 0; i < depth; ++i) nest += str_cat({marker("begin"), instruction("IF ")});
    nest += page;
    for (size_t i = 0; i < depth; ++i) nest += marker("end");
    EXPECT_EQ(body_items(str_cat({"<w:p>", nest, "</w:p>"})), "Paragraph*='3'") << depth;
  }
}

TEST(ScanStoryItems, NestedStoriesKeepTheirItems) {
  const std::string xml = story_main_part(
      "<w:tbl><w:tr><w:tc><w:tcPr/><w:p><w:r><w:t>in cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>");
  EXPECT_EQ(dump_items(xml, StoryKind::Body, StoryKind::Body), "Table*");
  EXPECT_EQ(dump_items(xml, StoryKind::Body, StoryKind::TableCell), "PreservedNode* Paragraph*='in cell'");
  // An empty cell is a story without items.
  EXPECT_EQ(dump_items(story_main_part("<w:tbl><w:tr><w:tc/></w:tr></w:tbl>"), StoryKind::Body,
                       StoryKind::TableCell),
            "");
}

// Controls nested deeper than the control reader reads stay XML in the story walks too,
// and the items below a block take their paths under it.
TEST(ScanStoryItems, DeepControlsStayXmlAndPathsNest) {
  std::string nest = "<w:r><w:t>x</w:t></w:r>";
  for (int i = 0; i < 505; ++i) nest = str_cat({"<w:sdt><w:sdtContent>", nest, "</w:sdtContent></w:sdt>"});
  const std::string xml = story_main_part(str_cat({"<w:p/><w:p>", nest, "</w:p>"}));
  auto elements = scan_story_elements(xml, StoryKind::Body);
  ASSERT_TRUE(elements) << error_text(elements.error());
  auto items = scan_story_items(xml, elements->front().start, elements->front().end);
  ASSERT_TRUE(items) << error_text(items.error());
  ASSERT_EQ(items->size(), 2 + oxml::kMaxContentControlDepth);
  const std::vector<std::vector<uint64_t>> paths = story_item_paths(*items);
  EXPECT_EQ(paths[0], std::vector<uint64_t>{0});
  EXPECT_EQ(paths[1], std::vector<uint64_t>{1});
  EXPECT_EQ(paths[2], (std::vector<uint64_t>{1, 0}));
  EXPECT_EQ(paths.back().size(), 1 + oxml::kMaxContentControlDepth);
  // The innermost read control holds its nested ones only as XML: no text.
  auto text = story_item_text(xml, items->back());
  ASSERT_TRUE(text) << error_text(text.error());
  EXPECT_FALSE(text->has_value());
}

// The texts of a located story's items are read from the items alone: the bytes of the
// part before the story are never read again, so listing every item's text costs one
// more pass over the story rather than one over the part per item.
TEST(ScanStoryItems, ItemTextsReadOnlyTheItems) {
  std::string body;
  for (int i = 0; i < 50; ++i) body += str_cat({"<w:p><w:r><w:t>p", std::to_string(i), "</w:t></w:r></w:p>"});
  const std::string xml = story_main_part(body);
  auto elements = scan_story_elements(xml, StoryKind::Body);
  ASSERT_TRUE(elements) << error_text(elements.error());
  const StoryElement& story = elements->front();
  ResolvedStory located{"/word/document.xml", nullptr, StoryKind::Body, {}, story.start, story.end, story.scope};
  // Everything before the story element turned into bytes no reader accepts.
  std::string scrambled = xml;
  scrambled.replace(0, story.start, std::string(story.start, '<'));
  located.bytes = std::make_shared<const std::string>(scrambled);
  auto items = scan_story_items(located);
  ASSERT_TRUE(items) << error_text(items.error());
  ASSERT_EQ(items->size(), 50u);
  for (size_t i = 0; i < items->size(); ++i) {
    auto text = story_item_text(scrambled, (*items)[i]);
    ASSERT_TRUE(text) << error_text(text.error());
    EXPECT_EQ(text->value_or("(none)"), "p" + std::to_string(i));
  }
}

}  // namespace story_items_test
}  // namespace tavro::document

/*
 * Checks that hyperlinks are found in the story that owns them and resolved to text, target and
 * anchor. links() runs the whole chain: it loads the package, locates the stories, scans each
 * story's items, scans each item for hyperlink records and resolves every record. The scans need
 * only the story's XML, while resolving also takes the document, where relationship ids are looked
 * up. The first error at any stage becomes the whole result, so failures are compared in the same
 * way as links.
 */
#include "document/stories/story_hyperlinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "document/open/load_document.h"
#include "document/stories/story_test_documents.h"

namespace tavro::document {
namespace story_hyperlinks_test {

using namespace testing;

constexpr std::string_view kHyperlinkType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// Every hyperlink of every story: "story kind/item index: text|url|anchor", fields
// absent shown as "-".
std::string links(opc::Package package) {
  auto doc = load_document_from_package(std::move(package));
  if (!doc) return "open failed: " + error_text(doc.error());
  auto stories = locate_stories(*doc);
  if (!stories) return error_text(stories.error());
  std::string out;
  for (const ResolvedStory& story : *stories) {
    auto items = scan_story_items(story);
    if (!items) return error_text(items.error());
    // The number n is the item's position in its story, and items without links take a number too,
    // so the printed index shows which block a link came from.
    for (size_t n = 0; n < items->size(); ++n) {
      auto found = scan_story_hyperlinks(story.xml(), (*items)[n]);
      if (!found) return error_text(found.error());
      for (const HyperlinkRecord& record : *found) {
        auto link = resolve_located_hyperlink(*doc, story, record);
        if (!link) return error_text(link.error());
        if (!out.empty()) out += "; ";
        out += str_cat({story_kind_name(story.story.kind), "/", std::to_string(n), ": ", link->text.value_or("-"), "|",
                        link->url.value_or("-"), "|", link->anchor.value_or("-")});
      }
    }
  }
  return out;
}

opc::Package body_package(std::string_view body) { return minimal_word_package(story_main_part(body)); }

TEST(StoryHyperlinks, ResolvesTextTargetAndAnchor) {
  {
    // The pieces of a link's text are joined and w:tab counts as a tab character, so the first
    // link reads as a tab followed by ab. The run of the last link has only properties: its text
    // is absent, yet its target still resolves.
    opc::Package package = body_package(
        "<w:p><w:hyperlink w:anchor=\"_Toc1\"><w:r><w:tab/><w:t>a</w:t><w:t>b</w:t></w:r></w:hyperlink>"
        "<w:hyperlink r:id=\"rIdL\"><w:r><w:t>site</w:t></w:r></w:hyperlink></w:p>"
        "<w:p><w:hyperlink r:id=\"rIdL\"><w:r><w:rPr/></w:r></w:hyperlink></w:p>");
    add_main_relationship(package, relationship("rIdL", kHyperlinkType, "https://example.com/", std::string("External")));
    EXPECT_EQ(links(std::move(package)),
              "Body/0: \tab|-|_Toc1; Body/0: site|https://example.com/|-; Body/1: -|https://example.com/|-");
  }
  {
    // A cell's link belongs to the cell's story, a control's to the control. Inside an
    // inline control only runs are read, so a link there is retained XML and no link.
    opc::Package package = body_package(
        "<w:tbl><w:tr><w:tc><w:p><w:hyperlink w:anchor=\"c\"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p></w:tc>"
        "</w:tr></w:tbl><w:sdt><w:sdtContent><w:p><w:hyperlink w:anchor=\"s\"><w:r><w:t>y</w:t></w:r></w:hyperlink>"
        "</w:p></w:sdtContent></w:sdt><w:p><w:sdt><w:sdtContent><w:hyperlink w:anchor=\"i\"><w:r><w:t>z</w:t>"
        "</w:r></w:hyperlink></w:sdtContent></w:sdt></w:p>");
    // In the body the table is item 0 and the block-level control item 1. The cell is a story of
    // its own that comes after the body, so y is printed before x although x stands first in the
    // XML. The last paragraph, item 2, adds nothing.
    EXPECT_EQ(links(std::move(package)), "Body/1: y|-|s; TableCell/0: x|-|c");
  }
}

TEST(StoryHyperlinks, HeaderLinksResolveThroughTheHeaderPart) {
  opc::Package package = body_package("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>");
  // Relationship ids are unique only within one part, so rId1 in this header has to be looked up
  // among the relationships of header1.xml.
  add_main_related_part(package, "rIdH", kHeaderRelationshipType, "header1.xml",
                        story_part("hdr", "<w:p><w:hyperlink r:id=\"rId1\"><w:r><w:t>h</w:t></w:r></w:hyperlink></w:p>"));
  // The same id in the main part names something else and is not consulted.
  add_main_relationship(package, relationship("rId1", kHyperlinkType, "https://main.example/", std::string("External")));
  package.relationships_by_part["/word/header1.xml"].relationships.push_back(
      relationship("rId1", kHyperlinkType, "https://header.example/", std::string("External")));
  EXPECT_EQ(links(std::move(package)), "Header/0: h|https://header.example/|-");
}

TEST(StoryHyperlinks, RelationshipsThatAreNoExternalLinkFail) {
  const std::string body = "<w:p><w:hyperlink r:id=\"rIdL\"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>";
  // A relationship without a mode is treated like an Internal one, so the first two cases end in
  // the same message. With present set to false the relationship is stored as rIdM, and the rIdL
  // in the body matches nothing.
  const struct {
    std::optional<std::string> mode;
    bool present;
    std::string expected;
  } cases[] = {
      {std::nullopt, true, "story relationship rIdL is not an external hyperlink"},
      {std::string("Internal"), true, "story relationship rIdL is not an external hyperlink"},
      {std::nullopt, false, "story owner /word/document.xml has no relationship rIdL"},
  };
  for (const auto& c : cases) {
    opc::Package package = body_package(body);
    // The relationship type is the hyperlink type in all the cases, so the failures come from the
    // mode or the id alone.
    add_main_relationship(package, relationship(c.present ? "rIdL" : "rIdM", kHyperlinkType, "x.xml", c.mode));
    EXPECT_EQ(links(std::move(package)), c.expected);
  }
}

}  // namespace story_hyperlinks_test
}  // namespace tavro::document

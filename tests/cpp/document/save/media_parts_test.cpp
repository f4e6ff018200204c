/*
 * Runs assign_media_part_names on small loaded documents and checks where pictures end up.
 * edited_document loads a package that already holds one image, then hands the loaded document to
 * a callback that adds parts and relationships straight to its package. Because this happens after
 * loading, those additions look like the result of editing, while image1.png counts as read. Each
 * test then compares relationship targets, part bytes, content type overrides or the whole
 * document with what a save should leave.
 */
#include "document/save/media_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "document/ids/relationship_types.h"
#include "document/open/load_document.h"
#include "document/word_package_fixture.h"
#include "oxml/body/document_part.h"

namespace tavro::document {
namespace media_parts_test {

using testing::add_part;
using testing::main_part_xml;
using testing::minimal_word_package;
using testing::relationship;

std::string links(const std::vector<std::string>& ids) {
  // One paragraph per id. The reference is a hyperlink even where the relationship behind the id
  // is an image, so the story mentions the id without needing any drawing markup.
  std::string out;
  for (const std::string& id : ids) out += str_cat({"<w:p><w:hyperlink r:id=\"", id, "\"/></w:p>"});
  return out;
}

// A document read from a package that holds /word/media/image1.png; `edit` then adds
// parts and relationships as editing would, which the registries did not record.
template <typename Edit>
WordDocument edited_document(const std::vector<std::string>& referenced, Edit edit) {
  // The body is written before `edit` runs, so an id such as rIdNew is already referenced at load
  // time while its relationship does not exist yet.
  opc::Package package = minimal_word_package(main_part_xml(links(referenced)));
  // Must be in the package before the load below; added later, image1.png would count as a new
  // image and could be renumbered.
  add_part(package, "/word/media/image1.png", "old", "image/png");
  package.relationships_by_part["/word/document.xml"].relationships.push_back(
      relationship("rIdOld", kImageRelationshipType, "media/image1.png"));
  auto doc = load_document_from_package(std::move(package));
  EXPECT_TRUE(doc) << error_text(doc.error());
  edit(*doc);
  return std::move(*doc);
}

void add_new_image(WordDocument& doc, std::string_view source, std::string id, std::string name, std::string target,
                   std::string bytes) {
  // This content type differs from the image/png of the part that was read, so a test can tell
  // that the override found under the new name came from the moved part.
  add_part(doc.package, std::move(name), std::move(bytes), "image/x-test");
  opc::part_relationships_or_insert(doc.package, source)
      .relationships.push_back(relationship(std::move(id), kImageRelationshipType, std::move(target)));
}

std::string target_of(const WordDocument& doc, std::string_view source, std::string_view id) {
  for (const opc::Relationship& r : opc::part_relationships(doc.package, source)->relationships)
    if (r.id == id) return r.target;
  return "<none>";
}

TEST(MediaParts, NewImagesMoveToNumberedMediaNames) {
  struct Case {
    std::string name;
    std::string target;        // relative to /word/
    std::string expected;      // the new target
  };
  // Number 1 is taken by the image that was read, so each new image gets 2. The extension is what
  // follows the last dot of the file name: "photo.JPG" gives "JPG", "photo." gives an empty one
  // behind a kept dot, and the dot in "pi.cs/photo" stands before the last slash and is ignored.
  const Case cases[] = {
      {"the extension keeps its case", "pics/photo.JPG", "media/image2.JPG"},
      {"no extension gives bin", "pics/photo", "media/image2.bin"},
      {"a name ending in a dot keeps it", "pics/photo.", "media/image2."},
      {"a dot in a directory is not an extension", "pi.cs/photo", "media/image2.bin"},
  };
  for (const Case& c : cases) {
    WordDocument doc = edited_document({"rIdNew"}, [&](WordDocument& d) {
      add_new_image(d, "/word/document.xml", "rIdNew", "/word/" + c.target, c.target, "new");
    });
    ASSERT_TRUE(assign_media_part_names(doc)) << c.name;
    EXPECT_EQ(target_of(doc, "/word/document.xml", "rIdNew"), c.expected) << c.name;
    // A move has to carry the bytes and the content type override to the new name and leave
    // neither behind under the old one.
    EXPECT_EQ(opc::part_data(doc.package, "/word/" + c.expected), std::optional<std::string_view>("new")) << c.name;
    EXPECT_FALSE(opc::part_data(doc.package, "/word/" + c.target)) << c.name;
    EXPECT_EQ(doc.package.content_types.overrides.count("/word/" + c.target), 0u) << c.name;
    EXPECT_EQ(doc.package.content_types.overrides.at("/word/" + c.expected), "image/x-test") << c.name;
    // The part the package was read with keeps its name.
    EXPECT_EQ(target_of(doc, "/word/document.xml", "rIdOld"), "media/image1.png");
    EXPECT_EQ(opc::part_data(doc.package, "/word/media/image1.png"), std::optional<std::string_view>("old"));
  }
}

// The image already has the name it would be given, so the part map must stay equal. Its target
// was written as an absolute path and still has to come out relative to /word/.
TEST(MediaParts, NameAlreadyGivenIsNotMovedButRelationshipsAreRewritten) {
  WordDocument doc = edited_document({"rIdNew"}, [](WordDocument& d) {
    add_new_image(d, "/word/document.xml", "rIdNew", "/word/media/image2.png", "/word/media/image2.png", "new");
  });
  const opc::PartMap parts_before = doc.package.parts;
  ASSERT_TRUE(assign_media_part_names(doc));
  EXPECT_EQ(doc.package.parts, parts_before);
  EXPECT_EQ(target_of(doc, "/word/document.xml", "rIdNew"), "media/image2.png");
}

TEST(MediaParts, AuthoredStoriesRetargetRelativeToTheirDirectory) {
  WordDocument doc = edited_document({}, [](WordDocument& d) {
    for (const std::string_view story : {"/word/header1.xml", "/other/footer1.xml"}) {
      add_part(d.package, std::string(story), testing::word_part_xml("hdr", "") );
      // Marks the story as written by editing, in addition to its part being in the package.
      d.identifier_inventory.authored_stories.insert(std::string(story));
    }
    // Headers reached through the final section, written by editing.
    oxml::CT_SectPr section;
    // rIdH and rIdF must match the relationships pushed below; that pair is what leads from the
    // final section to the two stories.
    section.header_refs.push_back({oxml::HdrFtrType::Default, "rIdH", {}});
    section.footer_refs.push_back({oxml::HdrFtrType::Default, "rIdF", {}});
    d.body.edit().body.section_properties = section;
    auto& main = opc::part_relationships_or_insert(d.package, "/word/document.xml").relationships;
    main.push_back(relationship("rIdH", kHeaderRelationshipType, "header1.xml"));
    main.push_back(relationship("rIdF", kFooterRelationshipType, "/other/footer1.xml"));
    // Replaces just the bytes of the part added in the loop, giving the story the r:id references
    // that the images below are attached to.
    d.package.parts["/word/header1.xml"] =
        testing::word_part_xml("hdr", "<w:p xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                      "relationships\"><w:hyperlink r:id=\"rId1\"/><w:hyperlink r:id=\"rId2\"/></w:p>");
    d.package.parts["/other/footer1.xml"] =
        testing::word_part_xml("ftr", "<w:p xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                      "relationships\"><w:hyperlink r:id=\"rId1\"/></w:p>");
    add_new_image(d, "/word/header1.xml", "rId1", "/word/pics/a.png", "pics/a.png", "a");
    // Seen from /other/, this target resolves to /word/pics/b.png, the part name passed beside it.
    add_new_image(d, "/other/footer1.xml", "rId1", "/word/pics/b.png", "../word/pics/b.png", "b");
    // An external picture names no part.
    opc::part_relationships_or_insert(d.package, "/word/header1.xml")
        .relationships.push_back(relationship("rId2", kImageRelationshipType, "http://x/c.png", "External"));
  });
  ASSERT_TRUE(assign_media_part_names(doc));
  // Numbers go on from the image read: the header's picture gets 2 and the footer's 3. The header
  // shares /word/ with the media directory and gets a relative target; the footer lies outside it
  // and gets an absolute one.
  EXPECT_EQ(target_of(doc, "/word/header1.xml", "rId1"), "media/image2.png");
  EXPECT_EQ(target_of(doc, "/other/footer1.xml", "rId1"), "/word/media/image3.png");
  EXPECT_EQ(target_of(doc, "/word/header1.xml", "rId2"), "http://x/c.png");
  EXPECT_EQ(opc::part_data(doc.package, "/word/media/image3.png"), std::optional<std::string_view>("b"));
}

// The picture here was read with the package and is referenced from the body, which must not be a
// reason to rename it or rewrite its target.
TEST(MediaParts, UneditedDocumentMovesNothing) {
  WordDocument doc = edited_document({"rIdOld"}, [](WordDocument&) {});
  const WordDocument before = doc;
  ASSERT_TRUE(assign_media_part_names(doc));
  EXPECT_EQ(doc, before);
}

}  // namespace media_parts_test
}  // namespace tavro::document

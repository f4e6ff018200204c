// Tests of src/document/compare/related_story_parts.cpp.
#include "document/compare/related_story_parts.h"

#include <gtest/gtest.h>

#include <string>

#include "../word_package_fixture.h"
#include "document/ids/relationship_types.h"
#include "revision_test_xml.h"

namespace tavro::document {
namespace {

using testing::add_main_related_part;
using testing::add_main_relationship;
using testing::main_part_xml;
using testing::minimal_word_package;
using testing::opened_document;
using testing::relationship;
using testing::word_part_xml;

// Wraps ready-made reference markup in section properties. The text goes in unescaped, so it has
// to be well-formed already.
std::string related_test_section(std::string_view refs) { return "<w:sectPr>" + std::string(refs) + "</w:sectPr>"; }
// The element is a local name without its prefix, such as headerReference. The id is the join key:
// it resolves only if the main part has a relationship with the same id.
std::string related_test_ref(std::string_view element, std::string_view id) {
  return "<w:" + std::string(element) + " w:type=\"default\" r:id=\"" + std::string(id) + "\"/>";
}

// The references are read from the section properties of the body and looked up among the
// relationships of the main part, so body and package have to be set up with matching ids.
TEST(RelatedStoryParts, ListsHeadersFootersAndOwnedParts) {
  // Two sections share a header; the same part is also a footer; comments and notes
  // follow; an external or mistyped reference adds nothing.
  const std::string body = "<w:p><w:pPr>" +
                           related_test_section(related_test_ref("headerReference", "rId10") +
                                                related_test_ref("footerReference", "rId12")) +
                           "</w:pPr></w:p>" +
                           related_test_section(related_test_ref("headerReference", "rId10") +
                                                related_test_ref("headerReference", "rId11") +
                                                related_test_ref("footerReference", "rId13"));
  opc::Package package = minimal_word_package(main_part_xml(body));
  add_main_related_part(package, "rId10", kHeaderRelationshipType, "header1.xml", word_part_xml("hdr"));
  // The reference to rId11 has the right type, but an external target is no part of the package,
  // so it yields no entry.
  add_main_relationship(package, relationship("rId11", kHeaderRelationshipType, "http://x/h.xml", "External"));
  // The body uses rId12 in a footerReference while the relationship has the header type. That
  // mismatch adds no footer entry, and header1.xml stays listed once, as a header.
  add_main_relationship(package, relationship("rId12", kHeaderRelationshipType, "header1.xml"));
  add_main_related_part(package, "rId13", kFooterRelationshipType, "footer1.xml", word_part_xml("ftr"));
  // Nothing in the body names rId20 or rId21. Comments and endnotes are found through the type of
  // the main part's relationship alone.
  add_main_related_part(package, "rId20", kCommentsRelationshipType, "comments.xml", word_part_xml("comments"));
  add_main_related_part(package, "rId21", kEndnotesRelationshipType, "endnotes.xml", word_part_xml("endnotes"));
  const WordDocument doc = opened_document(std::move(package));

  auto all = collect_related_story_parts(doc, {});
  ASSERT_TRUE(all) << error_text(all.error());
  // The comparison of vectors is ordered: header1 from the first section, footer1 from the second,
  // then the parts that belong to the document as a whole. The second use of rId10 leaves no
  // second header1 entry.
  const std::vector<RelatedStoryPart> expected = {{"/word/header1.xml", ComparisonStoryKind::Header},
                                                  {"/word/footer1.xml", ComparisonStoryKind::Footer},
                                                  {"/word/comments.xml", ComparisonStoryKind::Comment},
                                                  {"/word/endnotes.xml", ComparisonStoryKind::Endnote}};
  EXPECT_EQ(*all, expected);

  // Two separate switches are combined here: the flag drops the comments part and the story list
  // drops the header. The two entries left keep their relative order.
  ComparisonOptions no_comments;
  no_comments.ignore_comments = true;
  no_comments.ignored_stories = {ComparisonStoryKind::Header};
  auto fewer = collect_related_story_parts(doc, no_comments);
  ASSERT_TRUE(fewer);
  EXPECT_EQ(*fewer, (std::vector<RelatedStoryPart>{{"/word/footer1.xml", ComparisonStoryKind::Footer},
                                                   {"/word/endnotes.xml", ComparisonStoryKind::Endnote}}));
  // The swapped list holds the same four entries, so the inequality below can come only from their
  // order.
  std::vector<RelatedStoryPart> reordered = expected;
  std::swap(reordered[0], reordered[1]);
  EXPECT_FALSE(related_story_shells_equal(expected, reordered));
  EXPECT_TRUE(related_story_shells_equal(expected, *all));
}

// Each case breaks one link between the body, the relationships and the parts, and the message has
// to name the id or the part concerned.
TEST(RelatedStoryParts, FailuresNameTheReference) {
  struct Case {
    std::string_view what;
    std::string body;
    // Gives the main part a relationship set holding only rId1. A lookup of rId9 then finds 0
    // relationships, which is a different error from having no set at all.
    bool with_header_relationship;
    bool twice;
    std::string message;
  };
  // The last case has no reference in its body, so the error comes from the relationships
  // themselves. A header may be shared by several sections, but two comments relationships to one
  // part are refused.
  const Case cases[] = {
      {"no relationship set", related_test_section(related_test_ref("headerReference", "rId9")), false, false,
       "header reference rId9 has no relationship set"},
      {"no such id", related_test_section(related_test_ref("footerReference", "rId9")), true, false,
       "footer reference rId9 has 0 relationships"},
      {"a comments part referenced twice", "<w:p/>", true, true,
       "comments story part /word/comments.xml is referenced more than once"},
  };
  for (const Case& c : cases) {
    opc::Package package = minimal_word_package(main_part_xml(c.body));
    if (c.with_header_relationship)
      add_main_related_part(package, "rId1", kHeaderRelationshipType, "header1.xml", word_part_xml("hdr"));
    if (c.twice) {
      add_main_related_part(package, "rId2", kCommentsRelationshipType, "comments.xml", word_part_xml("comments"));
      // Only the relationship is added, as rId2 has already created the part; rId2 and rId3 now
      // both lead to /word/comments.xml.
      add_main_relationship(package, relationship("rId3", kCommentsRelationshipType, "comments.xml"));
    }
    const WordDocument doc = opened_document(std::move(package));
    auto parts = collect_related_story_parts(doc, {});
    ASSERT_FALSE(parts) << c.what;
    EXPECT_EQ(error_text(parts.error()), c.message) << c.what;
  }
}

// A text box is a story nested in another one, so these checks cover both ways of leaving its
// revisions out: by its own kind and by the kind of the story around it.
TEST(RelatedStoryParts, RevisionTestsAndTextBoxes) {
  // The only revision sits in a paragraph inside the box, and the main paragraph around it has
  // none of its own. Any count above zero therefore comes from the box.
  const std::string box_revision = "<w:p><w:r><w:drawing><w:txbxContent><w:p>" + revision_test::rev_empty("ins", 1) +
                                   "</w:p></w:txbxContent></w:drawing></w:r></w:p>";
  const std::string story = revision_test::body_xml(box_revision);
  EXPECT_EQ(*count_story_revisions(story, {}), 1u);
  // With text boxes ignored, the one revision counted above is gone.
  EXPECT_EQ(*count_story_revisions(story, {ComparisonStoryKind::TextBox}), 0u);
  // The boxes are nested to show that removal runs to the matching end tag. Stopping at the first
  // one would leave a stray end tag before w:t.
  EXPECT_EQ(*remove_text_box_contents("<w:r><w:txbxContent><w:txbxContent/></w:txbxContent><w:t/></w:r>"),
            "<w:r><w:t/></w:r>");
  // The byte 0xFF cannot occur in UTF-8. Only the start of the message is compared, as the rest is
  // detail about the failure.
  EXPECT_TRUE(error_text(remove_text_box_contents("\xff").error()).starts_with("comparison XML is not UTF-8: "));

  const WordDocument doc = opened_document(minimal_word_package(main_part_xml(box_revision)));
  EXPECT_TRUE(*find_modeled_revisions(doc, {}, {}));
  // Ignoring the main story also hides the box inside it, although text boxes are not on the
  // ignored list.
  EXPECT_FALSE(*find_modeled_revisions(doc, {}, {ComparisonStoryKind::Main}));
  EXPECT_FALSE(*find_modeled_revisions(doc, {}, {ComparisonStoryKind::TextBox}));
  // The main story is ignored, yet the listed header is still looked up, so a part that the
  // package lacks is an error and not a result of false.
  EXPECT_EQ(error_text(find_modeled_revisions(doc, {{"/word/none.xml", ComparisonStoryKind::Header}}, {ComparisonStoryKind::Main}).error()),
            "missing header story /word/none.xml");
}

}  // namespace
}  // namespace tavro::document

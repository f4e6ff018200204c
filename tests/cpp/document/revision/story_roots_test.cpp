// Tests of src/document/compare/story_roots.cpp and story_kinds.cpp.
#include "document/compare/story_roots.h"

#include <gtest/gtest.h>

#include <string>

#include "document/compare/story_kinds.h"
#include "revision_test_xml.h"

namespace tavro::document {
namespace {

using revision_test::kWordNs;

// Checks how a story is found by its position in a part's text. The kind gives the names of the
// root and owner elements, find_story_root and find_owner_ranges turn such names into ranges, and
// the note and declaration helpers read the start tags that go with them. A range runs from begin
// up to but not including end, in the text that was scanned, so the tests cut their slices from
// that same text.
TEST(StoryKinds, NamesRootsOwnersAndLocations) {
  struct Case {
    ComparisonStoryKind kind;
    std::string_view name, variant, root;
    std::optional<std::string_view> owner;
  };
  // An owner is set for the kinds whose root holds many stories, one per owner element. Root names
  // do not identify a kind: the text box has document, as the body does.
  const Case cases[] = {
      {ComparisonStoryKind::Main, "body", "Main", "document", std::nullopt},
      {ComparisonStoryKind::Header, "header", "Header", "hdr", std::nullopt},
      {ComparisonStoryKind::Footer, "footer", "Footer", "ftr", std::nullopt},
      {ComparisonStoryKind::Comment, "comments", "Comment", "comments", "comment"},
      {ComparisonStoryKind::TextBox, "text-box", "TextBox", "document", std::nullopt},
      {ComparisonStoryKind::Footnote, "footnotes", "Footnote", "footnotes", "footnote"},
      {ComparisonStoryKind::Endnote, "endnotes", "Endnote", "endnotes", "endnote"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(story_kind_name(c.kind), c.name);
    EXPECT_EQ(story_kind_variant_name(c.kind), c.variant);
    EXPECT_EQ(story_root_name(c.kind), c.root);
    EXPECT_EQ(story_owner_name(c.kind), c.owner);
    EXPECT_EQ(story_kind_from_value(static_cast<unsigned>(c.kind)), c.kind);
  }
  EXPECT_EQ(story_kind_from_value(7), std::nullopt);
  EXPECT_EQ(part_story_location(ComparisonStoryKind::Footer, "/word/footer2.xml"), "footer:/word/footer2.xml");
  EXPECT_EQ(owner_story_location(ComparisonStoryKind::Footnote, "/word/footnotes.xml", 2),
            "footnotes:/word/footnotes.xml/footnote[2]");
}

TEST(StoryRoots, FindsTheRootsContent) {
  const std::string w(kWordNs);
  struct Case {
    std::string xml;
    std::string_view root;
    std::string content;  // or the message
    bool ok;
  };
  // The root is matched by namespace and local name, so the prefix h works and w bound to another
  // URI does not. The nested h:hdr does not end the content early, and a self-closed root gives an
  // empty range, not an error. A text that runs out before the root closes and a wrong end tag
  // inside it give different errors.
  const Case cases[] = {
      {"<?xml version=\"1.0\"?><w:hdr xmlns:w=\"" + w + "\"><w:p/></w:hdr>", "hdr", "<w:p/>", true},
      {"<h:hdr xmlns:h=\"" + w + "\"> <h:p><h:hdr/></h:p></h:hdr>", "hdr", " <h:p><h:hdr/></h:p>", true},
      {"<w:hdr xmlns:w=\"" + w + "\"/>", "hdr", "", true},
      {"<w:hdr xmlns:w=\"urn:other\"/>", "hdr", "comparison expected a Word hdr root", false},
      {"<w:ftr xmlns:w=\"" + w + "\"/>", "hdr", "comparison expected a Word hdr root", false},
      {"<w:hdr xmlns:w=\"" + w + "\"><w:p>", "hdr", "comparison XML has no closed hdr root", false},
      {"<w:hdr xmlns:w=\"" + w + "\"><w:p></w:hdr>", "hdr", "comparison XML scan failed: ", false},
  };
  for (const Case& c : cases) {
    auto root = find_story_root(c.xml, c.root);
    ASSERT_EQ(root.ok(), c.ok) << c.xml;
    if (c.ok) {
      EXPECT_EQ(c.xml.substr(root->begin, root->end - root->begin), c.content) << c.xml;
    } else {
      EXPECT_TRUE(error_text(root.error()).starts_with(c.content)) << error_text(root.error());
    }
  }
}

TEST(StoryRoots, OwnersNotesAndBlanking) {
  const std::string w(kWordNs);
  // The middle comment is in another namespace and must not count as an owner, and the last one is
  // self-closed and must.
  const std::string comments = "<w:comments xmlns:w=\"" + w + "\">\n<w:comment w:id=\"0\"><w:p/></w:comment>" +
                               "<x:comment xmlns:x=\"urn:x\"/><w:comment w:id=\"1\"/>\n</w:comments>";
  auto owners = find_owner_ranges(comments, "comment");
  ASSERT_TRUE(owners) << error_text(owners.error());
  ASSERT_EQ(owners->size(), 2u);
  EXPECT_EQ(comments.substr((*owners)[0].begin, (*owners)[0].end - (*owners)[0].begin),
            "<w:comment w:id=\"0\"><w:p/></w:comment>");
  EXPECT_EQ(comments.substr((*owners)[1].begin, (*owners)[1].end - (*owners)[1].begin), "<w:comment w:id=\"1\"/>");
  // Each owner becomes the same placeholder and all else stays, byte for byte, line breaks and the
  // foreign comment included.
  EXPECT_EQ(blank_owner_ranges(comments, *owners), "<w:comments xmlns:w=\"" + w +
                                                       "\">\n<owner/><x:comment xmlns:x=\"urn:x\"/><owner/>\n</w:comments>");

  struct NoteCase {
    std::string enclosing;  // the part up to the end of its root start tag
    std::string xml;
    bool regular;
  };
  const std::string root = "<?xml version=\"1.0\"?>\n<w:footnotes xmlns:w=\"" + w + "\">";
  // A note is special when its type attribute, in the Word namespace, has a separator value; no
  // type or an empty one makes it regular. A binding on the note goes before one on the enclosing
  // start tag, so w bound to urn:x on the note hides the root's binding and the type does not
  // count.
  const NoteCase notes[] = {
      {"", "<w:footnote w:id=\"1\"><w:p/></w:footnote>", true},
      {"", "<w:footnote xmlns:w=\"" + w + "\" w:type=\"separator\"/>", false},
      {"", "<w:footnote xmlns:w=\"" + w + "\" w:type=\"\"/>", true},
      {"", "<w:footnote xmlns:w=\"urn:x\" w:type=\"separator\"/>", true},
      // Declared on the root only, as usual notes parts do.
      {root, "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>", false},
      {root, "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"/>", false},
      {root, "<w:footnote w:id=\"1\"><w:p/></w:footnote>", true},
      {root, "<w:footnote xmlns:w=\"urn:x\" w:type=\"separator\"/>", true},
      {"<n:footnotes xmlns:n=\"" + w + "\">", "<n:footnote n:type=\"separator\"/>", false},
  };
  for (const NoteCase& n : notes) {
    auto regular = is_regular_note(n.xml, n.enclosing);
    ASSERT_TRUE(regular) << n.enclosing << n.xml;
    EXPECT_EQ(*regular, n.regular) << n.enclosing << n.xml;
  }
  EXPECT_EQ(error_text(is_regular_note("text", root).error()), "comparison note has no owner element");
  EXPECT_EQ(error_text(is_regular_note("text").error()), "comparison note has no owner element");
  EXPECT_EQ(*owner_start_tag("<w:comment w:id=\"1\"><w:p/></w:comment>"), "<w:comment w:id=\"1\">");
  EXPECT_EQ(error_text(owner_start_tag("<w:comment").error()), "comparison owner has no start tag");
}

// A story cut out of its part is read with what its root (and owner) declare.
TEST(StoryRoots, DeclarationsInScopeAtAStory) {
  const std::string w(kWordNs);
  const std::string part = "<?xml version=\"1.0\"?>\n<w:hdr xmlns:w=\"" + w +
                           "\" w:x=\"1\" xmlns:wp='urn:wp&amp;1' xmlns=\"urn:d\"><w:p/></w:hdr>";
  auto root = find_story_root(part, "hdr");
  ASSERT_TRUE(root) << error_text(root.error());
  const std::string_view tag = story_root_start_tag(part, *root);
  EXPECT_TRUE(tag.starts_with("<w:hdr ") && tag.ends_with("\">")) << tag;
  auto scope = story_scope_declarations(tag);
  ASSERT_TRUE(scope) << error_text(scope.error());
  // The attribute w:x is no declaration and is left out. Values stay as written, with the entity
  // undecoded, and the quote is kept beside them, which is enough to write a declaration back in
  // its own spelling.
  const std::vector<StoryNamespaceDeclaration> expected{
      {"xmlns:w", w, '"'}, {"xmlns:wp", "urn:wp&amp;1", '\''}, {"xmlns", "urn:d", '"'}};
  EXPECT_EQ(*scope, expected);

  // An owner's own declarations replace the root's of the same name and add the others.
  auto owner = story_scope_declarations("<w:comment xmlns:wp=\"urn:other\" xmlns:v=\"urn:v\" w:id=\"0\">", *scope);
  ASSERT_TRUE(owner) << error_text(owner.error());
  // The new wp takes the old one's place, second, with its own quote character; v goes to the end.
  const std::vector<StoryNamespaceDeclaration> in_owner{
      {"xmlns:w", w, '"'}, {"xmlns:wp", "urn:other", '"'}, {"xmlns", "urn:d", '"'}, {"xmlns:v", "urn:v", '"'}};
  EXPECT_EQ(*owner, in_owner);

  auto empty_root = find_story_root("<w:hdr xmlns:w=\"" + w + "\"/>", "hdr");
  ASSERT_TRUE(empty_root);
  const std::string empty = "<w:hdr xmlns:w=\"" + w + "\"/>";
  // An empty root has no separate end tag, so its start tag is the whole element, slash included.
  EXPECT_EQ(story_root_start_tag(empty, *empty_root), empty);
  EXPECT_FALSE(story_scope_declarations("<w:hdr a=\"1\" a=\"2\">").ok());
}

}  // namespace
}  // namespace tavro::document

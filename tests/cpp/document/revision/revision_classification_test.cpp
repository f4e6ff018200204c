// Tests of src/document/compare/revision_classification.cpp.
#include "document/compare/revision_classification.h"

#include <gtest/gtest.h>

#include <string>

#include "revision_test_xml.h"
#include "xml/reader.h"

namespace tavro::document {
namespace {

using revision_test::kWordNs;

// The first event of `text`, a start or empty-element tag.
xml::Event classification_test_tag(const std::string& text) {
  // Only one event is read, so the text may be an unclosed start tag, as many cases below are.
  xml::Reader reader(text);
  auto ev = reader.next();
  // EXPECT is used because the fatal ASSERT macros work only in functions returning void. A failed
  // read is reported here and the caller goes on with an empty event.
  EXPECT_TRUE(ev.ok() && ev->is_tag()) << text;
  return ev ? *ev : xml::Event{};
}

// A scope in which "w" is bound to the main namespace and "x" to another.
RevisionNamespaceScope classification_test_scope() {
  // Later bindings are the inner ones, so what a test pushes after these two can shadow them.
  RevisionNamespaceScope scope;
  scope.push({"w", std::string(kWordNs)});
  scope.push({"x", "urn:x"});
  return scope;
}

// Shows the scope used as a stack: remember its size, push the declarations of a tag, look
// prefixes up, then truncate to the remembered size when the element ends.
TEST(RevisionClassification, PushesDeclarationsInAttributeOrder) {
  RevisionNamespaceScope scope = classification_test_scope();
  // The tag mixes an ordinary attribute, w:rsid, among three declarations, and one value holds an
  // escape. It rebinds x, sets the default namespace and gives the main namespace a second prefix,
  // v.
  const std::string tag = "<w:p xmlns:x=\"urn:a&amp;b\" w:rsid=\"1\" xmlns=\"urn:d\" xmlns:v=\"" +
                          std::string(kWordNs) + "\">";
  // The size before the push is the mark that the truncation below goes back to.
  const size_t before = scope.size();
  auto declared = push_namespace_scope(classification_test_tag(tag), scope);
  ASSERT_TRUE(declared.ok()) << error_text(declared.error());
  // Three entries come from four attributes: w:rsid is skipped, the order of the tag is kept and
  // the escaped ampersand is resolved to a plain one.
  const std::vector<RevisionNamespaceDeclaration> expected = {
      {"x", "urn:a&b"}, {"", "urn:d"}, {"v", std::string(kWordNs)}};
  EXPECT_EQ(*declared, expected);
  // The inner binding of x wins; the outer one comes back with truncation.
  EXPECT_EQ(scope.lookup("x"), "urn:a&b");
  EXPECT_EQ(scope.lookup(""), "urn:d");
  // The check goes by the namespace bound to the prefix and not by its spelling, so v counts just
  // as w does.
  EXPECT_TRUE(scope.binds_to_word("v"));
  EXPECT_TRUE(scope.binds_to_word("w"));
  EXPECT_EQ(scope.lookup("y"), std::nullopt);
  // Drops the three new bindings at once. The outer x was only shadowed, so it is found again,
  // while v and the default are unbound.
  scope.truncate(before);
  EXPECT_EQ(scope.lookup("x"), "urn:x");
  EXPECT_EQ(scope.lookup(""), std::nullopt);
  EXPECT_FALSE(scope.binds_to_word("v"));
}

// A tag with a bad attribute must fail as a whole, even where the bad attribute is no namespace
// declaration, as in the case with the invalid byte.
TEST(RevisionClassification, RefusesBadDeclarations) {
  struct Case {
    std::string_view what;
    std::string tag;
    std::string_view message_start;
  };
  const Case cases[] = {
      {"a value that does not unescape", "<w:p xmlns:x=\"urn:&bogus;\"/>", "revision XML transformation failed: "},
      {"a malformed attribute", "<w:p xmlns:x=urn/>", ""},
      {"a name that is not UTF-8", "<w:p \xff=\"1\"/>", ""},
  };
  for (const Case& c : cases) {
    RevisionNamespaceScope scope;
    auto declared = push_namespace_scope(classification_test_tag(c.tag), scope);
    ASSERT_FALSE(declared.ok()) << c.what;
    EXPECT_EQ(declared.error().kind(), DocumentErrorKind::Other) << c.what;
    EXPECT_TRUE(error_text(declared.error()).starts_with(c.message_start)) << c.what << ": "
                                                                           << error_text(declared.error());
    // A failed push leaves nothing behind, so a caller has no bindings to undo after an error.
    EXPECT_EQ(scope.size(), 0u) << c.what;
  }
}

// Classification depends on three inputs: the tag, the namespaces in scope and the record of the
// parent. Markup that does not qualify as a revision is no error; it succeeds with no revision.
TEST(RevisionClassification, ClassifiesByParentAndAttributes) {
  using Kind = RevisionElementKind;
  struct Case {
    std::string_view what;
    std::string tag;
    std::optional<RevisionParentRecord> parent;
    // The first flag tells whether the element itself is in the main namespace. The second tells
    // whether its children may be classified, which is what the flag in a parent record stands for
    // one level down.
    bool in_main, classify_children;
    // Empty unless the name is a revision allowed under this parent and both a valid id and an
    // author are present.
    std::optional<RevisionAttributes> revision;
  };
  const RevisionParentRecord p{"p", true};
  // The same name can count or not by parent: moveTo is a revision in trPr, while moveFrom in
  // numPr is none. Ids are signed 32-bit numbers, so -2 passes and -2147483649, one below the
  // minimum, does not. With w:id 1 and v:id 2 both bound to the main namespace, the later one wins
  // and the id is 2. Attributes without a prefix, or in the namespace of x, are not seen as id or
  // author. A text box restarts classification even below a parent that has it switched off.
  const Case cases[] = {
      {"a story root", "<w:hdr>", std::nullopt, true, true, std::nullopt},
      {"another top-level name", "<w:p>", std::nullopt, true, false, std::nullopt},
      {"a foreign root", "<x:document>", std::nullopt, false, false, std::nullopt},
      {"a text box anywhere", "<w:txbxContent>", RevisionParentRecord{"drawing", false}, true, true, std::nullopt},
      {"a container of the grammar", "<w:r>", p, true, true, std::nullopt},
      {"a name the parent does not list", "<w:smartTag>", p, true, false, std::nullopt},
      {"a parent that classifies nothing", "<w:ins w:id=\"1\" w:author=\"A\"/>", RevisionParentRecord{"p", false},
       true, false, std::nullopt},
      {"a parent outside the grammar", "<w:ins w:id=\"1\" w:author=\"A\"/>", RevisionParentRecord{"smartTag", true},
       true, false, std::nullopt},
      {"an insertion", "<w:ins w:id=\"1\" w:author=\"A\" w:date=\"2024-01-01T00:00:00Z\">", p, true, true,
       RevisionAttributes{1, "A", "2024-01-01T00:00:00Z", Kind::Insertion}},
      {"escapes resolved", "<w:del w:id=\"-2\" w:author=\"A&amp;B\"/>", p, true, true,
       RevisionAttributes{-2, "A&B", std::nullopt, Kind::Deletion}},
      {"no author", "<w:ins w:id=\"1\"/>", p, true, false, std::nullopt},
      {"an id that is no number", "<w:ins w:id=\"1a\" w:author=\"A\"/>", p, true, false, std::nullopt},
      {"an id beyond 32 bits", "<w:ins w:id=\"-2147483649\" w:author=\"A\"/>", p, true, false, std::nullopt},
      {"unprefixed attributes", "<w:ins id=\"1\" author=\"A\"/>", p, true, false, std::nullopt},
      {"attributes of another namespace", "<w:ins x:id=\"1\" x:author=\"A\"/>", p, true, false, std::nullopt},
      {"the last id counts", "<w:ins w:id=\"1\" v:id=\"2\" w:author=\"A\" xmlns:v=\"" + std::string(kWordNs) + "\"/>",
       p, true, true, RevisionAttributes{2, "A", std::nullopt, Kind::Insertion}},
      {"a marker of a row", "<w:moveTo w:id=\"3\" w:author=\"A\"/>", RevisionParentRecord{"trPr", true}, true, true,
       RevisionAttributes{3, "A", std::nullopt, Kind::MoveDestination}},
      {"a move in numbering", "<w:moveFrom w:id=\"3\" w:author=\"A\"/>", RevisionParentRecord{"numPr", true}, true,
       false, std::nullopt},
      {"a cell property change", "<w:tcPrChange w:id=\"4\" w:author=\"A\"/>", RevisionParentRecord{"tcPr", true},
       true, true, RevisionAttributes{4, "A", std::nullopt, Kind::CellPropertyChange}},
      {"a section change in a content control", "<w:sectPrChange w:id=\"5\" w:author=\"A\"/>",
       RevisionParentRecord{"sdtContent", true}, true, true,
       RevisionAttributes{5, "A", std::nullopt, Kind::SectionPropertyChange}},
      {"a revision name in another namespace", "<x:ins w:id=\"1\" w:author=\"A\"/>", p, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh scope, since pushing the tag's own declarations changes it.
    RevisionNamespaceScope scope = classification_test_scope();
    const xml::Event tag = classification_test_tag(c.tag);
    // The declarations have to be pushed before the tag is classified, because they apply to the
    // tag's own attributes. Without this, v:id in the case on the last id would have an unbound
    // prefix.
    ASSERT_TRUE(push_namespace_scope(tag, scope).ok()) << c.what;
    auto got = classify_revision_element(tag, scope, c.parent);
    ASSERT_TRUE(got.ok()) << c.what << ": " << error_text(got.error());
    EXPECT_EQ(got->in_main_namespace, c.in_main) << c.what;
    EXPECT_EQ(got->classify_children, c.classify_children) << c.what;
    EXPECT_EQ(got->revision, c.revision) << c.what;
  }
}

// An id such as 1a merely makes the element no revision, but a value whose escapes cannot be
// resolved is an error. One case has it in the author, the other in the id.
TEST(RevisionClassification, RefusesRevisionValuesThatDoNotUnescape) {
  for (const std::string tag : {"<w:ins w:id=\"1\" w:author=\"&nope;\"/>", "<w:ins w:id=\"&#xZZ;\" w:author=\"A\"/>"}) {
    // No declarations are pushed here, as neither tag has any and w is already bound.
    RevisionNamespaceScope scope = classification_test_scope();
    auto got = classify_revision_element(classification_test_tag(tag), scope, RevisionParentRecord{"p", true});
    ASSERT_FALSE(got.ok()) << tag;
    EXPECT_TRUE(error_text(got.error()).starts_with("revision XML transformation failed: ")) << tag;
  }
}

}  // namespace
}  // namespace tavro::document

// Tests of src/document/owner_event_strings.cpp and src/document/namespace_scope.cpp.
#include "document/owner_event_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/namespace_scope.h"

namespace tavro::document {
namespace {

// Canonical names spell out the whole URI, so the expected strings below are built from this
// constant.
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// An ASSERT macro cannot be used in a function that returns a value, so a failure is recorded with
// EXPECT and empty lists come back. Tests that index into the result compare its size or its whole
// shape first.
OwnerEventStrings events(std::string_view xml, const NamespaceScope& scope = {},
                         const NamespaceScope& extra = {}) {
  auto r = logical_owner_event_strings(xml, scope, extra);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : error_text(r.error()));
  return r.ok() ? *r : OwnerEventStrings{};
}

TEST(NamespaceScopeTest, DeclaredPrefixAndLookup) {
  // The default declaration and a bare "xmlns:" both give the empty prefix.
  EXPECT_EQ(declared_prefix("xmlns"), "");
  EXPECT_EQ(declared_prefix("xmlns:w"), "w");
  EXPECT_EQ(declared_prefix("xmlns:"), "");
  EXPECT_TRUE(declared_prefix_in_set({"w"}, "xmlns:w"));
  EXPECT_FALSE(declared_prefix_in_set({}, "xmlns"));

  // A scope is an ordered list keyed by whole attribute names, while the lookup takes the prefix
  // alone, with "" for the default namespace.
  NamespaceScope scope = {{"xmlns:a", "urn:1"}, {"xmlns", "urn:d"}, {"xmlns:a", "urn:2"}};
  EXPECT_EQ(lookup_declared_namespace(scope, "a"), "urn:2");  // the later entry wins
  EXPECT_EQ(lookup_declared_namespace(scope, ""), "urn:d");
  EXPECT_EQ(lookup_declared_namespace(scope, "b"), std::nullopt);
  // The xml prefix is bound by the XML namespaces standard itself, so it resolves even in an empty
  // scope.
  EXPECT_EQ(lookup_declared_namespace({}, "xml"), std::string(kXmlNamespace));
}

TEST(NamespaceScopeTest, CollectDeclarationsReplacesAndMovesToTheEnd) {
  NamespaceScope scope = {{"xmlns:a", "urn:1"}, {"xmlns:b", "urn:b"}};
  // The input is the inside of a start tag without its angle brackets. The old xmlns:a entry
  // leaves the first place and its new value goes after xmlns:b, c="1" is passed over as no
  // declaration, and &amp; is unescaped in the stored URI.
  ASSERT_TRUE(collect_namespace_declarations(R"(x xmlns:a="urn:&amp;2" c="1" xmlns="d")", scope).ok());
  EXPECT_EQ(scope, (NamespaceScope{{"xmlns:b", "urn:b"}, {"xmlns:a", "urn:&2"}, {"xmlns", "d"}}));

  auto own = namespace_declarations_of_start_tag(R"(x xmlns:a="1" xmlns:b="2")");
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(own->size(), 2u);

  // An unquoted value breaks the attribute syntax and gives XmlAttr, while the unknown entity
  // below is well-formed syntax that fails on unescaping and gives Xml.
  auto bad_attr = namespace_declarations_of_start_tag(R"(x xmlns:a=1)");
  ASSERT_FALSE(bad_attr.ok());
  EXPECT_EQ(bad_attr.error().kind(), MergeError::Kind::Oxml);
  EXPECT_EQ(bad_attr.error().oxml().kind(), xml::OxmlError::Kind::XmlAttr);

  auto bad_value = namespace_declarations_of_start_tag(R"(x xmlns:a="&nbsp;")");
  ASSERT_FALSE(bad_value.ok());
  EXPECT_EQ(bad_value.error().oxml().kind(), xml::OxmlError::Kind::Xml);
}

TEST(NamespaceScopeTest, CanonicalNames) {
  const NamespaceScope scope = {{"xmlns:w", std::string(kW)}, {"xmlns", "urn:d"}, {"xmlns:e", ""}};
  struct Case {
    std::string_view qname;
    bool element;
    std::string expected;
  };
  // An element without a prefix takes the default namespace but an attribute does not, hence
  // {urn:d}p against {}val. An undeclared prefix is no error: it is kept in a #prefix: marker,
  // which differs from a prefix bound to the empty URI.
  const std::vector<Case> cases = {
      {"w:p", true, "{" + std::string(kW) + "}p"},
      {"p", true, "{urn:d}p"},
      {"val", false, "{}val"},
      {"q:x", true, "{#prefix:q}x"},
      {"xml:space", false, "{" + std::string(kXmlNamespace) + "}space"},
      {"e:x", true, "{}x"},
  };
  for (const Case& c : cases) {
    auto r = canonical_xml_name(c.qname, scope, c.element);
    ASSERT_TRUE(r.ok()) << c.qname;
    EXPECT_EQ(*r, c.expected) << c.qname;
  }
  // The byte 0xFF never occurs in UTF-8, so the name is refused although its prefix is declared.
  auto bad = canonical_xml_name("w:\xff", scope, true);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().message().starts_with("invalid logical owner name: ")) << bad.error().message();
}

// A self-closing element gives both a start and an end event. Its xmlns:w declaration is not
// listed among the attributes, and with none left to show, shape and content are equal.
TEST(OwnerEventStringsTest, EmptyParagraphDeclaringW) {
  const std::string xml = "<w:p xmlns:w=\"" + std::string(kW) + "\"/>";
  const OwnerEventStrings e = events(xml);
  const std::string start = "start:{" + std::string(kW) + "}p:[]";
  const std::string end = "end:{" + std::string(kW) + "}p";
  EXPECT_EQ(e.shape, (std::vector<std::string>{start, end}));
  EXPECT_EQ(e.content, (std::vector<std::string>{start, end}));
}

TEST(OwnerEventStringsTest, AttributesSortedByCanonicalName) {
  const NamespaceScope scope = {{"xmlns:w", std::string(kW)}};
  const OwnerEventStrings e = events(R"(<w:p w:z="1" b="2" a="&lt;3"></w:p>)", scope);
  const std::string w = "{" + std::string(kW) + "}";
  ASSERT_EQ(e.shape.size(), 2u);
  // Sorted by bytes: "{h..." comes before "{}".
  EXPECT_EQ(e.shape[0], "start:" + w + "p:[" + w + "z,{}a,{}b]");
  // Shape holds only attribute names, content adds the values with entities resolved, so &lt;3
  // reads <3.
  EXPECT_EQ(e.content[0], "start:" + w + "p:[" + w + "z=1,{}a=<3,{}b=2]");
}

TEST(OwnerEventStringsTest, CharacterContent) {
  const OwnerEventStrings e =
      events("<p>\n  <q>a&amp;b</q> <![CDATA[x]]><!--c--><?pi d?></p>");
  // Runs of white space between the children give no event. The text a&amp;b splits into text,
  // reference and text, which puts the CDATA section at index 6.
  EXPECT_EQ(e.shape, (std::vector<std::string>{"start:{}p:[]", "start:{}q:[]", "text", "reference",
                                               "text", "end:{}q", "cdata", "comment",
                                               "processing-instruction", "end:{}p"}));
  EXPECT_EQ(e.content[2], "text:a");
  // In text a reference is kept by name, unlike in attribute values, where it is resolved.
  EXPECT_EQ(e.content[3], "reference:amp");
  EXPECT_EQ(e.content[6], "cdata:x");
  EXPECT_EQ(e.content[7], "comment:c");
  EXPECT_EQ(e.content[8], "processing-instruction:pi d");
}

// The namespace urn:x is declared on the parent, on the child under another prefix, or only in the
// extra scope. Each time the names resolve to {urn:x}a and {urn:x}v, so the events match.
TEST(OwnerEventStringsTest, IndependentOfPrefixesAndDeclarationPlace) {
  const NamespaceScope root = {{"xmlns:w", std::string(kW)}};
  const OwnerEventStrings a = events(R"(<w:p xmlns:x="urn:x"><x:a x:v="1"/></w:p>)", root);
  const OwnerEventStrings b = events(R"(<w:p><y:a xmlns:y="urn:x" y:v="1"/></w:p>)", root);
  const OwnerEventStrings c = events(R"(<w:p><x:a x:v="1"/></w:p>)", root, {{"xmlns:x", "urn:x"}});
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
}

TEST(OwnerEventStringsTest, Errors) {
  auto xml_error = logical_owner_event_strings("<p><q></p>", {}, {});
  ASSERT_FALSE(xml_error.ok());
  EXPECT_TRUE(xml_error.error().message().starts_with("invalid logical owner XML: "));
  // An unknown entity in an attribute has to be resolved and fails, with a message prefix of its
  // own that tells it from malformed markup.
  auto attr_error = logical_owner_event_strings(R"(<p a="&bogus;"/>)", {}, {});
  ASSERT_FALSE(attr_error.ok());
  EXPECT_TRUE(attr_error.error().message().starts_with("invalid logical owner attribute: "));
}

}  // namespace
}  // namespace tavro::document

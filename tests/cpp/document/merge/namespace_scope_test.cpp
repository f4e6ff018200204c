// Tests of src/document/merge/namespace_scope.cpp.
#include "document/merge/namespace_scope.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::document {
namespace namespace_scope_test {

// Checks how xmlns declarations are read from a start tag, kept as an ordered list of name and
// value pairs, and used to resolve prefixes. An entry is keyed by the full attribute name, such as
// `xmlns:w`, and the last entry for a name decides a look-up. The tests go from the prefix helpers
// through look-up and collection to canonical names, which need a look-up to turn a prefix into
// its URI. Each test builds its own scopes, so they can run in any order.
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

TEST(NamespaceScopeTest, DeclaredPrefixAndLookup) {
  EXPECT_EQ(declared_prefix("xmlns"), "");
  EXPECT_EQ(declared_prefix("xmlns:w"), "w");
  // `xmlns:` gives the same empty prefix as plain `xmlns`, so the result alone cannot tell the two
  // names apart.
  EXPECT_EQ(declared_prefix("xmlns:"), "");
  EXPECT_TRUE(declared_prefix_in_set({"w"}, "xmlns:w"));
  EXPECT_FALSE(declared_prefix_in_set({}, "xmlns"));

  NamespaceScope scope = {{"xmlns:a", "urn:1"}, {"xmlns", "urn:d"}, {"xmlns:a", "urn:2"}};
  EXPECT_EQ(lookup_declared_namespace(scope, "a"), "urn:2");  // the later entry wins
  EXPECT_EQ(lookup_declared_namespace(scope, ""), "urn:d");
  EXPECT_EQ(lookup_declared_namespace(scope, "b"), std::nullopt);
  // The prefix `xml` is bound by the XML namespaces standard itself, so it resolves even in an
  // empty scope.
  EXPECT_EQ(lookup_declared_namespace({}, "xml"), std::string(kXmlNamespace));
}

// Look-ups among names that share a length, a last letter or the prefix with the one
// asked for, in a plain scope and a joined one (its extra entries first).
TEST(NamespaceScopeTest, LookupAmongNamesAlike) {
  // `xmlnsXw` has the length and last letter of `xmlns:w` but no colon. It stands after the real
  // entry, so a look-up that compared only length and last letter would return `urn:not` for `w`.
  const NamespaceScope scope = {{"xmlns:w", "urn:w"},   {"xmlns:w14", "urn:w14"}, {"xmlnsXw", "urn:not"},
                                {"xmlns:ww", "urn:ww"}, {"xmlns:x", "urn:x"},     {"xmlns:", "urn:empty"},
                                {"xmlns", "urn:d"},     {"xmlns:w1", "urn:w1"},   {"xmlns:4", "urn:4"}};
  // The prefixes expected to find nothing are near misses: `14` is the tail of `w14`, `w141` runs
  // one character past it, and `v` has the length of `w` and `x`.
  const struct {
    std::string_view prefix;
    std::optional<std::string_view> uri;
  } cases[] = {
      {"w", "urn:w"},   {"w14", "urn:w14"}, {"ww", "urn:ww"}, {"x", "urn:x"}, {"", "urn:d"},
      {"w1", "urn:w1"}, {"4", "urn:4"},     {"14", std::nullopt}, {"v", std::nullopt}, {"w141", std::nullopt},
      {"xml", kXmlNamespace},
  };
  const NamespaceScope none;
  const NamespaceScope extra = {{"xmlns:x", "urn:x2"}};
  for (const auto& c : cases) {
    EXPECT_EQ(find_declared_namespace(scope, c.prefix), c.uri) << c.prefix;
    // An empty half must not change an answer, whichever side of the joined scope it is on.
    EXPECT_EQ(find_declared_namespace(JoinedScope{scope, none}, c.prefix), c.uri) << c.prefix;
    EXPECT_EQ(find_declared_namespace(JoinedScope{none, scope}, c.prefix), c.uri) << c.prefix;
  }
  // `x` is in both halves and the extra one wins; `w` is only in the plain half, so the look-up
  // has to go on to it.
  EXPECT_EQ(find_declared_namespace(JoinedScope{scope, extra}, "x"), "urn:x2");
  EXPECT_EQ(find_declared_namespace(JoinedScope{scope, extra}, "w"), "urn:w");
}

TEST(NamespaceScopeTest, CollectDeclarationsReplacesAndMovesToTheEnd) {
  NamespaceScope scope = {{"xmlns:a", "urn:1"}, {"xmlns:b", "urn:b"}};
  // The tag is passed without its angle brackets. The value of `xmlns:a` is unescaped to `urn:&2`,
  // and `c` is skipped because it declares nothing.
  ASSERT_TRUE(collect_namespace_declarations(R"(x xmlns:a="urn:&amp;2" c="1" xmlns="d")", scope).ok());
  EXPECT_EQ(scope, (NamespaceScope{{"xmlns:b", "urn:b"}, {"xmlns:a", "urn:&2"}, {"xmlns", "d"}}));
  // Entries held before the tag replaced in the tag's order, whatever their place.
  ASSERT_TRUE(collect_namespace_declarations(R"(x xmlns="e" xmlns:c="3" xmlns:b="b2")", scope).ok());
  // The scope held b, a and the default. The tag names the default, c and b, so only a keeps its
  // place and the other three follow in tag order.
  EXPECT_EQ(scope, (NamespaceScope{{"xmlns:a", "urn:&2"}, {"xmlns", "e"}, {"xmlns:c", "3"}, {"xmlns:b", "b2"}}));

  auto own = namespace_declarations_of_start_tag(R"(x xmlns:a="1" xmlns:b="2")");
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(own->size(), 2u);

  auto bad_attr = namespace_declarations_of_start_tag(R"(x xmlns:a=1)");
  ASSERT_FALSE(bad_attr.ok());
  EXPECT_EQ(bad_attr.error().kind(), MergeError::Kind::Oxml);
  EXPECT_EQ(bad_attr.error().oxml().kind(), xml::OxmlError::Kind::XmlAttr);

  // `nbsp` is not among the entities XML predefines, so the quoting is well formed and the failure
  // comes from unescaping the value, with another kind than above.
  auto bad_value = namespace_declarations_of_start_tag(R"(x xmlns:a="&nbsp;")");
  ASSERT_FALSE(bad_value.ok());
  EXPECT_EQ(bad_value.error().oxml().kind(), xml::OxmlError::Kind::Xml);
}

TEST(NamespaceScopeTest, DeclarationsOfOneTag) {
  struct Case {
    std::string_view tag;
    NamespaceScope expected;
  };
  // An empty value still makes an entry, `xmlnsx` is skipped for want of a colon, and a
  // single-quoted value has its character reference decoded.
  const std::vector<Case> cases = {
      {R"(w:document xmlns:w="urn:w" xmlns="urn:d")", {{"xmlns:w", "urn:w"}, {"xmlns", "urn:d"}}},
      {"w:p", {}},
      {R"(w:p xmlns:="urn:e")", {{"xmlns:", "urn:e"}}},  // declares, with that exact name
      {R"(w:p xmlns:e="")", {{"xmlns:e", ""}}},
      {R"(w:p xmlnsx="urn:x" xmlns:a='urn:&#x41;')", {{"xmlns:a", "urn:A"}}},
  };
  for (const Case& c : cases) {
    auto r = namespace_declarations_of_start_tag(c.tag);
    ASSERT_TRUE(r.ok()) << c.tag << ": " << error_text(r.error());
    EXPECT_EQ(*r, c.expected) << c.tag;
  }
}

TEST(NamespaceScopeTest, DeclarationErrorsKeepWhatCameBefore) {
  struct Case {
    std::string_view tag;
    xml::OxmlError::Kind kind;
  };
  const std::vector<Case> cases = {
      {R"(x xmlns:a="1" xmlns:a="2")", xml::OxmlError::Kind::XmlAttr},  // repeated name
      {R"(x xmlns:a="1" b="1" b="2")", xml::OxmlError::Kind::XmlAttr},  // also when not a declaration
      {"x xmlns:a=\"1\" xmlns:\xff=\"2\"", xml::OxmlError::Kind::Utf8},
      {R"(x xmlns:a="1" xmlns:b="&#xZ;")", xml::OxmlError::Kind::Xml},
      // Repeated past the names the duplicate check compares one by one.
      {R"(x xmlns:a="1" b1="" b2="" b3="" b4="" b5="" b6="" b7="" b8="" b9="" b10="" b11="" b12="" b13="" )"
       R"(b14="" b15="" b16="" b17="" xmlns:a="2")",
       xml::OxmlError::Kind::XmlAttr},
  };
  for (const Case& c : cases) {
    NamespaceScope scope;
    auto r = collect_namespace_declarations(c.tag, scope);
    ASSERT_FALSE(r.ok()) << c.tag;
    ASSERT_EQ(r.error().kind(), MergeError::Kind::Oxml) << c.tag;
    EXPECT_EQ(r.error().oxml().kind(), c.kind) << c.tag;
    // A failed call leaves the scope partly filled: the entry read before the error stays, and the
    // repeated `xmlns:a="2"` does not replace it.
    EXPECT_EQ(scope, (NamespaceScope{{"xmlns:a", "1"}})) << c.tag;
  }
}

TEST(NamespaceScopeTest, CanonicalNames) {
  const NamespaceScope scope = {{"xmlns:w", std::string(kW)}, {"xmlns", "urn:d"}, {"xmlns:e", ""}};
  struct Case {
    std::string_view qname;
    bool element;
    std::string expected;
  };
  // An unprefixed element takes the default namespace but an unprefixed attribute takes none. An
  // undeclared prefix is no error: `q:x` becomes `{#prefix:q}x`, which keeps it apart from a name
  // in no namespace.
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
  auto bad = canonical_xml_name("w:\xff", scope, true);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().message().starts_with("invalid logical owner name: ")) << bad.error().message();
}

}  // namespace namespace_scope_test
}  // namespace tavro::document

/*
 * Checks how one attribute is found in the raw content of a tag, and which namespace declarations
 * are kept from a root tag. Inputs are tag contents without angle brackets, and results come back
 * with references expanded. Failures are told apart by kind: broken attribute syntax, bad value
 * content, or a name that is not UTF-8.
 */
#include "xml/attribute_lookup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "xml/event.h"

namespace tavro::xml {
namespace attribute_lookup_test {

// The local part starts after the first colon, so "a:b:val" has the local name "b:val", not "val".
TEST(LocalNameMatches, ComparesTheLocalPart) {
  EXPECT_TRUE(local_name_matches("w:val", "val"));
  EXPECT_TRUE(local_name_matches("val", "val"));
  EXPECT_FALSE(local_name_matches("w:value", "val"));
  EXPECT_FALSE(local_name_matches("w:Val", "val"));
  EXPECT_FALSE(local_name_matches("a:b:val", "val"));
  EXPECT_TRUE(local_name_matches("a:b:val", "b:val"));
}

// A literal line break or tab in a value becomes a space, with "\r\n" counting as one: "a\r\n\tb"
// gives two spaces. A break written as &#10; stays a newline. No match is an empty optional, not
// an error.
TEST(AttributeValueByLocalName, FindsTheFirstMatch) {
  const struct {
    std::string_view tag;
    std::string_view local;
    std::optional<std::string> expected;
  } cases[] = {
      {R"(w:jc w:val="left" val="right")", "val", "left"},
      {R"(w:jc a="1")", "val", std::nullopt},
      {"w:jc", "val", std::nullopt},
      {"e v=\"a\nb\"", "v", "a b"},
      {"e v=\"a&#10;b\"", "v", "a\nb"},
      {"e v=\"a\r\n\tb\"", "v", "a  b"},
      {"e v='x &amp; &lt;y&gt; &apos;'", "v", "x & <y> '"},
      {R"(e xmlns:pid="urn:p")", "pid", "urn:p"},
      {R"(e r:id="rId1")", "id", "rId1"},
      // Attributes after the match are not examined, duplicates and faults included.
      {R"(e v="1" v="2")", "v", "1"},
      {R"(e v="1" broken)", "v", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    auto value = attribute_value_by_local_name(c.tag, c.local);
    ASSERT_TRUE(value.ok()) << error_text(value.error());
    EXPECT_EQ(*value, c.expected);
  }
}

// Faults before the match do count: the repeated a stops the search before v is reached.
TEST(AttributeValueByLocalName, Errors) {
  const struct {
    std::string_view tag;
    OxmlError::Kind kind;
  } cases[] = {
      {R"(e a="1" a="2" v="3")", OxmlError::Kind::XmlAttr},
      {R"(e a=1 v="3")", OxmlError::Kind::XmlAttr},
      {R"(e v="&nbsp;")", OxmlError::Kind::Xml},
      {R"(e v="a & b")", OxmlError::Kind::Xml},
      {"e v=\"\xFF\"", OxmlError::Kind::Xml},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    auto value = attribute_value_by_local_name(c.tag, "v");
    ASSERT_FALSE(value.ok());
    EXPECT_EQ(value.error().kind(), c.kind);
  }
}

// The default declaration and vt are dropped. Prefixes compare whole, so vtx stays, and source
// order is kept.
TEST(CollectRootNamespaceDeclarations, KeepsOnlyOtherPrefixes) {
  auto kept = collect_root_namespace_declarations(
      R"(Properties xmlns="urn:default" xmlns:vt="urn:vt" xmlns:x="urn:x&amp;1" lang="en" xmlns:vtx="urn:y")");
  ASSERT_TRUE(kept.ok()) << error_text(kept.error());
  const std::vector<std::pair<std::string, std::string>> expected = {{"xmlns:x", "urn:x&1"},
                                                                     {"xmlns:vtx", "urn:y"}};
  EXPECT_EQ(*kept, expected);

  auto duplicate = collect_root_namespace_declarations(R"(P xmlns:x="a" xmlns:x="b")");
  ASSERT_FALSE(duplicate.ok());
  EXPECT_EQ(duplicate.error().kind(), OxmlError::Kind::XmlAttr);
  auto bad_name = collect_root_namespace_declarations("P xmlns:\xFF=\"a\"");
  ASSERT_FALSE(bad_name.ok());
  EXPECT_EQ(bad_name.error().kind(), OxmlError::Kind::Utf8);
  auto bad_value = collect_root_namespace_declarations(R"(P xmlns:x="&bogus;")");
  ASSERT_FALSE(bad_value.ok());
  EXPECT_EQ(bad_value.error().kind(), OxmlError::Kind::Xml);
}

}  // namespace attribute_lookup_test
}  // namespace tavro::xml

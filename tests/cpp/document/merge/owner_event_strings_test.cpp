// Tests of src/document/merge/owner_event_strings.cpp.
#include "document/merge/owner_event_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/merge/namespace_scope.h"

namespace tavro::document {
namespace owner_event_strings_test {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

OwnerEventStrings events(std::string_view xml, const NamespaceScope& scope = {},
                         const NamespaceScope& extra = {}) {
  auto r = logical_owner_event_strings(xml, scope, extra);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : error_text(r.error()));
  return r.ok() ? *r : OwnerEventStrings{};
}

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
  EXPECT_EQ(e.content[0], "start:" + w + "p:[" + w + "z=1,{}a=<3,{}b=2]");
}

TEST(OwnerEventStringsTest, CharacterContent) {
  const OwnerEventStrings e =
      events("<p>\n  <q>a&amp;b</q> <![CDATA[x]]><!--c--><?pi d?></p>");
  EXPECT_EQ(e.shape, (std::vector<std::string>{"start:{}p:[]", "start:{}q:[]", "text", "reference",
                                               "text", "end:{}q", "cdata", "comment",
                                               "processing-instruction", "end:{}p"}));
  EXPECT_EQ(e.content[2], "text:a");
  EXPECT_EQ(e.content[3], "reference:amp");
  EXPECT_EQ(e.content[6], "cdata:x");
  EXPECT_EQ(e.content[7], "comment:c");
  EXPECT_EQ(e.content[8], "processing-instruction:pi d");
}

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
  auto attr_error = logical_owner_event_strings(R"(<p a="&bogus;"/>)", {}, {});
  ASSERT_FALSE(attr_error.ok());
  EXPECT_TRUE(attr_error.error().message().starts_with("invalid logical owner attribute: "));
}

// A declaration holds for its element and what it holds, and no further: the sibling
// after a rebinding element, and that element's own end, read in the right scope.
TEST(OwnerEventStringsTest, DeclarationsEndWithTheirElement) {
  const NamespaceScope root = {{"xmlns:x", "urn:a"}};
  const OwnerEventStrings e =
      events(R"(<p><q xmlns:x="urn:b"><x:r/><s xmlns:x="urn:c"/><x:t></x:t></q><x:u/></p>)", root);
  EXPECT_EQ(e.shape, (std::vector<std::string>{"start:{}p:[]", "start:{}q:[]", "start:{urn:b}r:[]", "end:{urn:b}r",
                                               "start:{}s:[]", "end:{}s", "start:{urn:b}t:[]", "end:{urn:b}t",
                                               "end:{}q", "start:{urn:a}u:[]", "end:{urn:a}u", "end:{}p"}));
}

// The marker of a dependent is the content list joined, built without the shape list:
// the same text, and the same error, for every input.
TEST(OwnerEventStringsTest, ContentMarkerJoinsTheContentList) {
  const NamespaceScope scope = {{"xmlns:w", std::string(kW)}};
  for (const std::string_view xml : {
           std::string_view(R"(<w:p w:z="1" b="2"><w:r><w:t>a&amp;b</w:t></w:r></w:p>)"),
           std::string_view(R"(<w:p xmlns:x="urn:x"><x:a x:v="1"/><!--c--><?pi d?><![CDATA[e]]></w:p>)"),
           std::string_view("<p><q></p>"),
           std::string_view(R"(<p a="&bogus;"/>)"),
       }) {
    SCOPED_TRACE(xml);
    auto lists = logical_owner_event_strings(xml, scope, {});
    auto marker = logical_owner_content_marker(xml, scope);
    ASSERT_EQ(lists.ok(), marker.ok());
    if (!lists.ok()) {
      EXPECT_EQ(error_text(lists.error()), error_text(marker.error()));
      continue;
    }
    std::string joined;
    for (const std::string& entry : lists->content) joined += std::to_string(entry.size()) + ":" + entry;
    EXPECT_EQ(*marker, joined);
  }
}

// The digests are those of the lists, and fail alike, whatever was read before on the
// thread: a long entry first, so that the reused buffers hold more than the next needs,
// then attributes out of order, entities, an extra scope that a tag overrides, an
// invalid name and text that is not UTF-8.
TEST(OwnerEventStringsTest, DigestsAreThoseOfTheLists) {
  const NamespaceScope scope = {{"xmlns:w", std::string(kW)}};
  const NamespaceScope extra = {{"xmlns:x", "urn:x"}};
  const std::string long_text = "<w:t>" + std::string(5000, 'a') + "</w:t>";
  for (const std::string_view xml : {
           std::string_view(long_text),
           std::string_view(R"(<w:p w:z="1" b="2" w:a="&lt;"><w:r><w:t>a&amp;b</w:t></w:r></w:p>)"),
           std::string_view(R"(<w:p xmlns:x="urn:y"><x:a x:v="1"/><!--c--><?pi d?><![CDATA[e]]></w:p><x:b/>)"),
           std::string_view(R"(<x:p q:z="1"><y:r/></x:p>)"),
           std::string_view("<p>\xff</p>"),
           std::string_view("<p><q></p>"),
           std::string_view(R"(<p a="&bogus;"/>)"),
           std::string_view("<p \xff=\"1\"/>"),
       }) {
    SCOPED_TRACE(xml);
    auto lists = logical_owner_event_strings(xml, scope, extra);
    auto digests = logical_owner_event_digests(xml, scope, extra);
    ASSERT_EQ(lists.ok(), digests.ok());
    if (!lists.ok()) {
      EXPECT_EQ(error_text(lists.error()), error_text(digests.error()));
      continue;
    }
    EXPECT_EQ(digests->shape_hash, hash_event_list(lists->shape));
    EXPECT_EQ(digests->content_hash, hash_event_list(lists->content));
  }
  // Lists that differ give digests that differ, in the shape or only in the content.
  auto a = logical_owner_event_digests(R"(<w:p w:a="1"/>)", scope, {});
  auto b = logical_owner_event_digests(R"(<w:p w:a="2"/>)", scope, {});
  auto c = logical_owner_event_digests(R"(<w:p w:b="1"/>)", scope, {});
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  EXPECT_EQ(a->shape_hash, b->shape_hash);
  EXPECT_NE(a->content_hash, b->content_hash);
  EXPECT_NE(a->shape_hash, c->shape_hash);
}

}  // namespace owner_event_strings_test
}  // namespace tavro::document

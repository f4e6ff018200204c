// Tests of src/document/merge/prefix_dependents.cpp.
#include "document/merge/prefix_dependents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::document {
namespace prefix_dependents_test {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::vector<PrefixDependent> dependents(std::string_view xml, const NamespaceScope& decls,
                                        bool merge_mode, NamespaceScope scope = {}) {
  for (const auto& d : decls) scope.push_back(d);
  auto r = collect_prefix_dependents(xml, decls, scope, merge_mode);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : error_text(r.error()));
  return r.ok() ? *r : std::vector<PrefixDependent>{};
}

std::vector<std::string> markers(const std::vector<PrefixDependent>& deps) {
  std::vector<std::string> out;
  for (const auto& d : deps) out.push_back(d.marker);
  return out;
}

TEST(PrefixDependentsTest, OwnerTable) {
  EXPECT_TRUE(is_namespace_owner_element("hyperlink"));
  EXPECT_FALSE(is_namespace_owner_element("tr"));
  EXPECT_TRUE(is_modeled_child("w:p", "w:r"));
  EXPECT_TRUE(is_modeled_child("sdtContent", "tbl"));
  EXPECT_FALSE(is_modeled_child("r", "p"));
  EXPECT_FALSE(is_modeled_child("p", "t"));
}

TEST(PrefixDependentsTest, RetainedElementDependsOnOwnerDeclaration) {
  const NamespaceScope d = {{"xmlns:x", "urn:x"}};
  const auto deps = dependents(R"(<w:p xmlns:x="urn:x"><x:a><x:b/></x:a></w:p>)", d, false,
                               {{"xmlns:w", std::string(kW)}});
  // Empty-element dependents first, then closed elements.
  EXPECT_EQ(markers(deps), (std::vector<std::string>{"<x:b/>", "<x:a><x:b/></x:a>"}));
  ASSERT_EQ(deps[0].bindings.size(), 1u);
  EXPECT_EQ(deps[0].bindings[0], (PrefixBinding{"x", "urn:x"}));
}

TEST(PrefixDependentsTest, OwnUseOnlyHasNoDependentsInLoadMode) {
  const NamespaceScope d = {{"xmlns:x", "urn:x"}};
  EXPECT_TRUE(dependents(R"(<x:p xmlns:x="urn:x" x:v="1"><w:r/></x:p>)", d, false).empty());
  EXPECT_EQ(dependents(R"(<x:p xmlns:x="urn:x" x:v="1"/>)", d, true).size(), 1u);
}

TEST(PrefixDependentsTest, ModeledWordChildDoesNotDepend) {
  const NamespaceScope d = {{"xmlns:w", std::string(kW)}};
  // w:r under w:p is re-created by the writer; under a retained element it is not.
  EXPECT_TRUE(dependents(R"(<w:p xmlns:w=")" + std::string(kW) + R"("><w:r/></w:p>)", d, false).empty());
  const auto deps =
      dependents(R"(<w:p xmlns:w=")" + std::string(kW) + R"("><w:customXml><w:r/></w:customXml></w:p>)",
                 d, false);
  EXPECT_EQ(markers(deps), (std::vector<std::string>{"<w:r/>", "<w:customXml><w:r/></w:customXml>"}));
}

TEST(PrefixDependentsTest, RedeclaringChildIsSelfSufficientOnlyInLoadMode) {
  const NamespaceScope d = {{"xmlns:x", "urn:x"}};
  const std::string xml = R"(<w:p xmlns:x="urn:x"><x:a xmlns:x="urn:x"/></w:p>)";
  EXPECT_TRUE(dependents(xml, d, false).empty());
  const auto merged = dependents(xml, d, true);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].marker, "<x:a/>");  // the matching declaration is cut
}

TEST(PrefixDependentsTest, StripOwnerDeclarations) {
  const NamespaceScope d = {{"xmlns:x", "urn:x"}};
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {R"(<x:a xmlns:x="urn:x" v='1'>t</x:a>)", R"(<x:a v='1'>t</x:a>)"},
      {R"(<x:a  xmlns:x = "urn:x"/>)", R"(<x:a/>)"},
      {R"(<x:a xmlns:x="urn:other"/>)", R"(<x:a xmlns:x="urn:other"/>)"},
      {R"(<x:a v="1"/>)", R"(<x:a v="1"/>)"},
      {"text", "text"},
  };
  for (const Case& c : cases) {
    auto r = strip_owner_declarations(c.in, d);
    ASSERT_TRUE(r.ok()) << c.in;
    EXPECT_EQ(*r, c.out) << c.in;
  }
  auto bad = strip_owner_declarations("<a", d);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().message().starts_with("invalid namespace marker XML: "));
}

TEST(PrefixDependentsTest, ListsMatch) {
  const PrefixDependent a{"<x:a/>", {{"x", "urn:x"}}};
  const PrefixDependent a2{"<x:a/>", {{"x", "urn:y"}}};
  const PrefixDependent b{"<x:b/>", {{"x", "urn:x"}}};
  EXPECT_TRUE(namespace_owner_lists_match({}, {}, true));
  EXPECT_TRUE(namespace_owner_lists_match({a, b}, {b, a}, true));
  EXPECT_TRUE(namespace_owner_lists_match({a}, {a2}, false));
  EXPECT_FALSE(namespace_owner_lists_match({a}, {a2}, true));
  EXPECT_FALSE(namespace_owner_lists_match({a, a}, {a, b}, false));
  // Different lengths never match, even when every retained marker has a partner.
  EXPECT_FALSE(namespace_owner_lists_match({a}, {a, a}, false));
}

TEST(PrefixDependentsTest, AlignDropsUnpairedDependents) {
  const NamespaceScope d = {{"xmlns:x", "urn:x"}};
  const std::vector<PrefixDependent> retained = {{"<x:a/>", {{"x", "urn:x"}}}};
  auto aligned = align_retained_namespace_owners(R"(<x:p x:v="1"><x:a/><x:b/></x:p>)", d, d, retained);
  ASSERT_TRUE(aligned.ok());
  EXPECT_EQ(markers(*aligned), (std::vector<std::string>{"<x:a/>"}));
}

}  // namespace prefix_dependents_test
}  // namespace tavro::document

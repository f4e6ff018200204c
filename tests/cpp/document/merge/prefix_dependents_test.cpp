// Tests of src/document/merge/prefix_dependents.cpp.
#include "document/merge/prefix_dependents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::document {
namespace prefix_dependents_test {

// Checks which elements inside an owner rely on the namespaces that owner declares, and how lists
// of such dependents are compared and aligned. A dependent is a marker, standing for the element's
// content, with the prefix bindings it needs. The tests collect dependents in load or merge mode
// through a helper, then compare their markers with ones computed from small fragments, so no test
// spells out the marker format for a collected element. The last tests pass such lists on to the
// matching and aligning functions.
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::vector<PrefixDependent> dependents(std::string_view xml, const NamespaceScope& decls,
                                        bool merge_mode, NamespaceScope scope = {}) {
  // The owner's declarations go after the outer scope because the later entry wins a look-up, just
  // as an inner tag overrides an outer one.
  for (const auto& d : decls) scope.push_back(d);
  auto r = collect_prefix_dependents(xml, decls, scope, merge_mode);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : error_text(r.error()));
  return r.ok() ? *r : std::vector<PrefixDependent>{};
}

// The marker of `xml` read on its own under `scope`.
std::string marker_of(std::string_view xml, const NamespaceScope& scope) {
  auto m = dependent_marker(xml, scope);
  EXPECT_TRUE(m.ok()) << xml;
  return m.ok() ? *m : std::string();
}

// Keeps the list order, so a comparison also checks the order in which dependents are reported;
// bindings are left out and need their own check.
std::vector<std::string> markers(const std::vector<PrefixDependent>& deps) {
  std::vector<std::string> out;
  for (const auto& d : deps) out.push_back(d.marker);
  return out;
}

TEST(PrefixDependentsTest, OwnerTable) {
  for (std::string_view owner : {"p", "r", "tc", "sdt", "tbl", "hyperlink"})
    EXPECT_TRUE(is_namespace_owner_element(owner)) << owner;
  // Names of each owner's length that are none, and owners in another case or with more.
  for (std::string_view other : {"", "t", "P", "tr", "pc", "sdtx", "tb", "tbl2", "hyperlinx", "Hyperlink", "w:p"})
    EXPECT_FALSE(is_namespace_owner_element(other)) << other;
  // Prefixes are ignored here, while the owner check above wants a bare local name and refuses
  // `w:p`.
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
  EXPECT_EQ(markers(deps), (std::vector<std::string>{marker_of("<x:b/>", d), marker_of("<x:a><x:b/></x:a>", d)}));
  // Only `x` is listed: `w` comes from the outer scope and not from the owner's declarations.
  ASSERT_EQ(deps[0].bindings.size(), 1u);
  EXPECT_EQ(deps[0].bindings[0], (PrefixBinding{"x", "urn:x"}));
}

TEST(PrefixDependentsTest, OwnUseOnlyHasNoDependentsInLoadMode) {
  const NamespaceScope d = {{"xmlns:x", "urn:x"}};
  // The owner's own `x:v` does not count in load mode, and `w:r` does not use `x`. In merge mode
  // the owner itself is reported, which gives the single entry below.
  EXPECT_TRUE(dependents(R"(<x:p xmlns:x="urn:x" x:v="1"><w:r/></x:p>)", d, false).empty());
  EXPECT_EQ(dependents(R"(<x:p xmlns:x="urn:x" x:v="1"/>)", d, true).size(), 1u);
}

TEST(PrefixDependentsTest, ModeledWordChildDoesNotDepend) {
  const NamespaceScope d = {{"xmlns:w", std::string(kW)}};
  // w:r under w:p is re-created by the writer; under a retained element it is not.
  EXPECT_TRUE(dependents(R"(<w:p xmlns:w=")" + std::string(kW) + R"("><w:r/></w:p>)", d, false).empty());
  // `w:customXml` is not a modelled child of the paragraph, so it depends on `w`, and so does the
  // run inside it.
  const auto deps =
      dependents(R"(<w:p xmlns:w=")" + std::string(kW) + R"("><w:customXml><w:r/></w:customXml></w:p>)",
                 d, false);
  EXPECT_EQ(markers(deps),
            (std::vector<std::string>{marker_of("<w:r/>", d), marker_of("<w:customXml><w:r/></w:customXml>", d)}));
}

TEST(PrefixDependentsTest, RedeclaringChildIsSelfSufficientOnlyInLoadMode) {
  // The child binds `x` again to the same URI. Load mode takes that as enough, but merge mode
  // still reports the child, since the owner's declaration is what is being placed.
  const NamespaceScope d = {{"xmlns:x", "urn:x"}};
  const std::string xml = R"(<w:p xmlns:x="urn:x"><x:a xmlns:x="urn:x"/></w:p>)";
  EXPECT_TRUE(dependents(xml, d, false).empty());
  const auto merged = dependents(xml, d, true);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].marker, marker_of("<x:a/>", d));  // the declaration does not count
}

// The writer re-creates modelled elements with its own spelling; the marker must pair
// them with the stored element all the same, and tell different elements apart.
TEST(PrefixDependentsTest, MarkerIgnoresSpellingButNotContent) {
  const NamespaceScope d = {{"xmlns:x", "urn:x"}, {"xmlns:w", std::string(kW)}};
  // Differs from the first case below in attribute order, in whitespace between tags and in
  // `<w:r></w:r>` against `<w:r/>`; none of these may change the marker.
  const std::string stored = "<w:p x:id=\"1\" w:rsidR=\"2\">\n  <w:r>\n    <w:t>a&amp;b</w:t>\n  </w:r>\n  <w:r></w:r>\n</w:p>";
  struct Case {
    std::string xml;
    bool same;
  };
  // The second case renames both prefixes but keeps their URIs, so it matches. The last keeps the
  // stored names but binds `x` to `urn:y`, so it must not. The others change an attribute value, a
  // text or the number of runs.
  const std::vector<Case> cases = {
      {R"(<w:p w:rsidR="2" x:id="1"><w:r><w:t>a&amp;b</w:t></w:r><w:r/></w:p>)", true},
      {R"(<w:p xmlns:y="urn:x" xmlns:v=")" + std::string(kW) + R"(" y:id='1' v:rsidR='2'><v:r><v:t>a&amp;b</v:t></v:r><v:r/></w:p>)",
       true},
      {R"(<w:p w:rsidR="2" x:id="9"><w:r><w:t>a&amp;b</w:t></w:r><w:r/></w:p>)", false},
      {R"(<w:p w:rsidR="2" x:id="1"><w:r><w:t>a&amp;c</w:t></w:r><w:r/></w:p>)", false},
      {R"(<w:p w:rsidR="2" x:id="1"><w:r><w:t>a&amp;b</w:t></w:r></w:p>)", false},
      {R"(<w:p xmlns:x="urn:y" w:rsidR="2" x:id="1"><w:r><w:t>a&amp;b</w:t></w:r><w:r/></w:p>)", false},
  };
  const std::string expected = marker_of(stored, d);
  for (const Case& c : cases) EXPECT_EQ(marker_of(c.xml, d) == expected, c.same) << c.xml;
  // Entries carry their length, so text cannot imitate an entry boundary.
  EXPECT_NE(marker_of("<x:a>t</x:a>", d), marker_of("<x:a>t4:text</x:a>", d));
  auto bad = dependent_marker("<a", d);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().message().starts_with("invalid logical owner XML: ")) << bad.error().message();
}

TEST(PrefixDependentsTest, ListsMatch) {
  // Plain tag text serves as the marker here, because matching only compares markers for equality.
  // `a` and `a2` differ in the bound URI alone.
  const PrefixDependent a{"<x:a/>", {{"x", "urn:x"}}};
  const PrefixDependent a2{"<x:a/>", {{"x", "urn:y"}}};
  const PrefixDependent b{"<x:b/>", {{"x", "urn:x"}}};
  // The last argument decides whether bindings must agree as well as markers, which is why `a` and
  // `a2` match only when it is false.
  EXPECT_TRUE(namespace_owner_lists_match({}, {}, true));
  EXPECT_TRUE(namespace_owner_lists_match({a, b}, {b, a}, true));
  EXPECT_TRUE(namespace_owner_lists_match({a}, {a2}, false));
  EXPECT_FALSE(namespace_owner_lists_match({a}, {a2}, true));
  // Each entry can be paired once: the first `a` takes the only `a` on the other side, and the
  // second finds just `b`.
  EXPECT_FALSE(namespace_owner_lists_match({a, a}, {a, b}, false));
  // Different lengths never match, even when every retained marker has a partner.
  EXPECT_FALSE(namespace_owner_lists_match({a}, {a, a}, false));
}

TEST(PrefixDependentsTest, AlignDropsUnpairedDependents) {
  const NamespaceScope d = {{"xmlns:x", "urn:x"}};
  const std::vector<PrefixDependent> retained = {{marker_of("<x:a/>", d), {{"x", "urn:x"}}}};
  // Both children use `x`, and so does the element's own attribute, but only `x:a` has a retained
  // partner. The rest is dropped instead of making the call fail.
  auto aligned = align_retained_namespace_owners(R"(<x:p x:v="1"><x:a/><x:b/></x:p>)", d, d, retained);
  ASSERT_TRUE(aligned.ok());
  EXPECT_EQ(markers(*aligned), (std::vector<std::string>{marker_of("<x:a/>", d)}));
}

}  // namespace prefix_dependents_test
}  // namespace tavro::document

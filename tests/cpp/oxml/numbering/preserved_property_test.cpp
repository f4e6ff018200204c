// Residuals of removed level properties: what the typed model does not carry survives,
// leaves become preservedProperty elements, and their namespace is declared and made
// ignorable on the element that receives them.
#include "oxml/numbering/preserved_property.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "numbering_test_util.h"

namespace tavro::oxml {
namespace preserved_property_test {

using Kind = PropertyContainerKind;

// Both strings open with a space because the expected texts splice them straight behind an element
// name. The order also counts, since results are compared as text: the tavroPreserve declaration
// comes first, then the mc declaration with mc:Ignorable.
const std::string kPreserve = " xmlns:tavroPreserve=\"urn:tavro:preserved-property\"";
const std::string kMc =
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"tavroPreserve\"";

// An empty result means nothing is left to preserve. A failed build also returns empty, but the
// expectation has already recorded the error by then, so a row that wants std::nullopt cannot pass
// on a failure.
std::optional<std::string> residual(std::string_view xml, Kind kind = Kind::Paragraph) {
  auto r = build_property_residual(xml, level_scope_with_x(), kind, "w", 0, PreserveContext{});
  EXPECT_TRUE(r.ok()) << xml << ": " << r.error().to_string();
  return r.ok() ? *r : std::nullopt;
}

// A leaf turns into a bare preservedProperty without declarations, because those belong on the
// container that receives it. A container keeps its own name and is declared on only when such a
// leaf ends up directly inside it.
TEST(PropertyResidual, WhatTheModelDoesNotCarrySurvives) {
  struct Case {
    std::string_view xml;
    std::optional<std::string> want;
  };
  // In the first row w:left is modelled and drops out, so x:a alone moves to the
  // preservedProperty. A leftover namespace declaration is no content: the w:jc row with xmlns:y
  // yields nothing. Foreign children and known but unmodelled ones such as w:framePr are copied as
  // they stand, so their parent needs no declarations. In the last row the outer w:pPr carries the
  // declarations as well as the w:rPr that holds the leaf.
  const Case cases[] = {
      {"<w:ind w:left=\"720\" x:a=\"1\"/>", "<tavroPreserve:preservedProperty x:a=\"1\"/>"},
      {"<w:ind w:left=\"720\"/>", std::nullopt},
      {"<w:jc w:val=\"left\" xmlns:y=\"urn:y\"/>", std::nullopt},
      {"<w:jc w:val=\"left\"><x:c/></w:jc>", "<tavroPreserve:preservedProperty><x:c/></tavroPreserve:preservedProperty>"},
      {"<w:pBdr><w:top w:val=\"single\" x:a=\"1\"/></w:pBdr>",
       "<w:pBdr" + kPreserve + kMc + "><tavroPreserve:preservedProperty x:a=\"1\"/></w:pBdr>"},
      {"<w:pBdr x:b=\"2\"><w:top w:val=\"single\"/></w:pBdr>", "<w:pBdr x:b=\"2\"/>"},
      {"<w:numPr><w:ilvl w:val=\"0\"/><w:numberingChange w:id=\"1\"/></w:numPr>",
       "<w:numPr><w:numberingChange w:id=\"1\"/></w:numPr>"},
      {"<w:tabs><w:tab w:val=\"left\" w:pos=\"1\"/><x:f/><w:tab w:val=\"left\" w:pos=\"2\" x:a=\"1\"/>"
       "<w:tab w:val=\"left\" w:pos=\"3\"/></w:tabs>",
       "<w:tabs" + kPreserve + kMc + "><x:f/><tavroPreserve:preservedProperty x:a=\"1\"/></w:tabs>"},
      {"<w:tabs x:a=\"1\"/>", "<w:tabs x:a=\"1\"></w:tabs>"},
      // Whole containers: unmodelled children keep their place around the known ones.
      {"<w:pPr><x:f/><w:framePr w:w=\"1\"/><w:jc w:val=\"left\"/><x:g/></w:pPr>",
       "<w:pPr><x:f/><w:framePr w:w=\"1\"/><x:g/></w:pPr>"},
      {"<w:pPr><x:f/></w:pPr>", "<w:pPr><x:f/></w:pPr>"},
      {"<w:pPr><w:jc w:val=\"left\"/></w:pPr>", std::nullopt},
      {"<w:pPr><w:rPr><w:b/><w:rFonts w:ascii=\"A\" w:hint=\"eastAsia\"/></w:rPr></w:pPr>",
       "<w:pPr" + kPreserve + kMc + "><w:rPr" + kPreserve + kMc +
           "><tavroPreserve:preservedProperty w:hint=\"eastAsia\"/></w:rPr></w:pPr>"},
  };
  for (const Case& c : cases) EXPECT_EQ(residual(c.xml), c.want) << c.xml;
  // This row stands outside the table because the table has no column for the kind. Read as a run
  // property, w:spacing has a modelled w:val, so only x:a is left over.
  EXPECT_EQ(residual("<w:rPr><w:spacing w:val=\"20\" x:a=\"1\"/></w:rPr>", Kind::Run),
            "<w:rPr" + kPreserve + kMc + "><tavroPreserve:preservedProperty x:a=\"1\"/></w:rPr>");
}

// Every call here must return an error and not an empty residual, which would read as nothing to
// preserve. The exact texts are part of the check.
TEST(PropertyResidual, Errors) {
  auto none = build_property_residual("text", {}, Kind::Paragraph, "w", 0, PreserveContext{});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().to_string(), "invalid value: property child contains no element");
  // The fifth argument is the depth already reached. Starting at 64 refuses even an empty w:pPr,
  // so the limit is tested without building a nested document.
  auto deep = build_property_residual("<w:pPr/>", {"w"}, Kind::Paragraph, "w", 64, PreserveContext{});
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().to_string(), "invalid value: property XML depth exceeds 64");
  // An empty string is an error for tabs, whereas split_property_element accepts one and returns
  // an element without children.
  auto tabs = split_tabs_element("", {"w"});
  ASSERT_FALSE(tabs.ok());
  EXPECT_EQ(tabs.error().to_string(), "invalid value: repeated property contains no element");
}

TEST(DeclarePreservedNamespace, IgnorableTokens) {
  const std::string mc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
  using Attributes = std::vector<PropertyAttribute>;
  struct Case {
    Attributes in;
    std::vector<NamespaceBinding> scope;
    Attributes want;
  };
  // Attributes are compared in order: an existing Ignorable is rewritten in its place and new
  // attributes go to the end. In the third row the two o:Ignorable lists merge into the first,
  // each token once in order of first appearance, giving w14 w15 w16 and then tavroPreserve. The
  // mc declaration is added only where neither the attributes nor the scope bind a prefix to that
  // namespace.
  const Case cases[] = {
      {{}, {}, {{"xmlns:tavroPreserve", "urn:tavro:preserved-property"}, {"xmlns:mc", mc},
                {"mc:Ignorable", "tavroPreserve"}}},
      {{{"mc:Ignorable", "w14"}}, {{"mc", mc}},
       {{"mc:Ignorable", "w14 tavroPreserve"}, {"xmlns:tavroPreserve", "urn:tavro:preserved-property"}}},
      {{{"xmlns:o", mc}, {"o:Ignorable", " w14  w15 w14 "}, {"o:Ignorable", "w16 w15"}},
       {},
       {{"xmlns:o", mc}, {"o:Ignorable", "w14 w15 w16 tavroPreserve"},
        {"xmlns:tavroPreserve", "urn:tavro:preserved-property"}}},
      // An Ignorable whose prefix is not the markup-compatibility one does not count.
      {{{"q:Ignorable", "a"}}, {{"q", "urn:q"}},
       {{"q:Ignorable", "a"}, {"xmlns:tavroPreserve", "urn:tavro:preserved-property"}, {"xmlns:mc", mc},
        {"mc:Ignorable", "tavroPreserve"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(declare_preserved_namespace(c.in, PreserveContext{}, c.scope), c.want);
}

TEST(SplitPropertyElement, PositionsOfUnknownChildren) {
  const std::array<std::string_view, 3> schema = {"a", "b", "c"};
  const std::array<std::string_view, 1> modelled = {"b"};
  // Positions are indexes into the schema list. x:f takes 1, the index of the w:b that follows it;
  // w:c is in the schema but not modelled and takes its own index 2; x:g has no known child after
  // it and takes 3, the length of the list.
  auto s = split_property_element("<w:e><x:f/><w:b/><w:c/><x:g/></w:e>", "e", schema, modelled, level_scope_with_x());
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->modelled_children, (std::vector<std::pair<uint64_t, std::string>>{{1, "<w:b/>"}}));
  EXPECT_EQ(s->unmodelled_children,
            (std::vector<std::pair<uint64_t, std::string>>{{1, "<x:f/>"}, {2, "<w:c/>"}, {3, "<x:g/>"}}));
  // With no source text the element name is put together from the Word prefix and the local name,
  // so a caller can still write a container.
  auto empty = split_property_element("", "rPr", schema, modelled, {"w"});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->name, "w:rPr");
  EXPECT_TRUE(empty->unmodelled_children.empty() && empty->modelled_children.empty());
}

}  // namespace preserved_property_test
}  // namespace tavro::oxml

// Tests of src/oxml/docprops/core_properties.cpp.
#include "oxml/docprops/core_properties.h"
#include "oxml/docprops/core_properties_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::oxml {
namespace core_properties_test {

// Checks the reader and writer of the core properties part. Most tests read a part built from
// child elements, look at the model, then write it and compare the text or read it again. The
// reader is lenient about prefixes, nesting and date text but refuses mismatched tags, and the
// writer puts each child on its own indented line. Children without a field, and empty elements of
// the source, have to survive the round trip.
const std::string kOpen =
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
    R"(xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)";
const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// This has no line breaks, unlike the writer's output, so it is used as input; expected texts are
// put together separately.
std::string part(std::string_view children) {
  return kDecl + kOpen + std::string(children) + "</cp:coreProperties>";
}

// On failure this records the error and returns an empty model, so the caller's checks still run.
// Tests that expect a failure call the reader directly.
CoreProperties read(std::string_view bytes) {
  auto r = read_core_properties_part(bytes);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().to_string());
  return r.ok() ? *r : CoreProperties{};
}

TEST(CorePropertiesTest, ReadingValues) {
  struct Case {
    std::string name;
    std::string children;
    std::optional<std::string> title;
  };
  // Elements are matched by local name, so the prefix, its namespace and the depth do not matter.
  // Text is kept untrimmed, and a later value replaces an earlier one unless it is empty. In the
  // last case &amp; and &#x41; become & and A, while &nbsp;, which XML does not predefine, stays
  // as written.
  const std::vector<Case> cases = {
      {"whitespace kept", "<dc:title>  A  </dc:title>", "  A  "},
      {"last non-empty wins", "<dc:title>A</dc:title><dc:title>B</dc:title>", "B"},
      {"empty does not replace", "<dc:title>A</dc:title><dc:title></dc:title>", "A"},
      {"empty element", "<dc:title/>", std::nullopt},
      {"no text", "<dc:title></dc:title>", std::nullopt},
      {"other prefix", "<x:title xmlns:x=\"urn:x\">P</x:title>", "P"},
      {"no prefix", "<title>N</title>", "N"},
      {"nested", "<foo><bar><dc:title>D</dc:title></bar></foo>", "D"},
      {"references", "<dc:title>a&amp;b&#x41;&nbsp;</dc:title>", "a&bA&nbsp;"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(part(c.children)).title, c.title) << c.name;

  // Dates are kept as plain text and are not checked, so "not a date" comes back unchanged.
  const CoreProperties all = read(part(
      "<dc:creator>C</dc:creator><dc:subject>S</dc:subject><dc:description>De</dc:description>"
      "<cp:keywords>K</cp:keywords><cp:lastModifiedBy>L</cp:lastModifiedBy>"
      "<dcterms:created xsi:type=\"dcterms:W3CDTF\">not a date</dcterms:created>"
      "<dcterms:modified>2024-01-01T00:00:00Z</dcterms:modified>"));
  EXPECT_EQ(all.creator, "C");
  EXPECT_EQ(all.subject, "S");
  EXPECT_EQ(all.description, "De");
  EXPECT_EQ(all.keywords, "K");
  EXPECT_EQ(all.last_modified_by, "L");
  EXPECT_EQ(all.created, "not a date");
  EXPECT_EQ(all.modified, "2024-01-01T00:00:00Z");
}

TEST(CorePropertiesTest, MalformedPartFails) {
  auto r = read_core_properties_part(part("<dc:title>A</dc:subject>"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), xml::OxmlError::Kind::Xml);
  // A root declaration the writer would copy must be a name, or the written part
  // would be malformed.
  auto bad_name = read_core_properties_part("<cp:coreProperties xmlns:d\x01" "c=\"u\"></cp:coreProperties>");
  ASSERT_FALSE(bad_name.ok());
  EXPECT_EQ(bad_name.error().to_string(), "invalid value: invalid attribute name: \"xmlns:d\\u{1}c\"");
}

TEST(CorePropertiesTest, FiveLineLayout) {
  CoreProperties p;
  p.title = "T<&'";
  p.created = "2020-01-01T00:00:00Z";
  // The five lines are the declaration, the root, one line for each value that is set, and the end
  // tag. The apostrophe is escaped too, although XML text does not require it.
  const std::string expected = kDecl + "\n" + kOpen + "\n" +
                               "  <dc:title>T&lt;&amp;&apos;</dc:title>\n"
                               "  <dcterms:created xsi:type=\"dcterms:W3CDTF\">2020-01-01T00:00:00Z</dcterms:created>\n"
                               "</cp:coreProperties>";
  EXPECT_EQ(write_core_properties_part(p), expected);
  // An empty model still gives a complete part: the declaration, the root and its end tag.
  EXPECT_EQ(write_core_properties_part(CoreProperties{}), kDecl + "\n" + kOpen + "\n</cp:coreProperties>");
}

TEST(CorePropertiesTest, WriterOrderForNewValues) {
  CoreProperties p;
  p.modified = "M";
  p.creator = "C";
  p.title = "T";
  p.subject = "S";
  // The values were set in another order, starting with modified. Comparing their positions shows
  // that the writer uses a fixed order for values that came from no source.
  const std::string out = write_core_properties_part(p);
  EXPECT_LT(out.find("dc:title"), out.find("dc:subject"));
  EXPECT_LT(out.find("dc:subject"), out.find("dc:creator"));
  EXPECT_LT(out.find("dc:creator"), out.find("dcterms:modified"));
}

TEST(CorePropertiesTest, UnmodelledChildrenKeptInPlace) {
  const std::string source = part(
      "<dc:title>T</dc:title><cp:category>Cat</cp:category>"
      "<cp:revision>3</cp:revision><dc:language/>"
      "<dcterms:created xsi:type=\"dcterms:W3CDTF\">D</dcterms:created>");
  const CoreProperties p = read(source);
  // The three children without a field are kept as their exact source text, in source order and
  // with the self-closing form of dc:language.
  EXPECT_EQ(p.retained_children,
            (std::vector<std::string>{"<cp:category>Cat</cp:category>", "<cp:revision>3</cp:revision>",
                                      "<dc:language/>"}));
  // Retained children get the same indentation as modelled ones and stay between title and
  // created, where the source had them.
  const std::string expected = kDecl + "\n" + kOpen + "\n" +
                               "  <dc:title>T</dc:title>\n"
                               "  <cp:category>Cat</cp:category>\n"
                               "  <cp:revision>3</cp:revision>\n"
                               "  <dc:language/>\n"
                               "  <dcterms:created xsi:type=\"dcterms:W3CDTF\">D</dcterms:created>\n"
                               "</cp:coreProperties>";
  const std::string written = write_core_properties_part(p);
  EXPECT_EQ(written, expected);
  // Reading the output gives an equal model, so the line breaks and indentation that the writer
  // adds do not become part of it.
  EXPECT_EQ(read(written), p);
}

TEST(CorePropertiesTest, EmptyElementsOfTheSourceSurvive) {
  // An empty element is no value, but dropping it would lose it from the part.
  const CoreProperties p = read(part("<dc:title></dc:title><cp:keywords/>"));
  // The title has no value, yet the model has to remember that the element was there, or the
  // writer would leave it out. As modelled fields, both elements are written as a start and end
  // tag, even the self-closing keywords.
  EXPECT_FALSE(p.title.has_value());
  const std::string written = write_core_properties_part(p);
  EXPECT_NE(written.find("<dc:title></dc:title>"), std::string::npos) << written;
  EXPECT_NE(written.find("<cp:keywords></cp:keywords>"), std::string::npos) << written;
  EXPECT_EQ(read(written), p);
}

TEST(CorePropertiesTest, RootNamespacesThatRetainedChildrenNeed) {
  // An extra prefix is declared on the written root; a canonical prefix that the
  // source bound elsewhere goes onto the retained child that uses it.
  const std::string source =
      kDecl +
      R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
      R"(xmlns:dc="urn:not-dc" xmlns:x="urn:x"><x:extra/><dc:odd>o</dc:odd></cp:coreProperties>)";
  const CoreProperties p = read(source);
  // The cp declaration is missing here because the writer declares it itself. The source's dc
  // binding would clash with the writer's own, so it moves to dc:odd, the child that needs it.
  EXPECT_EQ(p.root_namespaces, (std::vector<std::pair<std::string, std::string>>{{"xmlns:x", "urn:x"}}));
  EXPECT_EQ(p.retained_children,
            (std::vector<std::string>{"<x:extra/>", R"(<dc:odd xmlns:dc="urn:not-dc">o</dc:odd>)"}));
}

TEST(CorePropertiesTest, UnterminatedRetainedChildIsDropped) {
  // The input breaks off inside cp:category, with the root still open. The read succeeds all the
  // same and keeps what was complete, unlike the mismatched end tag above, which fails.
  const CoreProperties p = read(kDecl + kOpen + "<dc:title>T</dc:title><cp:category>C");
  EXPECT_EQ(p.title, "T");
  EXPECT_TRUE(p.retained_children.empty());
  // The one entry is the title. The dropped child must leave no entry behind, since the order
  // would then refer to a child that does not exist.
  EXPECT_EQ(p.child_order.size(), 1u);
}

}  // namespace core_properties_test
}  // namespace tavro::oxml

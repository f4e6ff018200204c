// The level property vocabulary and the scan for unmodelled content in a captured
// w:pPr or w:rPr.
#include "oxml/numbering/level_property_vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tavro::oxml {
namespace level_property_vocabulary_test {

using Kind = PropertyContainerKind;

// The scope of a numbering part's root that binds w and r.
WordPrefixScope root_scope() {
  // The string is what stands between a start tag's angle brackets, without the brackets
  // themselves. The empty second argument means that no prefix is bound before this tag.
  auto s = extend_namespace_scope(
      "w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"",
      {});
  EXPECT_TRUE(s.ok());
  // A failed bind has already marked the test through EXPECT_TRUE; the empty scope lets the caller
  // go on without dereferencing an error.
  return s.ok() ? *s : WordPrefixScope{};
}

// Wraps the given number of open w:x elements in one w:pPr, so the container counts as a level
// too: nested(63, "") is 64 elements deep and nested(64, "") is 65.
std::string nested(size_t levels, std::string_view innermost) {
  std::string open, close;
  for (size_t i = 0; i < levels; ++i) {
    open += "<w:x>";
    close += "</w:x>";
  }
  return "<w:pPr>" + open + std::string(innermost) + close + "</w:pPr>";
}

TEST(ScanPropertyFragment, UnmodelledContent) {
  struct Case {
    Kind kind;
    std::string xml;
    bool want;
  };
  // True means the fragment holds something the typed properties have no place for. The container
  // kind decides what w:spacing may carry: w:val is modelled in a run, w:before in a paragraph,
  // and each is unmodelled in the other. White space between children does not count, but a
  // comment does. The &bad; under x:y gives true and no error, since it stands inside a foreign
  // element. In the last case the empty w:x sits at depth 65 and still does not trip the depth
  // limit.
  const Case cases[] = {
      {Kind::Paragraph, "<w:pPr/>", false},
      {Kind::Paragraph, "<w:pPr><w:jc w:val=\"center\"/></w:pPr>", false},
      {Kind::Paragraph, "<w:pPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>", false},
      {Kind::Paragraph, "<w:pPr xmlns:x=\"urn:x\"/>", true},
      {Kind::Paragraph, "<w:pPr w:rsid=\"1\"><w:jc w:val=\"left\"/></w:pPr>", true},
      {Kind::Paragraph, "<w:pPr><w:jc w:val=\"left\" x:a=\"1\" xmlns:x=\"urn:x\"/></w:pPr>", true},
      {Kind::Paragraph, "<w:pPr><w:jc val=\"left\"/></w:pPr>", true},
      {Kind::Paragraph, "<w:pPr><w:framePr w:w=\"1\"/></w:pPr>", true},
      {Kind::Paragraph, "<w:pPr><w:snapToGrid/></w:pPr>", true},
      // bidi is typed by the paragraph model, beyond the smaller list of old.
      {Kind::Paragraph, "<w:pPr><w:bidi/></w:pPr>", false},
      {Kind::Run, "<w:rPr><w:spacing w:val=\"20\"/><w:rtl/><w:lang w:val=\"en-US\"/></w:rPr>", false},
      {Kind::Paragraph, "<w:pPr><w:rPr><w:spacing w:val=\"20\"/></w:rPr></w:pPr>", false},
      {Kind::Paragraph, "<w:pPr><w:spacing w:before=\"20\"/></w:pPr>", false},
      {Kind::Paragraph, "<w:pPr><w:spacing w:val=\"20\"/></w:pPr>", true},
      {Kind::Run, "<w:rPr><w:spacing w:before=\"20\"/></w:rPr>", true},
      {Kind::Run, "<w:rPr><w:rFonts w:ascii=\"A\" w:hint=\"eastAsia\"/></w:rPr>", true},
      {Kind::Paragraph,
       "<w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/></w:sectPr></w:pPr>", false},
      {Kind::Paragraph, "<w:pPr><w:sectPr><w:pgBorders/></w:sectPr></w:pPr>", true},
      {Kind::Paragraph, "<w:pPr>\n  <w:jc w:val=\"left\"/>\n</w:pPr>", false},
      {Kind::Paragraph, "<w:pPr><!--c--><w:jc w:val=\"left\"/></w:pPr>", true},
      {Kind::Paragraph, "<w:pPr>text</w:pPr>", true},
      {Kind::Paragraph, "<w:pPr><x:y xmlns:x=\"urn:x\"><w:jc a=\"&bad;\"/></x:y></w:pPr>", true},
      {Kind::Paragraph, "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>", false},
      {Kind::Paragraph, "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/><w:x/></w:tabs></w:pPr>", true},
      {Kind::Paragraph, nested(63, ""), true},
      {Kind::Paragraph, nested(63, "<w:x/>"), true},
  };
  for (const Case& c : cases) {
    auto r = scan_property_fragment(c.xml, c.kind, root_scope());
    ASSERT_TRUE(r.ok()) << c.xml << ": " << r.error().to_string();
    EXPECT_EQ(*r, c.want) << c.xml;
  }
}

TEST(ScanPropertyFragment, Errors) {
  struct Case {
    std::string xml;
    std::string error;
  };
  // nested(64, "") is one open element past the deepest accepted case above. In the second
  // fragment w:framePr already makes the answer true, so a scan that stopped there would miss the
  // bad reference after it.
  const Case cases[] = {
      {nested(64, ""), "invalid value: property XML depth exceeds 64"},
      // Malformed content is reported even once the answer is known.
      {"<w:pPr><w:framePr/><w:jc w:val=\"&bad;\"/></w:pPr>", "XML error: "},
      {"<w:pPr><w:jc w:val=\"a\" w:val=\"b\"/></w:pPr>", "XML attribute error: "},
  };
  for (const Case& c : cases) {
    auto r = scan_property_fragment(c.xml, Kind::Paragraph, root_scope());
    ASSERT_FALSE(r.ok()) << c.xml;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test;
    // the parser's own detail after "XML error: " is left open.
    EXPECT_EQ(r.error().to_string().rfind(c.error, 0), 0u) << r.error().to_string();
  }
}

TEST(LevelPropertyVocabulary, TablesAgreeWithTheSchemaOrders) {
  for (Kind kind : {Kind::Paragraph, Kind::Run})
    for (std::string_view child : container_modelled_children(kind))
      EXPECT_TRUE(container_schema_index(kind, child)) << child;
  // A w:rPr inside a w:pPr is the run container (where "ins" stands for del too).
  const auto run = container_modelled_children(Kind::Run);
  // The four-iterator form of std::equal also compares lengths, so a child missing at the end of
  // either list fails. Begin and end come from two separate calls, which requires both to return
  // views of one and the same table.
  EXPECT_TRUE(std::equal(run.begin(), run.end(), modelled_property_children("rPr").begin(),
                         modelled_property_children("rPr").end()));
  // This checks membership: each modelled child must occur somewhere in the composite's schema
  // list, but the order of the modelled list itself is not compared.
  for (std::string_view composite : {"pBdr", "tabs", "cols", "numPr", "sectPr"}) {
    const auto schema = property_child_schema_order(composite);
    for (std::string_view child : modelled_property_children(composite))
      EXPECT_NE(std::find(schema.begin(), schema.end(), child), schema.end()) << composite << "/" << child;
  }
  EXPECT_EQ(container_schema_index(Kind::Run, "del"), container_schema_index(Kind::Run, "ins"));
  EXPECT_TRUE(property_child_schema_order("jc").empty());
  // The argument is tag content, so the name has to end at a blank or at the slash of an empty
  // tag, and the prefix is optional.
  EXPECT_EQ(start_tag_local_name("w:jc w:val=\"x\""), "jc");
  EXPECT_EQ(start_tag_local_name("jc/"), "jc");
  EXPECT_EQ(qualified_name("w1", "ind"), "w1:ind");
}

}  // namespace level_property_vocabulary_test
}  // namespace tavro::oxml

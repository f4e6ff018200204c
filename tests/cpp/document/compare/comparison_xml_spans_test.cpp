// Tests of src/document/compare/comparison_xml_spans.cpp.
#include "document/compare/comparison_xml_spans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::document {
namespace {

// Runs the XML span helpers on small literal fragments and checks which bytes they select. Spans
// are half-open byte ranges into the scanned string, so the tests cut them out, mostly with
// xml_spans_texts, and compare text rather than offsets. Apart from splicing, which returns a
// plain string, the helpers return a result whose ok() is asserted before the value or the error
// is read. Failures are compared by message, in full or by a fixed start.
std::vector<std::string> xml_spans_texts(std::string_view text, const std::vector<XmlSpan>& spans) {
  std::vector<std::string> out;
  for (const XmlSpan& s : spans) out.emplace_back(text.substr(s.begin, s.end - s.begin));
  return out;
}

TEST(ComparisonXmlSpans, TopLevelElements) {
  using Texts = std::vector<std::string>;
  struct Case {
    std::string fragment;
    std::string prefix;
    Texts spans;
  };
  // Input without any element, whether empty or bare text, succeeds with an empty list. The prefix
  // argument decides which sectPr is dropped; with an empty prefix it is the unprefixed one.
  const Case cases[] = {
      {"<w:p>a</w:p><w:p/><w:p><w:r><w:t>b</w:t></w:r></w:p><w:sectPr><w:pgSz/></w:sectPr>",
       "w",
       {"<w:p>a</w:p>", "<w:p/>", "<w:p><w:r><w:t>b</w:t></w:r></w:p>"}},
      {"", "w", {}},
      {"text only", "w", {}},
      // Another prefix for the story: its sectPr is still the Word one and left out; an
      // element of another namespace named sectPr is kept.
      {"<x:tbl><x:tr/></x:tbl><x:sectPr/><o:sectPr xmlns:o=\"urn:o\"/>",
       "x",
       {"<x:tbl><x:tr/></x:tbl>", "<o:sectPr xmlns:o=\"urn:o\"/>"}},
      {"<p>default</p><sectPr/>", "", {"<p>default</p>"}},
      // A sectPr nested in a paragraph's properties belongs to the paragraph.
      {"<w:p><w:pPr><w:sectPr/></w:pPr></w:p>", "w", {"<w:p><w:pPr><w:sectPr/></w:pPr></w:p>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    auto spans = top_level_element_spans(c.fragment, c.prefix);
    ASSERT_TRUE(spans.ok()) << error_text(spans.error());
    EXPECT_EQ(xml_spans_texts(c.fragment, *spans), c.spans);
  }
  auto bad = top_level_element_spans("<w:p>", "w");
  ASSERT_FALSE(bad.ok());
  // rfind with position 0 can match only at index 0, so this checks how the message starts. What
  // follows the colon is left open.
  EXPECT_EQ(bad.error().other_message().rfind("comparison XML scan failed: ", 0), 0u);
}

TEST(ComparisonXmlSpans, SpliceReplacements) {
  struct Case {
    std::vector<SpanReplacement> replacements;
    std::string expected;
  };
  const std::string text = "<a id=\"1\"/><b id=\"22\"/>";
  // Offsets refer to the original text even after an earlier replacement changed the length: "1"
  // sits at 7 to 8 and "22" at 18 to 20, and the second range still hits although the first value
  // grew by two bytes. The first tag spans 0 to 11 and the whole string has 23 bytes.
  const Case cases[] = {
      {{}, text},
      // Values shorter and longer than what they replace; the bytes between stay.
      {{{{7, 8}, "100"}, {{18, 20}, "3"}}, "<a id=\"100\"/><b id=\"3\"/>"},
      // A whole tag, an insertion at the very start and a removal at the very end.
      {{{{0, 0}, "<x/>"}, {{0, 11}, "<c/>"}, {{11, 23}, ""}}, "<x/><c/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(splice_span_replacements(text, c.replacements), c.expected);
  }
}

TEST(ComparisonXmlSpans, StoryRootPrefix) {
  struct Case {
    std::string xml;
    std::string root;
    bool ok;
    std::string value;  // prefix or message
  };
  // An empty prefix in front of a colon counts as a prefix and succeeds with an empty value, while
  // a root name without a colon is refused.
  const Case cases[] = {
      {"<?xml version=\"1.0\"?><w:hdr xmlns:w=\"urn:w\"/>", "hdr", true, "w"},
      {"<?xml version=\"1.0\"?>\n<ns0:hdr xmlns:ns0=\"urn:w\"><ns0:p/></ns0:hdr>", "hdr", true, "ns0"},
      {"<:ftr/>", "ftr", true, ""},
      {"<hdr xmlns=\"urn:w\"/>", "hdr", false, "comparison hdr root has no prefix"},
      {"w:footnotes", "footnotes", false, "comparison footnotes root has no start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto prefix = story_root_prefix(c.xml, c.root);
    // Asserted, because the next line dereferences the result or reads its error depending on
    // c.ok.
    ASSERT_EQ(prefix.ok(), c.ok);
    EXPECT_EQ(c.ok ? *prefix : prefix.error().other_message(), c.value);
  }
}

TEST(ComparisonXmlSpans, OwnerInnerRange) {
  struct Case {
    std::string xml;
    std::string name;
    bool ok;
    std::string value;  // inner text or message
  };
  // An element with nothing between its tags gives an empty range, whereas a self-closing one has
  // no end tag and fails. Text after the end tag, such as the newline, is not part of the content.
  const Case cases[] = {
      {"<w:footnote w:id=\"1\"><w:p/></w:footnote>", "footnote", true, "<w:p/>"},
      {"<w:comment w:id=\"0\"><w:p><w:r/></w:p><w:p/></w:comment>\n", "comment", true, "<w:p><w:r/></w:p><w:p/>"},
      {"<w:footnote></w:footnote>", "footnote", true, ""},
      {"<w:footnote w:id=\"1\"/>", "footnote", false, "footnote source has no end tag"},
      {"<w:footnote", "footnote", false, "footnote source has no start tag"},
      {"<w:endnote><w:p/></w:endnote>", "footnote", false, "footnote source has no owner name"},
      {"footnote><w:p/></w:footnote>", "footnote", false, "footnote source has no owner start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto range = owner_inner_range(c.xml, c.name);
    ASSERT_EQ(range.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(c.xml.substr(range->begin, range->end - range->begin), c.value);
    } else {
      EXPECT_EQ(range.error().other_message(), c.value);
    }
  }
}

TEST(ComparisonXmlSpans, DirectChildrenByQualifiedName) {
  using Texts = std::vector<std::string>;
  struct Case {
    std::string xml;
    std::string name;
    Texts spans;
  };
  // Only the child level is searched, so the row inside w:sdtContent is skipped. A name that
  // matches nothing gives an empty list, not an error.
  const Case cases[] = {
      {"<w:tbl><w:tblPr/><w:tr>1</w:tr><w:sdt><w:sdtContent><w:tr>n</w:tr></w:sdtContent></w:sdt><w:tr/></w:tbl>",
       "tr",
       {"<w:tr>1</w:tr>", "<w:tr/>"}},
      {"<w:tbl><w:tr/></w:tbl>", "tc", {}},
      // Qualified names as written: another prefix does not match.
      {"<x:tr xmlns:x=\"urn:w\"><x:tc/><w:tc>a</w:tc></x:tr>", "tc", {"<w:tc>a</w:tc>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto spans = find_child_element_spans(c.xml, c.name);
    ASSERT_TRUE(spans.ok()) << error_text(spans.error());
    EXPECT_EQ(xml_spans_texts(c.xml, *spans), c.spans);
  }
  // The unclosed w:tc must fail the scan instead of giving a partial list.
  auto bad = find_child_element_spans("<w:tr><w:tc></w:tr>", "tc");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().other_message().rfind("comparison XML scan failed: ", 0), 0u);
}

TEST(ComparisonXmlSpans, ReplaceContentControlContent) {
  struct Case {
    std::string xml;
    bool ok;
    std::string value;
  };
  // The end tag has to be the one that pairs with the first w:sdtContent start. Stopping at the
  // first end tag would leave the tail of the outer control behind NEW. A self-closing
  // w:sdtContent has a start but no end, hence the separate message.
  const Case cases[] = {
      {"<w:sdt><w:sdtPr/><w:sdtContent a=\"1\"><w:p/></w:sdtContent></w:sdt>", true,
       "<w:sdt><w:sdtPr/><w:sdtContent a=\"1\">NEW</w:sdtContent></w:sdt>"},
      // A nested control's content stays inside the outer one's.
      {"<w:sdt><w:sdtContent><w:sdt><w:sdtContent>in</w:sdtContent></w:sdt></w:sdtContent></w:sdt>", true,
       "<w:sdt><w:sdtContent>NEW</w:sdtContent></w:sdt>"},
      {"<w:sdt><w:sdtPr/></w:sdt>", false, "serialized XML has no w:sdtContent start"},
      {"<w:sdt><w:sdtContent/></w:sdt>", false, "serialized XML has no w:sdtContent end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto replaced = replace_content_control_content(c.xml, "NEW");
    ASSERT_EQ(replaced.ok(), c.ok);
    EXPECT_EQ(c.ok ? *replaced : replaced.error().other_message(), c.value);
  }
}

}  // namespace
}  // namespace tavro::document

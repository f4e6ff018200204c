// Tests of src/document/compare/text_box_hosts.cpp.
#include "document/compare/text_box_hosts.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::document {
namespace {

std::string text_box_test_slice(const std::string& s, const XmlSpan& span) { return s.substr(span.begin, span.end - span.begin); }

TEST(TextBoxHosts, FindsContentsAndHosts) {
  const std::string box = "<w:txbxContent><w:p/></w:txbxContent>";
  const std::string choice = "<mc:AlternateContent><mc:Choice><w:drawing>" + box + "</w:drawing></mc:Choice><mc:Fallback><w:pict>" +
                             box + "</w:pict></mc:Fallback></mc:AlternateContent>";
  const std::string fragment = "<w:p><w:r><w:rPr/>" + choice + "</w:r><w:r><w:pict><v:shape>" + box +
                               "</v:shape></w:pict></w:r></w:p>";
  auto contents = text_box_content_spans(fragment, "w");
  ASSERT_TRUE(contents) << error_text(contents.error());
  ASSERT_EQ(contents->size(), 3u);
  for (const XmlSpan& s : *contents) EXPECT_EQ(text_box_test_slice(fragment, s), box);
  auto hosts = text_box_host_spans(fragment, *contents);
  ASSERT_TRUE(hosts) << error_text(hosts.error());
  ASSERT_EQ(hosts->size(), 2u);
  EXPECT_EQ(text_box_test_slice(fragment, (*hosts)[0]), choice);
  EXPECT_EQ(text_box_test_slice(fragment, (*hosts)[1]), "<w:pict><v:shape>" + box + "</v:shape></w:pict>");

  auto none = text_box_content_spans("<w:p><w:r><w:t>x</w:t></w:r></w:p>", "w");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  // Another prefix is bound to the Word namespace by the scan's wrapper.
  auto other = text_box_content_spans("<v:p><v:txbxContent/></v:p><w:txbxContent/>", "v");
  ASSERT_TRUE(other);
  ASSERT_EQ(other->size(), 1u);
  EXPECT_EQ(other->front(), (XmlSpan{5, 21}));
}

TEST(TextBoxHosts, Failures) {
  const std::string loose = "<w:p><w:txbxContent/></w:p>";
  auto spans = text_box_content_spans(loose, "w");
  ASSERT_TRUE(spans);
  EXPECT_EQ(error_text(text_box_host_spans(loose, *spans).error()), "complex field boundary has no owning run");
  EXPECT_EQ(error_text(enclosing_run_span("</w:r>", 0).error()), "complex field XML is unbalanced");
  EXPECT_TRUE(error_text(text_box_content_spans("<w:p>", "w").error()).starts_with("comparison XML scan failed: "));
  auto run = enclosing_run_span("<w:r><x:r><w:t/></x:r></w:r>", 10);
  ASSERT_TRUE(run);
  EXPECT_EQ(*run, (XmlSpan{5, 22}));
}

}  // namespace
}  // namespace tavro::document

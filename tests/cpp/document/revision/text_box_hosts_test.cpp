// Tests of src/document/compare/text_box_hosts.cpp.
#include "document/compare/text_box_hosts.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::document {
namespace {

// Checks the handling of text boxes inside a story fragment. text_box_content_spans finds the
// txbxContent elements, text_box_host_spans the child of a run that holds them, and
// comparison_index_marker swaps those hosts for numbered markers that restore_text_box_hosts later
// swaps back. The shells, labels and rebuilding work on the same list of contents, so a fragment
// and the spans taken from it must be passed together. Spans are half-open offsets, which this
// helper cuts out.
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
  // Three contents give two hosts, because both branches of mc:AlternateContent lie in one. The
  // host is the whole direct child of the run, not the nearest w:drawing or v:shape around the
  // content.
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
  // The v:p start tag takes 5 characters and the element 16, hence 5 to 21. The w element is not
  // found, as the prefix asked for is v.
  EXPECT_EQ(other->front(), (XmlSpan{5, 21}));
}

TEST(TextBoxHosts, Failures) {
  const std::string loose = "<w:p><w:txbxContent/></w:p>";
  auto spans = text_box_content_spans(loose, "w");
  ASSERT_TRUE(spans);
  EXPECT_EQ(error_text(text_box_host_spans(loose, *spans).error()), "complex field boundary has no owning run");
  EXPECT_EQ(error_text(enclosing_run_span("</w:r>", 0).error()), "complex field XML is unbalanced");
  EXPECT_TRUE(error_text(text_box_content_spans("<w:p>", "w").error()).starts_with("comparison XML scan failed: "));
  // The tags x:r and w:r differ only in prefix, and the inner one at 5 to 22 is returned for
  // position 10: the nearest element with local name r counts as the run.
  auto run = enclosing_run_span("<w:r><x:r><w:t/></x:r></w:r>", 10);
  ASSERT_TRUE(run);
  EXPECT_EQ(*run, (XmlSpan{5, 22}));
}

TEST(TextBoxHosts, MarkersShellsLabelsAndRebuilding) {
  const std::string box = "<w:txbxContent><w:p/></w:txbxContent>";
  const std::string twice = "<mc:AlternateContent><mc:Choice>" + box + "</mc:Choice><mc:Fallback>" + box +
                            "</mc:Fallback></mc:AlternateContent>";
  const std::string pict = "<w:pict>" + box + box + "</w:pict>";
  const std::string fragment = "<w:p><w:r>" + twice + "</w:r><w:r>" + pict + "</w:r></w:p>";
  auto contents = text_box_content_spans(fragment, "w");
  ASSERT_TRUE(contents);
  ASSERT_EQ(contents->size(), 4u);

  auto marked = comparison_index_marker(fragment, "w", "textBoxHost0");
  ASSERT_TRUE(marked) << error_text(marked.error());
  EXPECT_EQ(marked->hosts, (std::vector<std::string>{twice, pict}));
  EXPECT_EQ(marked->marked, "<w:p><w:r>" + text_box_index_marker("textBoxHost0", 0) + "</w:r><w:r>" +
                                text_box_index_marker("textBoxHost0", 1) + "</w:r></w:p>");
  auto shells = text_box_host_shells(fragment, *contents);
  ASSERT_TRUE(shells);
  EXPECT_EQ((*shells)[0], "<mc:AlternateContent><mc:Choice><owner/></mc:Choice><mc:Fallback><owner/></mc:Fallback></mc:AlternateContent>");
  auto labels = text_box_labels(fragment, *contents);
  ASSERT_TRUE(labels);
  // Each pair is the host's index and the content's place within that host, so the third content,
  // first in the second host, gets 1 and 0.
  EXPECT_EQ(*labels, (std::vector<std::pair<size_t, size_t>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  // Takes one replacement per content, in document order: the first two go to the first host, C
  // and D to the second.
  auto rebuilt = rebuild_text_box_hosts(fragment, *contents, {"<A/>", "<B/>", "<C/>", "<D/>"}, "w");
  ASSERT_TRUE(rebuilt) << error_text(rebuilt.error());
  EXPECT_EQ((*rebuilt)[1], "<w:pict><C/><D/></w:pict>");
  EXPECT_EQ(error_text(rebuild_text_box_hosts(fragment, *contents, {"<A/>"}, "w").error()),
            "comparison could not correlate nested text-box owners");

  // The text is restored in place, so a copy is changed and marked stays usable for the next
  // check.
  std::string compared = marked->marked;
  ASSERT_TRUE(restore_text_box_hosts(compared, marked->hosts, "w", "textBoxHost0", "body"));
  EXPECT_EQ(compared, fragment);
  // A second copy of marker 0 makes the restore fail rather than put the first host in twice.
  std::string one_more = marked->marked + text_box_index_marker("textBoxHost0", 0);
  EXPECT_EQ(error_text(restore_text_box_hosts(one_more, marked->hosts, "w", "textBoxHost0", "body").error()),
            "comparison lost an ignored text-box subtree at body");

  // A fragment that already holds the first name gets the next.
  EXPECT_EQ(*fresh_text_box_marker_name(fragment, marked->marked, "w"), "textBoxHost1");
  EXPECT_EQ(*fresh_text_box_marker_name(fragment, fragment, "w"), "textBoxHost0");
  // Shells are scanned with the prefix w whatever the story's: other prefixes are not blanked.
  const std::string other = "<v:p><v:r><v:pict><v:txbxContent/></v:pict></v:r></v:p>";
  auto other_contents = text_box_content_spans(other, "v");
  ASSERT_TRUE(other_contents);
  EXPECT_EQ(*text_box_host_shells(other, *other_contents), (std::vector<std::string>{"<v:pict><v:txbxContent/></v:pict>"}));
  // Nothing to mark: the fragment comes back as it is.
  auto plain = comparison_index_marker("<w:p/>", "w", "textBoxHost0");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->marked, "<w:p/>");
  EXPECT_TRUE(plain->hosts.empty());
}

}  // namespace
}  // namespace tavro::document

// Tests of src/oxml/revision.cpp.
#include "oxml/revision.h"

#include <gtest/gtest.h>

namespace tavro::oxml {
namespace {

TEST(Revision, ReadsIdentity) {
  auto r = read_revision_element("<w:rPrChange w:id=\"-3\" w:author=\"A&amp;B\" w:date=\"2020-01-01\"/>", {"w"}, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, RevisionKind::RunPropertyChange);
  EXPECT_EQ(r->id, -3);
  EXPECT_EQ(r->author, "A&B");
  EXPECT_EQ(r->timestamp, "2020-01-01");
  // The raw bytes keep the entity as written while the author field holds the decoded text, so
  // writing the raw form back changes nothing.
  EXPECT_EQ(r->raw_xml, "<w:rPrChange w:id=\"-3\" w:author=\"A&amp;B\" w:date=\"2020-01-01\"/>");
}

TEST(Revision, Failures) {
  struct Case {
    std::string_view xml;
    bool require_author;
    std::string_view text;
  };
  // The rows also pin the order of checks. w:foo has no author either, yet it is reported as
  // unsupported, so the element name is judged before the author is missed.
  const Case cases[] = {
      {"", true, "missing required element: revision element"},
      {"<w:foo w:id=\"1\"/>", true, "invalid value: unsupported revision element"},
      {"<w:ins w:author=\"a\"/>", true, "missing required element: w:id attribute"},
      {"<w:ins w:id=\"x\" w:author=\"a\"/>", true, "parse int error: invalid digit found in string"},
      {"<w:ins w:id=\"1\"/>", true, "missing required element: w:author attribute"},
  };
  for (const Case& c : cases) {
    auto r = read_revision_element(std::string(c.xml), {"w"}, c.require_author);
    ASSERT_FALSE(r) << c.xml;
    EXPECT_EQ(r.error().to_string(), c.text) << c.xml;
  }
  // When the author is optional, its absence gives an empty string, while w:id is still present
  // and read.
  auto no_author = read_revision_element("<w:ins w:id=\"1\"/>", {"w"}, false);
  ASSERT_TRUE(no_author);
  EXPECT_EQ(no_author->author, "");
}

TEST(Revision, NestingLimit) {
  // Wraps n w:ins elements around each other, each with valid attributes, so that depth is the
  // only thing that can fail.
  const auto nested = [](int n) {
    std::string xml;
    for (int i = 0; i < n; ++i) xml += "<w:ins w:id=\"1\" w:author=\"a\">";
    for (int i = 0; i < n; ++i) xml += "</w:ins>";
    return xml;
  };
  // The limit is inclusive: 32 revisions inside one another are read and the 33rd level is
  // refused.
  EXPECT_TRUE(read_revision_element(nested(32), {"w"}, true));
  auto deep = read_revision_element(nested(33), {"w"}, true);
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().to_string(), "invalid value: revision nesting depth exceeds reader limit");
  // Other elements between them do not count.
  std::string mixed;
  // Forty plain levels would break the limit of 32 if each element counted, but the one w:del is
  // the only revision here.
  for (int i = 0; i < 40; ++i) mixed += "<w:x>";
  for (int i = 0; i < 40; ++i) mixed += "</w:x>";
  EXPECT_TRUE(read_revision_element("<w:del w:id=\"1\" w:author=\"a\">" + mixed + "</w:del>", {"w"}, true));
}

TEST(Revision, Classification) {
  // The prefix must be in the given list, so x:ins is no revision despite its local name. An empty
  // string in the list stands for unprefixed names, which lets a bare moveTo match.
  EXPECT_EQ(classify_revision_element("w:sectPrChange", {"w"}), RevisionKind::SectionPropertyChange);
  EXPECT_EQ(classify_revision_element("x:ins", {"w"}), std::nullopt);
  EXPECT_EQ(classify_revision_element("moveTo", {""}), RevisionKind::MoveTo);
}

}  // namespace
}  // namespace tavro::oxml

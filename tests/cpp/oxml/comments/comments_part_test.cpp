// Tests of src/oxml/comments/comments_part.cpp.
#include "oxml/comments/comments_part.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "support/model_dump.h"

namespace tavro::oxml {
namespace comments_part_test {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kW14 = "http://schemas.microsoft.com/office/word/2010/wordml";

// Both prefixes are bound on the root, so a w14:paraId in a case counts as a paragraph id unless
// the paragraph binds w14 to something else.
std::string comments(std::string_view content) {
  return str_cat({"<w:comments xmlns:w=\"", kW, "\" xmlns:w14=\"", kW14, "\">", content, "</w:comments>"});
}

// Each attribute brings its own leading space, so an empty list adds nothing to the dump.
std::string dump_attributes(const CommentAttributeList& list) {
  std::string out;
  for (const auto& [name, value] : list) out += str_cat({" ", name, "=", value});
  return out;
}

// "#id author/date/initials extras {paraId:paragraph} [position:fragment]"
std::string dump_comment(const CommentEntry& c) {
  std::string out = str_cat({"#", std::to_string(c.id), " ", c.author.value_or("-"), "/", c.date.value_or("-"), "/",
                             c.initials.value_or("-"), dump_attributes(c.extra_attributes)});
  for (size_t i = 0; i < c.paragraphs.size(); ++i) {
    // "-" stands for a paragraph whose slot holds no id, "?" for one that has no slot because the
    // id list is shorter than the paragraphs. No expected dump holds "?", so a reader that left
    // out trailing empty slots would fail.
    const std::string id = i < c.paragraph_ids.size() ? c.paragraph_ids[i].value_or("-") : "?";
    out += str_cat({" {", id, ":", testing::dump_paragraph(c.paragraphs[i]), "}"});
  }
  // Both lists are indexed together, so each fragment needs its own position.
  for (size_t i = 0; i < c.extra_xml.size(); ++i)
    out += str_cat({" [", std::to_string(c.extra_xml_positions[i]), ":", c.extra_xml[i], "]"});
  return out;
}

TEST(ReadCommentsPart, Comments) {
  struct Case {
    const char* what;
    std::string xml;
    std::string dump;  // the comments, one a line
  };
  // The number before a fragment counts the paragraphs read before it. In the last case the table
  // comes before any paragraph and gets 0, and x:y follows one paragraph and gets 1. The third
  // paragraph of the w14 case shows that a declaration on a paragraph already holds for that
  // paragraph's own attributes, and that the declaration stays among its attributes while the id
  // moves out of them.
  const std::vector<Case> cases = {
      {"attributes in any order, extras kept in order",
       comments(R"(<w:comment w:initials="AB" x="1" w:id="3" w:date="2024-01-02T03:04:05Z" w:author="A &amp; B" w:other="o"/>)"),
       "#3 A & B/2024-01-02T03:04:05Z/AB x=1 w:other=o"},
      {"negative id and a plus sign", comments(R"(<w:comment w:id="-4"/><w:comment w:id="+5"/>)"), "#-4 -/-/-\n#5 -/-/-"},
      {"an unprefixed id is an extra when w:id is there", comments(R"(<w:comment id="9" w:id="1"/>)"), "#1 -/-/- id=9"},
      {"paragraph ids under any w14 prefix, also one declared on the paragraph",
       comments(str_cat({R"(<w:comment w:id="1"><w:p w14:paraId="0A"/><w:p/>)", "<w:p xmlns:q=\"", kW14,
                         R"(" q:paraId="0C"><w:r><w:t>x</w:t></w:r></w:p></w:comment>)"})),
       "#1 -/-/- {0A:} {-:} {0C:R(T(x);) attributes[xmlns:q=" + std::string(kW14) + "]}"},
      {"a w14 prefix redeclared on the paragraph no longer counts",
       comments(R"(<w:comment w:id="1"><w:p xmlns:w14="urn:other" w14:paraId="0A"/></w:comment>)"),
       "#1 -/-/- {-:attributes[xmlns:w14=urn:other w14:paraId=0A]}"},
      {"other children keep their place among the paragraphs; text is dropped",
       comments(R"(<w:comment w:id="2">loose<w:tbl><w:tr/></w:tbl><w:p/><x:y xmlns:x="urn:x"/></w:comment>)"),
       "#2 -/-/- {-:} [0:<w:tbl><w:tr/></w:tbl>] [1:<x:y xmlns:x=\"urn:x\"/>]"},
  };
  for (const Case& c : cases) {
    auto part = read_comments_part(c.xml);
    ASSERT_TRUE(part) << c.what << ": " << part.error().to_string();
    std::string dump;
    // The line break goes in only once something is in the dump, so a single comment gives one
    // line with nothing trailing.
    for (const CommentEntry& e : part->comments) dump += (dump.empty() ? "" : "\n") + dump_comment(e);
    EXPECT_EQ(dump, c.dump) << c.what;
  }
}

TEST(ReadCommentsPart, Root) {
  // An empty root, under another prefix bound to the main namespace.
  auto empty = read_comments_part(str_cat({"<?xml version=\"1.0\"?><q:comments xmlns:q=\"", kW, "\" mc:x=\"1\"/>"}));
  ASSERT_TRUE(empty) << empty.error().to_string();
  EXPECT_TRUE(empty->comments.empty());
  // The declaration of the main namespace is kept among the extras like any other attribute. The
  // prefix mc is declared nowhere and is still accepted, its name being kept as it was spelled.
  EXPECT_EQ(dump_attributes(empty->extra_attributes), str_cat({" xmlns:q=", kW, " mc:x=1"}));

  // Elements before the root are skipped; other children of the root are kept with
  // the number of comments before them.
  auto part = read_comments_part(str_cat({"<pre><w:comment w:id=\"7\"/></pre><w:comments xmlns:w=\"", kW,
                                          "\"><a/><w:comment w:id=\"1\"/><b>t</b><w:comment w:id=\"2\"/></w:comments>"}));
  ASSERT_TRUE(part) << part.error().to_string();
  // A count of two shows that the comment with id 7 inside the skipped "pre" element was not
  // taken.
  ASSERT_EQ(part->comments.size(), 2u);
  EXPECT_EQ(part->extra_xml, (std::vector<std::string>{"<a/>", "<b>t</b>"}));
  // The fragment "a" comes before any comment and gets 0; "b" follows the first comment and gets
  // 1. A fragment does not count towards the position of the next one.
  EXPECT_EQ(part->extra_xml_positions, (std::vector<size_t>{0, 1}));
}

TEST(ReadCommentsPart, Errors) {
  struct Case {
    const char* what;
    std::string xml;
    std::string error;
  };
  // 2147483648 is 2^31, one more than a signed 32-bit integer can hold. Digits are read strictly:
  // a leading blank is an error and not trimmed, though a plus sign is accepted. An unprefixed id
  // is harmless beside w:id but does not replace it.
  const std::vector<Case> cases = {
      {"empty input", "", "missing required element: comments root"},
      {"a root of another namespace", "<w:comments xmlns:w=\"urn:x\"/>", "missing required element: comments root"},
      {"no id", comments("<w:comment w:author=\"a\"/>"), "missing required element: comment id attribute"},
      {"only an unprefixed id", comments("<w:comment id=\"1\"/>"), "missing required element: comment id attribute"},
      {"id too large", comments("<w:comment w:id=\"2147483648\"/>"),
       "parse int error: number too large to fit in target type"},
      {"id with a blank", comments("<w:comment w:id=\" 1\"/>"), "parse int error: invalid digit found in string"},
      {"empty id", comments("<w:comment w:id=\"\"/>"), "parse int error: cannot parse integer from empty string"},
  };
  for (const Case& c : cases) {
    auto part = read_comments_part(c.xml);
    ASSERT_FALSE(part) << c.what;
    EXPECT_EQ(part.error().to_string(), c.error) << c.what;
  }
  // Kinds only, where the text is the reader's own.
  auto duplicate = read_comments_part(comments("<w:comment w:id=\"1\" w:id=\"2\"/>"));
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().kind(), xml::OxmlError::Kind::XmlAttr);
  // The entity is not one of the five that XML predefines, so the value cannot be resolved and the
  // whole read fails.
  auto reference = read_comments_part(comments("<w:comment w:id=\"1\" w:author=\"&nope;\"/>"));
  ASSERT_FALSE(reference);
  EXPECT_EQ(reference.error().kind(), xml::OxmlError::Kind::Xml);
  // The byte FF cannot occur in UTF-8, and it is reported under a kind of its own, apart from XML
  // errors.
  auto utf8 = read_comments_part(comments("<w:comment w:id=\"1\" w:author=\"\xff\"/>"));
  ASSERT_FALSE(utf8);
  EXPECT_EQ(utf8.error().kind(), xml::OxmlError::Kind::Utf8);
}

TEST(CommentPrefixLists, DeclarationsReplaceAndAppend) {
  // The first form takes the raw text of a start tag. Starting from w14 and b, the prefix a is
  // appended, w14 drops out because it now means urn:x, and the default declaration adds the empty
  // prefix, which leaves b, a and "".
  auto list = extend_w14_prefix_list(str_cat({"p xmlns:a=\"", kW14, "\" xmlns:w14=\"urn:x\" xmlns=\"", kW14, "\""}),
                                     {"w14", "b"});
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (CommentPrefixList{"b", "a", ""}));
  // The second form takes attributes already read and the namespace to look for. Here b is bound
  // to another namespace and drops out, and c is appended.
  EXPECT_EQ(extend_prefix_list(CommentAttributeList{{"xmlns:b", "urn:y"}, {"xmlns:c", std::string(kW14)}}, {"b"}, kW14),
            (CommentPrefixList{"c"}));
}

}  // namespace comments_part_test
}  // namespace tavro::oxml

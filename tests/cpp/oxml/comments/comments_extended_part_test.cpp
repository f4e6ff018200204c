// Tests of src/oxml/comments/comments_extended_part.cpp and
// src/oxml/comments/comments_extended_part_writer.cpp.
#include "oxml/comments/comments_extended_part.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "oxml/comments/comments_extended_part_writer.h"

namespace tavro::oxml {
namespace comments_extended_part_test {

constexpr std::string_view kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr std::string_view kW15 = "http://schemas.microsoft.com/office/word/2012/wordml";
// Left without its closing ">" so that a case can end it with "/>", add further declarations, or
// open it for content as ex() does.
const std::string kRoot = str_cat({"<w15:commentsEx xmlns:w15=\"", kW15, "\""});

std::string ex(std::string_view content) { return str_cat({kRoot, ">", content, "</w15:commentsEx>"}); }

// Each case is read and written once, and the whole output is compared, so attribute order,
// quoting and the form of empty tags are all pinned.
TEST(CommentsExtendedPart, ReadAndWriteBack) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;  // after the declaration
  };
  // A done of "true" or "off" becomes a boolean and is written as 1 or 0, while "yes" is no
  // boolean and goes back as the text that was read. In the q case the writer puts its own w15
  // declaration first and keeps xmlns:q after it as a root attribute, although no written element
  // uses q any more.
  const std::vector<Case> cases = {
      {"an empty root", kRoot + "/>", kRoot + "></w15:commentsEx>"},
      {"true is written as 1; attributes in their fixed order",
       ex(R"(<w15:commentEx x="1" w15:done="true" w15:paraIdParent="0B" w15:paraId="0A"/>)"),
       ex(R"(<w15:commentEx w15:paraId="0A" w15:paraIdParent="0B" w15:done="1" x="1"/>)")},
      {"an unrecognised done stays as read",
       ex(R"(<w15:commentEx w15:paraId="0A" w15:done="yes"/>)"),
       ex(R"(<w15:commentEx w15:paraId="0A" w15:done="yes"/>)")},
      {"another prefix for the namespace; content of an entry is not kept",
       str_cat({"<q:commentsEx xmlns:q=\"", kW15, R"("><q:commentEx q:paraId="01" q:done="off"><q:x/></q:commentEx></q:commentsEx>)"}),
       str_cat({kRoot, " xmlns:q=\"", kW15, R"("><w15:commentEx w15:paraId="01" w15:done="0"/></w15:commentsEx>)"})},
      {"root children keep their places; elements before the root are skipped",
       "<pre><w15:commentEx/></pre>" + ex(R"(<a/><w15:commentEx w15:paraId="1"/><b>t</b>)"),
       ex(R"(<a/><w15:commentEx w15:paraId="1"/><b>t</b>)")},
  };
  for (const Case& c : cases) {
    auto model = read_comments_extended_part(c.in);
    ASSERT_TRUE(model) << c.what << ": " << model.error().to_string();
    EXPECT_EQ(write_comments_extended_part(*model), str_cat({kDecl, c.out})) << c.what;
  }
}

// Checks the fields themselves, which a round trip alone would not show.
TEST(CommentsExtendedPart, ModelledValues) {
  auto model = read_comments_extended_part(
      ex(R"(<w15:commentEx w15:paraId="0A" w15:paraIdParent="0B" w15:done="1"/><w15:commentEx w15:paraId="0C" w15:done="yes"/>)"));
  ASSERT_TRUE(model) << model.error().to_string();
  ASSERT_EQ(model->entries.size(), 2u);
  EXPECT_EQ(model->entries[0].para_id, "0A");
  EXPECT_EQ(model->entries[0].para_id_parent, "0B");
  EXPECT_EQ(model->entries[0].done, true);
  // The three attributes with fields of their own must not also land in the extras, or they would
  // be written twice.
  EXPECT_TRUE(model->entries[0].extra_attributes.empty());
  // A missing value here does not mean that the attribute was absent: the text "yes" is still held
  // in the model and would be written back.
  EXPECT_EQ(model->entries[1].done, std::nullopt);

  // Resolving the entry whose done was unrecognised writes a single done.
  model->entries[1].done = true;
  // The new value has to displace the kept "yes". Writing both would put w15:done twice on one
  // element, which is not well-formed XML.
  EXPECT_EQ(write_comments_extended_part(*model),
            str_cat({kDecl, ex(R"(<w15:commentEx w15:paraId="0A" w15:paraIdParent="0B" w15:done="1"/>)"
                               R"(<w15:commentEx w15:paraId="0C" w15:done="1"/>)")}));
}

TEST(CommentsExtendedPart, Errors) {
  struct Case {
    const char* what;
    std::string xml;
    std::string error;
  };
  // The namespace decides, not the prefix: a root spelled w15:commentsEx but bound to urn:x counts
  // as no root at all. An attribute without a prefix is in no namespace, so a plain paraId cannot
  // stand in for w15:paraId.
  const std::vector<Case> cases = {
      {"empty file", "", "missing required element: commentsEx root"},
      {"a root of another namespace", "<w15:commentsEx xmlns:w15=\"urn:x\"/>", "missing required element: commentsEx root"},
      {"no paraId", ex("<w15:commentEx w15:done=\"1\"/>"), "missing required element: commentEx paraId attribute"},
      {"an unprefixed paraId does not count", ex("<w15:commentEx paraId=\"1\"/>"),
       "missing required element: commentEx paraId attribute"},
  };
  for (const Case& c : cases) {
    auto model = read_comments_extended_part(c.xml);
    ASSERT_FALSE(model) << c.what;
    EXPECT_EQ(model.error().to_string(), c.error) << c.what;
  }
  // Two paraId values are refused rather than one being picked. Only the kind of error is compared
  // here, so its wording may change freely.
  auto duplicate = read_comments_extended_part(ex("<w15:commentEx w15:paraId=\"1\" w15:paraId=\"2\"/>"));
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().kind(), xml::OxmlError::Kind::XmlAttr);
}

}  // namespace comments_extended_part_test
}  // namespace tavro::oxml

// Tests of src/oxml/comments/comments_part_writer.cpp.
#include "oxml/comments/comments_part_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"

namespace tavro::oxml {
namespace comments_part_writer_test {

constexpr std::string_view kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kW14 = "http://schemas.microsoft.com/office/word/2010/wordml";
// Left open before ">" so that cases can add declarations after w, which the writer puts first on
// the root.
const std::string kRootW = str_cat({"<w:comments xmlns:w=\"", kW, "\""});

// Reads and writes once. gtest's ASSERT macros return without a value and cannot be used in a
// function that returns a string, so a failure is recorded with EXPECT and an empty string is
// returned, which also fails the caller's comparison.
std::string rewrite(std::string_view xml) {
  auto model = read_comments_part(xml);
  EXPECT_TRUE(model) << model.error().to_string();
  // The model must not be dereferenced after a failed read.
  if (!model) return {};
  auto out = write_comments_part(*model);
  EXPECT_TRUE(out) << out.error().to_string();
  return out ? *out : std::string();
}

TEST(WriteCommentsPart, ExactOutput) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;  // after the declaration
  };
  // A paragraph that carries an id is written with a start and an end tag, while one without stays
  // "<w:p/>". Writing any id makes the writer declare w14 on the root right after w, and a w14
  // declaration that was read there is then left out, since two would be a duplicate attribute.
  // Declarations on the paragraph itself stay, even when nothing uses them any longer, as with q
  // in the sixth case.
  const std::vector<Case> cases = {
      {"an empty root comes back as start and end tag", kRootW + "/>", kRootW + "></w:comments>"},
      {"another main prefix is written as w",
       str_cat({"<q:comments xmlns:q=\"", kW, "\"><q:comment q:id=\"1\"/></q:comments>"}),
       kRootW + str_cat({" xmlns:q=\"", kW, "\"><w:comment w:id=\"1\"></w:comment></w:comments>"})},
      {"attributes in the order author, date, initials, id, extras; a plus sign dropped",
       kRootW + R"(><w:comment x="1" w:id="+3" w:initials="I" w:date="D" w:author="A"/><w:comment w:id="-2"/></w:comments>)",
       kRootW + R"(><w:comment w:author="A" w:date="D" w:initials="I" w:id="3" x="1"></w:comment>)"
                R"(<w:comment w:id="-2"></w:comment></w:comments>)"},
      {"fragments keep their places between comments and between paragraphs",
       kRootW + R"(><a/><w:comment w:id="1"><b/><w:p/><c/><w:p/></w:comment><d/><w:comment w:id="2"/><e/></w:comments>)",
       kRootW + R"(><a/><w:comment w:id="1"><b/><w:p/><c/><w:p/></w:comment><d/><w:comment w:id="2"></w:comment><e/></w:comments>)"},
      {"paragraph ids declare w14 on the root, the read declaration giving way",
       kRootW + str_cat({" xmlns:w14=\"", kW14, R"("><w:comment w:id="1"><w:p w14:paraId="0A"/><w:p/></w:comment></w:comments>)"}),
       kRootW + str_cat({" xmlns:w14=\"", kW14,
                         R"("><w:comment w:id="1"><w:p w14:paraId="0A"></w:p><w:p/></w:comment></w:comments>)"})},
      {"a paragraph id read under another prefix is written once, as w14:paraId",
       kRootW + str_cat({R"(><w:comment w:id="1"><w:p xmlns:q=")", kW14, R"(" q:paraId="0C"/></w:comment></w:comments>)"}),
       kRootW + str_cat({" xmlns:w14=\"", kW14, R"("><w:comment w:id="1"><w:p w14:paraId="0C" xmlns:q=")", kW14,
                         R"("></w:p></w:comment></w:comments>)"})},
      {"a read w15 declaration follows the writer's own; w is declared once",
       kRootW + str_cat({R"( xmlns:w15="urn:w15"><w:comment w:id="1"><w:p w14:paraId="01" xmlns:w14=")", kW14,
                         R"("/></w:comment></w:comments>)"}),
       kRootW + str_cat({" xmlns:w14=\"", kW14, R"(" xmlns:w15="urn:w15"><w:comment w:id="1"><w:p w14:paraId="01" xmlns:w14=")",
                         kW14, R"("></w:p></w:comment></w:comments>)"})},
      {"without paragraph ids the w14 declaration read stays, for mc:Ignorable",
       kRootW + str_cat({" xmlns:w14=\"", kW14, R"(" xmlns:mc="urn:mc" mc:Ignorable="w14"><w:comment w:id="1"><w:p/></w:comment></w:comments>)"}),
       kRootW + str_cat({" xmlns:w14=\"", kW14, R"(" xmlns:mc="urn:mc" mc:Ignorable="w14"><w:comment w:id="1"><w:p/></w:comment></w:comments>)"})},
  };
  // The label is attached to the comparison only; a failure inside rewrite() is reported with the
  // error text alone.
  for (const Case& c : cases) EXPECT_EQ(rewrite(c.in), str_cat({kDecl, c.out})) << c.what;
}

// A model built in code can hold list lengths and positions that the reader would not produce, and
// the writer has to cope with them.
TEST(WriteCommentsPart, BuiltModels) {
  CommentsPartModel model;
  CommentEntry comment;
  comment.id = 0;
  comment.author = "<A>";
  comment.paragraphs.resize(2);
  // One id for two paragraphs: the second has no slot and is written without an id, just as if its
  // slot were empty.
  comment.paragraph_ids = {std::string("1F")};  // shorter than the paragraphs
  comment.extra_xml = {"<late/>"};
  // Only two paragraphs exist, so position 5 is never reached while they are being written. The
  // fragment must still come out after them and not be lost.
  comment.extra_xml_positions = {5};  // past the last paragraph: kept at the end
  model.comments.push_back(comment);
  auto out = write_comments_part(model);
  ASSERT_TRUE(out) << out.error().to_string();
  // The single id is enough to put the w14 declaration on the root, although this model holds no
  // declaration. The author is given as plain text and is escaped on writing.
  EXPECT_EQ(*out, str_cat({kDecl, kRootW, " xmlns:w14=\"", kW14,
                           R"("><w:comment w:author="&lt;A&gt;" w:id="0"><w:p w14:paraId="1F"></w:p><w:p/><late/></w:comment></w:comments>)"}));

  auto reread = read_comments_part(*out);
  ASSERT_TRUE(reread) << reread.error().to_string();
  ASSERT_EQ(reread->comments.size(), 1u);
  // Reading back gives one slot for each paragraph, so the short list returns with an explicit
  // empty second entry. The round trip evens out the list and does not restore it exactly.
  EXPECT_EQ(reread->comments[0].paragraph_ids,
            (std::vector<std::optional<std::string>>{std::string("1F"), std::nullopt}));
}

}  // namespace comments_part_writer_test
}  // namespace tavro::oxml

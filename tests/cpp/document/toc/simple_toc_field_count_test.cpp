// Tests of src/document/toc/simple_toc_field_count.cpp.
#include "document/toc/simple_toc_field_count.h"

#include <gtest/gtest.h>

#include <string>

#include "toc_test_xml.h"

namespace tavro::document {
namespace {

using toc_test::body;

// A paragraph: `before`, then a counted w:ins holding `in_insertion` and `depth` nested
// w:del around one more, empty, w:del.
std::string deep_revisions(size_t depth, std::string_view before, std::string_view in_insertion) {
  // The insertion has both an id and an author, which makes it a counted one. Fields in `before`
  // stand outside it and fields in `in_insertion` stand inside, ahead of the nested deletions.
  std::string s = "<w:p>" + std::string(before) + "<w:ins w:id=\"1\" w:author=\"a\">" + std::string(in_insertion);
  for (size_t i = 0; i < depth; ++i) s += "<w:del w:id=\"2\" w:author=\"a\">";
  // This innermost deletion is the element that meets the limit: when its tag is read, the
  // insertion and `depth` deletions are already open.
  s += "<w:del w:id=\"3\" w:author=\"a\"/>";
  for (size_t i = 0; i < depth; ++i) s += "</w:del>";
  return s + "</w:ins></w:p>";
}

TEST(SimpleTocFieldCount, CountsOnlyTheSimpleTocFieldsTheReaderModels) {
  // The quotes of the switch argument are written as entities because the instruction is itself an
  // attribute value in double quotes.
  constexpr std::string_view kToc = "<w:fldSimple w:instr=\" TOC \\o &quot;1-3&quot; \"/>";
  const std::string toc(kToc);
  struct Case {
    std::string_view what;
    std::string content;
    uint64_t count;
  };
  // A field counts directly in a modelled paragraph, also in a table cell, or inside a counted
  // insertion. Hyperlinks, deletions and text box paragraphs hide it. An insertion needs an author
  // and an id that fits a signed 32-bit integer, so -5 passes while 12a and 2147483648, one above
  // the maximum, do not. With 30 deletions only 31 revisions are open at the innermost one, and
  // the field inside the insertion still counts.
  const Case cases[] = {
      {"no simple field", "<w:p><w:r><w:t>x</w:t></w:r></w:p>", 0},
      {"a PAGE field", "<w:p><w:fldSimple w:instr=\"PAGE\"/></w:p>", 0},
      {"empty-element TOC in a body paragraph", "<w:p>" + toc + "</w:p>", 1},
      {"TOC with result runs", "<w:p><w:fldSimple w:instr=\"TOC\"><w:r><w:t>x</w:t></w:r></w:fldSimple></w:p>", 1},
      {"lower-case name", "<w:p><w:fldSimple w:instr=\"toc \\h\"/></w:p>", 1},
      {"in a table cell", "<w:tbl><w:tr><w:tc><w:p>" + toc + "</w:p></w:tc></w:tr></w:tbl>", 1},
      {"in a hyperlink", "<w:p><w:hyperlink w:anchor=\"a\">" + toc + "</w:hyperlink></w:p>", 0},
      {"in a deletion", "<w:p><w:del w:id=\"1\" w:author=\"a\">" + toc + "</w:del></w:p>", 0},
      {"in a counted insertion", "<w:p><w:ins w:id=\"-5\" w:author=\"a\">" + toc + "</w:ins></w:p>", 1},
      {"in an insertion without author", "<w:p><w:ins w:id=\"1\">" + toc + "</w:ins></w:p>", 0},
      {"in an insertion with id 12a", "<w:p><w:ins w:id=\"12a\" w:author=\"a\">" + toc + "</w:ins></w:p>", 0},
      {"in an insertion with id 2147483648", "<w:p><w:ins w:id=\"2147483648\" w:author=\"a\">" + toc + "</w:ins></w:p>",
       0},
      {"in a text box paragraph",
       "<w:p><w:r><w:pict><w:txbxContent><w:p>" + toc + "</w:p></w:txbxContent></w:pict></w:r></w:p>", 0},
      // The insertion and 31 deletions make 32 open revision elements, so the next one
      // stops the insertion counting and what started inside it is forgotten.
      {"inside the insertion when the nesting limit strikes", deep_revisions(31, "", toc), 0},
      {"before the insertion when the nesting limit strikes", deep_revisions(31, toc, ""), 1},
      {"below the nesting limit", deep_revisions(30, "", toc), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The count is taken from the XML text alone, without building a document model first.
    const auto count = count_simple_toc_fields(body(c.content));
    ASSERT_TRUE(count) << count.error().other_message();
    EXPECT_EQ(*count, c.count);
  }
}

TEST(SimpleTocFieldCount, ReportsUnreadableXmlAndAttributes) {
  // The text stops in the middle of a tag, so the failure comes from the XML reader. Only the
  // start of the message is compared because details of the failure follow it.
  const auto broken = count_simple_toc_fields("<w:document><w:body");
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().other_message().starts_with("invalid table of contents XML: "))
      << broken.error().other_message();
  // The XML around the field is well formed, but its instruction holds an undefined entity. That
  // must be an error, since the field's kind cannot be told without the decoded value.
  const auto entity = count_simple_toc_fields(body("<w:p><w:fldSimple w:instr=\"&nope;\"/></w:p>"));
  ASSERT_FALSE(entity);
  EXPECT_TRUE(entity.error().other_message().starts_with("invalid XML attribute entity: "))
      << entity.error().other_message();
}

}  // namespace
}  // namespace tavro::document

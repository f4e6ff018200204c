/*
 * Checks that ids and bookmark names inside document XML can be exchanged while all other text
 * stays as it was. The tests wrap small fragments in a full document, run them through one shared
 * remap and compare the whole output. They cover plain attributes and field instructions, where a
 * name is found by its position among the tokens. The last test calls the token and attribute
 * helpers directly.
 */
#include "oxml/field/identity_attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/str_cat.h"

namespace tavro::oxml {
namespace identity_attributes_test {

constexpr std::string_view kRoot =
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">";

// The second argument goes between the root tag and w:body, which lets a case show that elements
// outside the body are not renamed.
std::string doc(std::string_view body, std::string_view outside = "") {
  return str_cat({kRoot, outside, "<w:body>", body, "</w:body></w:document>"});
}

// Each kind has its own key, so an id looked up in the wrong map shows up: bookmark id "1" must
// stay, because "1" is known only as a comment id. The name "b&c" needs escaping in XML, and
// "PAGE" looks like part of a field keyword.
IdentityRemap remap() {
  IdentityRemap r;
  r.bookmark_ids = {{"3", "7"}};
  r.comment_ids = {{"1", "2"}};
  r.content_control_ids = {{"9", "10"}};
  r.drawing_ids = {{"4", "40"}};
  r.drawing_object_ids = {{"5", "50"}};
  r.bookmark_names = {{"old", "new"}, {"a", "b&c"}, {"PAGE", "X"}};
  return r;
}

// Builds a field with no separate character and no result, with one run for each piece of the
// instruction.
std::string instr_runs(std::initializer_list<std::string_view> texts) {
  std::string out = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
  for (std::string_view p : texts) out += str_cat({"<w:r><w:instrText>", p, "</w:instrText></w:r>"});
  return out + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// Even the quote style and the double space between attributes must survive, so the values have to
// be replaced within the original text.
TEST(ScanStoryIdentityAttributes, RenamesOnlyTheValues) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Context decides: w:id counts as a content control id only inside w:sdtPr, and wp:docPr uses
  // its unprefixed id. When a split instruction changes, its first text takes the whole and the
  // others are emptied; when nothing changes, the split stays. In "PAGEREF PAGE" only the second
  // token is renamed. A double quote added to an instruction is written as &quot;, even in a
  // single-quoted attribute.
  const Case cases[] = {
      {doc("<w:bookmarkStart w:name='old'  w:id='3'/>"), doc("<w:bookmarkStart w:name='new'  w:id='7'/>")},
      {doc("", "<w:bookmarkEnd w:id=\"3\"/>"), doc("", "<w:bookmarkEnd w:id=\"3\"/>")},
      {doc("<w:sdt><w:sdtPr><w:id w:val=\"9\"/></w:sdtPr></w:sdt><w:id w:val=\"9\"/>"),
       doc("<w:sdt><w:sdtPr><w:id w:val=\"10\"/></w:sdtPr></w:sdt><w:id w:val=\"9\"/>")},
      {doc("<wp:docPr id=\"4\" w:id=\"4\"/><pic:cNvPr id=\"5\"/>"), doc("<wp:docPr id=\"40\" w:id=\"4\"/><pic:cNvPr id=\"50\"/>")},
      {doc("<w:commentReference w:id=\"1\"/>"), doc("<w:commentReference w:id=\"2\"/>")},
      // Field instructions, split over three instruction texts.
      {doc(instr_runs({"PAGEREF ", "old", " \\h"})), doc(instr_runs({"PAGEREF new \\h", "", ""}))},
      {doc(instr_runs({"IF ", "x"})), doc(instr_runs({"IF ", "x"}))},
      {doc(instr_runs({"HYPERLINK \\l old"}) + "<w:hyperlink w:anchor=\"old\"/>"),
       doc(instr_runs({"HYPERLINK \\l old"}) + "<w:hyperlink w:anchor=\"new\"/>")},
      {doc(instr_runs({"PAGEREF PAGE \\h"})), doc(instr_runs({"PAGEREF X \\h"}))},
      {doc(instr_runs({"REF other"})), doc(instr_runs({"REF other"}))},
      {doc("<w:fldSimple w:instr=\" REF old \\* MERGEFORMAT\"/>"),
       doc("<w:fldSimple w:instr=\" REF new \\* MERGEFORMAT\"/>")},
      // Former bugs: new values were written unescaped, and the bookmark was found by
      // searching the instruction, so "a" matched inside a switch argument "ab".
      {doc("<w:bookmarkStart w:id=\"1\" w:name=\"a\"/>"), doc("<w:bookmarkStart w:id=\"1\" w:name=\"b&amp;c\"/>")},
      {doc(instr_runs({"REF \\* ab a"})), doc(instr_runs({"REF \\* ab b&amp;c"}))},
      {doc("<w:fldSimple w:instr='REF \"a\"'/>"), doc("<w:fldSimple w:instr='REF &quot;b&amp;c&quot;'/>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    auto out = scan_story_identity_attributes(c.in, remap());
    ASSERT_TRUE(out.ok()) << out.error().to_string();
    EXPECT_EQ(*out, c.out);
  }
}

// The inner REF is renamed by itself, while " = old" belongs to the outer IF and stays. The outer
// instruction also continues after the inner field has ended, so the two texts must be kept apart.
TEST(ScanStoryIdentityAttributes, NestedFieldsAreRewrittenOnTheirOwn) {
  const std::string in = doc(
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>IF </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>REF old</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:instrText> = old</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
  auto out = scan_story_identity_attributes(in, remap());
  ASSERT_TRUE(out.ok());
  std::string expected = in;
  // "REF old" is 7 characters long and occurs once, so the later " = old" is not touched.
  expected.replace(expected.find("REF old"), 7, "REF new");
  EXPECT_EQ(*out, expected);
}

TEST(ScanStoryIdentityAttributes, Errors) {
  auto entity = scan_story_identity_attributes(doc(instr_runs({"REF &bogus;"})), remap());
  ASSERT_FALSE(entity.ok());
  // Only the fixed start of the message is compared; the detail after it is left open.
  EXPECT_TRUE(entity.error().to_string().starts_with("invalid value: invalid field instruction entity: "));
  auto broken = scan_story_identity_attributes("<w:document><w:body></w:x>", remap());
  ASSERT_FALSE(broken.ok());
  EXPECT_TRUE(broken.error().to_string().starts_with("invalid value: invalid document identity XML: "));
}

TEST(RemapFieldBookmarkReference, ByTokenPosition) {
  const std::map<std::string, std::string> names = {{"a", "z"}, {"x y", "q"}};
  struct Case {
    std::string_view in;
    std::optional<std::string> out;
  };
  // No value means that there is nothing to rename. The keyword matches in any case and keeps its
  // spelling and spacing, a quoted "x y" is one token, and "ab" after \* is the switch's argument,
  // not the bookmark. SEQ takes no bookmark, so its "a" is left alone.
  const Case cases[] = {
      {"  ref  a  \\h", "  ref  z  \\h"},
      {"REF \"a\"", "REF \"z\""},
      {"REF \"x y\" \\h", "REF \"q\" \\h"},  // quotes stay
      {"REF ab", std::nullopt},
      {"PAGEREF \\* ab a", "PAGEREF \\* ab z"},
      {"SEQ a", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(remap_field_bookmark_reference(c.in, names), c.out);
  }
  // The pair is a half-open range without the quotes: the "w" stands at offset 16 and its closing
  // quote at 17. Spaces around the equals sign of an earlier attribute do not disturb the count.
  EXPECT_EQ(locate_attribute_value("<w:x a = 'v' b=\"w\"/>", "b"), std::make_pair(size_t{16}, size_t{17}));
  EXPECT_EQ(locate_attribute_value("<w:x a='v'/>", "c"), std::nullopt);
}

}  // namespace identity_attributes_test
}  // namespace tavro::oxml

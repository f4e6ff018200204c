/*
 * Checks writing back a field whose instruction contains another field. Each test reads one shared
 * paragraph through the fixture, which yields a Field whose ParsedFieldSource keeps the raw XML
 * and its word prefixes. Edits go to the nested Field inside the owner's arguments, and the
 * paragraph writer must then carry them into the kept XML. The span locator and the writer are
 * also called directly on that source, to pin run indices and the errors for input that doesn't
 * fit.
 */
#include "oxml/field/nested_field_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/str_cat.h"
#include "oxml/field/field_writer.h"
#include "oxml/field/paragraph_fixture.h"

namespace tavro::oxml {
namespace nested_field_writer_test {

using testing::field_at;
using testing::read_paragraph_xml;
using testing::write_paragraph_xml;

// IF { PAGE } = 1 "a" "b", the PAGE field showing 4; the first run also holds text
// before the begin character, the last one text after the end character.
const std::string kOwner =
    "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
    "<w:r><w:instrText xml:space=\"preserve\"> IF </w:instrText></w:r>"
    "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
    "<w:r><w:instrText>PAGE</w:instrText></w:r>"
    "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
    "<w:r><w:rPr><w:b/></w:rPr><w:t>4</w:t></w:r>"
    "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
    "<w:r><w:instrText xml:space=\"preserve\"> = 4 \"a\" \"b\" </w:instrText></w:r>"
    "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
    "<w:r><w:t>a</w:t></w:r>"
    "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";

// Returns a reference into p, so p must outlive it. It relies on the first run holding exactly one
// field, since field_at gives null otherwise, and on the first argument being the nested field,
// since std::get throws for another alternative.
Field& nested_page(CT_P& p) { return *std::get<Box<Field>>(field_at(p, 0)->instruction.arguments[0]); }

TEST(WriteComplexFieldWithNestedFields, RewritesOnlyTheChangedNestedField) {
  auto p = read_paragraph_xml(kOwner);
  ASSERT_TRUE(p.ok());
  ASSERT_NE(field_at(*p, 0), nullptr);
  nested_page(*p).cached_result = "5";
  std::string expected = kOwner;
  // The count 12 is the length of <w:t>4</w:t>; the bold run properties beside it must survive the
  // edit.
  expected.replace(expected.find("<w:t>4</w:t>"), 12, "<w:t>5</w:t>");
  EXPECT_EQ(write_paragraph_xml(*p), expected);

  // An edit of the nested instruction that keeps its meaning writes it into the first
  // instruction text of that field.
  auto q = read_paragraph_xml(kOwner);
  ASSERT_TRUE(q.ok());
  // The lower-case text isn't copied as it stands: PAGE is expected with a space on each side,
  // hence xml:space.
  nested_page(*q).instruction.raw = "page";
  expected = kOwner;
  expected.replace(expected.find("<w:instrText>PAGE</w:instrText>"), 31,
                   "<w:instrText xml:space=\"preserve\"> PAGE </w:instrText>");
  EXPECT_EQ(write_paragraph_xml(*q), expected);
}

TEST(WriteComplexFieldWithNestedFields, FailsWhenTheModelNoLongerMatchesTheSource) {
  auto p = read_paragraph_xml(kOwner);
  ASSERT_TRUE(p.ok());
  const Field& owner = *field_at(*p, 0);
  const auto& source = std::get<ParsedFieldSource>(owner.source);
  Field fewer = owner;
  // The model now holds no nested field while the raw XML still has one, so the edit has no
  // counterpart to go to.
  fewer.instruction.arguments.erase(fewer.instruction.arguments.begin());
  fewer.nested_order.clear();
  auto r = write_complex_field_with_nested_fields(fewer, source.raw_xml, source.word_prefixes);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().to_string(), "missing required element: nested field spans in owning complex field");
  // The run is never closed, so no end offset exists for it.
  auto open = locate_nested_field_spans("<w:r><w:t>x</w:t>", {"w"});
  ASSERT_FALSE(open.ok());
  EXPECT_EQ(open.error().to_string(), "missing required element: end of field source run");
}

TEST(LocateNestedFieldSpans, FindsOnlyFieldsInTheOwnersInstruction) {
  auto p = read_paragraph_xml(kOwner);
  ASSERT_TRUE(p.ok());
  const auto& source = std::get<ParsedFieldSource>(field_at(*p, 0)->source);
  auto map = locate_nested_field_spans(source.raw_xml, source.word_prefixes);
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map->runs.size(), 11u);
  ASSERT_EQ(map->nested_spans.size(), 1u);
  // Run indices count from 0 and last_run is inclusive: runs 2 to 6 reach from the nested begin
  // character to its end character.
  EXPECT_EQ(map->nested_spans[0].first_run, 2u);
  EXPECT_EQ(map->nested_spans[0].last_run, 6u);
  EXPECT_TRUE(nested_field_sources_correspond(field_at(*p, 0)->instruction,
                                              std::get<ParsedFieldSource>(field_at(*p, 0)->source).original_instruction));
}

}  // namespace nested_field_writer_test
}  // namespace tavro::oxml

// Tests of src/document/compare/revision_marks.cpp.
#include "document/compare/revision_marks.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "oxml/body/document_part.h"

namespace tavro::document {
namespace {

// The largest id that fits in int32_t. Rows that start at or just below it reach the end of the
// range in one or two requests.
constexpr int32_t kLastRevisionId = std::numeric_limits<int32_t>::max();

TEST(RevisionMarks, AllocatesFreeIdsInOrder) {
  struct Case {
    std::set<int32_t> used;
    int32_t next;
    std::vector<int32_t> expected;  // the ids handed out by successive requests
    bool exhausted_after;           // whether one more request then fails
  };
  // Each request takes the lowest free id from next upward. With 0, 1, 2 and 4 used and next 0,
  // the first request skips to 3 and the second passes 4 and gives 5. With 5 used and next 3, the
  // results are 3, 4 and 6.
  const Case cases[] = {
      {{}, 0, {0, 1, 2}, false},
      {{0, 1, 2}, 0, {3, 4}, false},
      {{0, 1, 2, 4}, 0, {3, 5}, false},
      {{5}, 3, {3, 4, 6}, false},
      {{}, kLastRevisionId, {kLastRevisionId}, true},
      {{kLastRevisionId - 1}, kLastRevisionId - 2, {kLastRevisionId - 2, kLastRevisionId}, true},
      {{kLastRevisionId}, kLastRevisionId, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "next " << c.next);
    // One allocator serves the whole row, since each request depends on what the earlier ones left
    // in it.
    RevisionIdAllocator ids{c.used, c.next};
    for (int32_t expected : c.expected) {
      auto id = allocate_revision_id(ids);
      ASSERT_TRUE(id.ok());
      EXPECT_EQ(*id, expected);
      // A handed out id has to join the used set. After the last id next_id cannot move on, so
      // only the set shows that it is gone.
      EXPECT_TRUE(ids.used_ids.contains(expected));
    }
    if (c.exhausted_after) {
      auto more = allocate_revision_id(ids);
      ASSERT_FALSE(more.ok());
      EXPECT_EQ(more.error().other_message(), "comparison revision ids are exhausted");
      // The failed request leaves next_id at the maximum and does not overflow past it.
      EXPECT_EQ(ids.next_id, kLastRevisionId);
    }
  }
}

TEST(RevisionMarks, MarkerElements) {
  struct Case {
    RevisionMarkKind kind;
    std::string author;
    int32_t id;
    std::string expected;
  };
  // The authors cover the five characters that XML escapes as entities. A negative id is written
  // as it is, and an empty author still gets its attribute.
  const Case cases[] = {
      {RevisionMarkKind::Ins, "A&B", 7,
       "<w:ins w:id=\"7\" w:author=\"A&amp;B\" w:date=\"2024-01-02T03:04:05Z\"/>"},
      {RevisionMarkKind::Del, "<\"x'>", -3,
       "<w:del w:id=\"-3\" w:author=\"&lt;&quot;x&apos;&gt;\" w:date=\"2024-01-02T03:04:05Z\"/>"},
      {RevisionMarkKind::MoveFrom, "", 0, "<w:moveFrom w:id=\"0\" w:author=\"\" w:date=\"2024-01-02T03:04:05Z\"/>"},
      {RevisionMarkKind::MoveTo, "Z", 1, "<w:moveTo w:id=\"1\" w:author=\"Z\" w:date=\"2024-01-02T03:04:05Z\"/>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write_revision_marker_element(c.kind, c.author, "2024-01-02T03:04:05Z", c.id), c.expected);
  }
  // The four Change kinds have no element row above, so their names are checked only here.
  const std::pair<RevisionMarkKind, std::string_view> names[] = {
      {RevisionMarkKind::Ins, "ins"},           {RevisionMarkKind::Del, "del"},
      {RevisionMarkKind::MoveFrom, "moveFrom"}, {RevisionMarkKind::MoveTo, "moveTo"},
      {RevisionMarkKind::RPrChange, "rPrChange"}, {RevisionMarkKind::PPrChange, "pPrChange"},
      {RevisionMarkKind::TblPrChange, "tblPrChange"}, {RevisionMarkKind::SectPrChange, "sectPrChange"},
  };
  for (const auto& [kind, name] : names) EXPECT_EQ(revision_mark_name(kind), name);
  // A date with characters to escape is escaped too (callers pass validated text).
  EXPECT_EQ(write_revision_marker_element("ins", "a", "d&", 2), "<w:ins w:id=\"2\" w:author=\"a\" w:date=\"d&amp;\"/>");
}

TEST(RevisionMarks, SerializesEveryKindOfBodyItem) {
  auto doc = oxml::read_document_part(
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
      "<w:p><w:r><w:t>a</w:t></w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"
      "<w:sdt><w:sdtContent><w:p><w:r><w:t>c</w:t></w:r></w:p></w:sdtContent></w:sdt>"
      "</w:body></w:document>");
  ASSERT_TRUE(doc);
  // The loop below indexes both lists up to 2, so the count has to be right first.
  ASSERT_EQ(doc->body.items.size(), 3u);
  const std::string expected[] = {
      "<w:p><w:r><w:t>a</w:t></w:r></w:p>",
      "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>",
      "<w:sdt><w:sdtContent><w:p><w:r><w:t>c</w:t></w:r></w:p></w:sdtContent></w:sdt>",
  };
  for (size_t i = 0; i < 3; ++i) {
    auto xml = serialize_body_item(doc->body.items[i]);
    ASSERT_TRUE(xml.ok()) << error_text(xml.error());
    EXPECT_EQ(*xml, expected[i]);
  }

  // Raw XML is returned unchanged, without being parsed into a typed item.
  auto raw = serialize_body_item(oxml::BodyItem{oxml::RawXml{"<w:customXml/>"}});
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(*raw, "<w:customXml/>");
  // The byte C3 starts a two-byte UTF-8 sequence, but the "<" after it is no continuation byte, so
  // the text is invalid.
  auto not_utf8 = serialize_body_item(oxml::BodyItem{oxml::RawXml{"<w:x>\xc3</w:x>"}});
  ASSERT_FALSE(not_utf8.ok());
  // Only the start of the message is compared, so the detail after the colon may vary.
  EXPECT_EQ(not_utf8.error().other_message().rfind("comparison XML is not UTF-8: ", 0), 0u);

  // A writer failure is the Oxml variant.
  oxml::CT_P bad;
  oxml::CT_R run;
  // U+0002 is valid UTF-8 but not allowed in XML 1.0, so this failure comes from the writer and
  // not from the UTF-8 check above.
  run.content.push_back(oxml::RunText{oxml::CT_Text{"\x02", false}});
  bad.runs.push_back(run);
  auto failed = serialize_paragraph(bad);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind(), DocumentErrorKind::Oxml);
}

}  // namespace
}  // namespace tavro::document

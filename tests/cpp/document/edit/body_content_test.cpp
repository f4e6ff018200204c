/*
 * Checks adding paragraphs and tables to the end of a document body and removing items from it.
 * The add functions return an index in the block order, where paragraphs inside controls count,
 * while removal takes the top-level position of the item. An edit drops the cached layouts, but a
 * refused table leaves the body and the cache as they were. Removal also has to look after comment
 * marks and bookmark ends, whose other half may stand in another item. Bodies are compared through
 * model dumps or through the XML written from them.
 */
#include "document/edit/body_content.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/str_cat.h"
#include "document/word_package_fixture.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/content_control/content_control.h"
#include "support/model_dump.h"

namespace tavro::document {
namespace body_content_test {

using oxml::testing::dump_paragraph;
using oxml::testing::dump_table;

// The table just added is the last item of the body. The access throws if that item is not a
// table.
const oxml::CT_Tbl& last_table(const WordDocument& document) {
  return std::get<oxml::CT_Tbl>(document.body->body.items.back());
}

// The 9360 units of width are divided by the column count with the remainder dropped. Seven
// columns get 1337 each, which adds up to 9359. No columns give a width of 0 with empty rows, and
// no rows still give a full grid.
TEST(AppendBodyTable, GridAndWidthsFromTheColumnCount) {
  struct Case {
    uint64_t rows, cols;
    std::string_view dump;
  };
  const Case cases[] = {
      {2, 3, "tbl(pr[width=9360/dxa] grid:3120,3120,3120 tr(tc(p) tc(p) tc(p)) tr(tc(p) tc(p) tc(p)))"},
      // The width is the sum of the truncated columns, not 9360.
      {1, 7, "tbl(pr[width=9359/dxa] grid:1337,1337,1337,1337,1337,1337,1337 tr(tc(p) tc(p) tc(p) tc(p) tc(p) tc(p) tc(p)))"},
      {3, 0, "tbl(pr[width=0/dxa] grid: tr() tr() tr())"},
      {0, 2, "tbl(pr[width=9360/dxa] grid:4680,4680)"},
      {0, 0, "tbl(pr[width=0/dxa] grid:)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << "x" << c.cols);
    WordDocument document;
    ASSERT_TRUE(append_body_table(document, c.rows, c.cols).ok());
    EXPECT_EQ(dump_table(last_table(document)), c.dump);
  }
}

// Both limits are tried at the last accepted size and the first refused one. Rows are judged
// before columns, so the case that is too large in both reports only the rows.
TEST(AppendBodyTable, SizesBeyondWordsLimitsAreRefusedBeforeAnyChange) {
  struct Case {
    // The sizes are 64 bits wide so that numbers far above the limits reach the check unchanged
    // and appear in full in the message.
    uint64_t rows, cols;
    std::string_view refusal;  // empty: accepted
  };
  const Case cases[] = {
      {kMaxTableRows, 1, ""},
      {1, kMaxTableColumns, ""},
      {1, 64, "a table has at most 63 columns, not 64"},
      {32768, 1, "a table has at most 32767 rows, not 32768"},
      // Former bug: 2^31 columns wrapped the 32-bit width arithmetic.
      {1, uint64_t{1} << 31, "a table has at most 63 columns, not 2147483648"},
      {UINT64_MAX, UINT64_MAX, "a table has at most 32767 rows, not 18446744073709551615"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << "x" << c.cols);
    WordDocument document;
    // Any non-null value will do, because the test only asks later whether the cache still holds
    // something.
    document.layout_cache.set(std::make_shared<int>(1));
    auto added = append_body_table(document, c.rows, c.cols);
    // The same judgement can be asked for without touching a document, and it must give the same
    // text as the failed call.
    const std::optional<std::string> refusal = table_size_refusal(c.rows, c.cols);
    if (c.refusal.empty()) {
      EXPECT_TRUE(added.ok());
      EXPECT_FALSE(refusal);
      const oxml::CT_Tbl& table = last_table(document);
      EXPECT_EQ(table.rows.size(), c.rows);
      // At 63 columns each one is 9360 / 63 = 148 wide and the table 9324. The accepted cases have
      // at least one column, so the division is defined.
      EXPECT_EQ(table.properties->width->w, c.cols * (9360 / c.cols));
      continue;
    }
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(error_text(added.error()), c.refusal);
    EXPECT_EQ(refusal, std::string(c.refusal));
    EXPECT_TRUE(document.body->body.items.empty());
    // A refused call changed nothing, so the layout is still valid and must be kept.
    EXPECT_FALSE(document.layout_cache.empty());
  }
}

// Empty text gives a paragraph without a run, not a run with empty text. The text with a leading
// space is marked p in the dump, which the plain "b" in the removal test below is not.
TEST(AppendBodyParagraph, OneRunUnlessEmptyAndLayoutsDropped) {
  WordDocument document;
  document.output_layout_cache.set(std::make_shared<int>(1));
  ASSERT_TRUE(append_body_paragraph(document, "").ok());
  ASSERT_TRUE(append_body_paragraph(document, " lead").ok());
  EXPECT_TRUE(document.output_layout_cache.empty());
  ASSERT_EQ(document.body->body.items.size(), 2u);
  EXPECT_EQ(dump_paragraph(std::get<oxml::CT_P>(document.body->body.items[0])), "");
  EXPECT_EQ(dump_paragraph(std::get<oxml::CT_P>(document.body->body.items[1])), "R(T( lead,p);)");
}

TEST(BodyContent, AddedItemsAreIndexedInTheBlockOrders) {
  WordDocument document;
  oxml::CT_Sdt control;
  control.content.emplace_back(oxml::CT_P{});
  // The control goes in directly, so its one paragraph takes block index 0 before anything is
  // appended.
  document.body.edit().body.items.emplace_back(Box<oxml::CT_Sdt>(std::move(control)));  // one paragraph, no table
  auto paragraph = append_body_paragraph(document, "a");
  ASSERT_TRUE(paragraph.ok());
  // The body now has two items, and the index is 1 because the control's paragraph counts. It
  // would also be 1 by item position, so the last check is the one that tells the two orders
  // apart.
  EXPECT_EQ(*paragraph, 1u);
  auto table = append_body_table(document, 1, 1);
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(*table, 0u);
  // The new table's cell paragraph is not a body paragraph.
  auto next = append_body_paragraph(document, "b");
  ASSERT_TRUE(next.ok());
  // By top-level position this paragraph would be 3, after the control, the paragraph and the
  // table. In the block order it is 2, since the table adds no paragraph.
  EXPECT_EQ(*next, 2u);
}

TEST(RemoveBodyItem, ByTopLevelIndex) {
  WordDocument document;
  ASSERT_TRUE(append_body_paragraph(document, "a").ok());
  ASSERT_TRUE(append_body_table(document, 1, 1).ok());
  ASSERT_TRUE(append_body_paragraph(document, "b").ok());
  document.layout_cache.set(std::make_shared<int>(1));
  // Index 3 is one past the last of three items. That is not an error: the call succeeds and
  // returns false.
  auto missing = remove_body_item(document, 3);
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(*missing);
  EXPECT_TRUE(document.layout_cache.empty());  // dropped even when nothing is removed
  EXPECT_EQ(document.body->body.items.size(), 3u);
  // The index counts tables too, so 1 is the table and not the second paragraph.
  auto removed = remove_body_item(document, 1);
  ASSERT_TRUE(removed.ok());
  EXPECT_TRUE(*removed);
  ASSERT_EQ(document.body->body.items.size(), 2u);
  EXPECT_EQ(dump_paragraph(std::get<oxml::CT_P>(document.body->body.items[1])), "R(T(b);)");
}

// Gives the markup between the body tags on one line, so the expected strings can be written
// without the writer's indentation.
std::string body_xml(const WordDocument& document) {
  auto written = oxml::write_document_part(*document.body);
  EXPECT_TRUE(written.ok());
  if (!written.ok()) return {};
  const size_t open = written->find("<w:body>");
  const size_t close = written->find("</w:body>");
  // The 8 is the length of "<w:body>", so the slice starts right after the opening tag and ends
  // before the closing one.
  std::string out = written->substr(open + 8, close - open - 8);
  std::string compact;  // the layout between tags dropped
  for (size_t i = 0; i < out.size(); ++i) {
    // Drops a line break and the spaces that follow it. Spaces elsewhere are kept, so text and
    // attributes come through unchanged.
    if (out[i] == '\n') {
      while (i + 1 < out.size() && out[i + 1] == ' ') ++i;
      continue;
    }
    compact += out[i];
  }
  return compact;
}

// A comment's two range marks and its reference share an id and may stand in different items.
// Marks in the removed item go to the start of the next paragraph, or to the end of the previous
// one if none follows, and keep their order. In the first case b disappears, but its start, end
// and reference stand before c.
TEST(RemoveBodyItem, TheCommentMarksItHeldMoveToWhereItStood) {
  constexpr std::string_view kStart = "<w:commentRangeStart w:id=\"4\"/>";
  constexpr std::string_view kEnd = "<w:commentRangeEnd w:id=\"4\"/>";
  constexpr std::string_view kRef = "<w:r><w:commentReference w:id=\"4\"/></w:r>";
  const auto run = [](std::string_view t) { return str_cat({"<w:r><w:t>", t, "</w:t></w:r>"}); };
  const auto p = [](std::initializer_list<std::string_view> parts) { return str_cat({"<w:p>", str_cat(parts), "</w:p>"}); };
  const auto cell = [](std::string_view content) { return str_cat({"<w:tbl><w:tr><w:tc>", content, "</w:tc></w:tr></w:tbl>"}); };
  struct Case {
    std::string body;
    // Top-level position of the item to remove. A table counts as one item, however many
    // paragraphs its cells hold.
    uint64_t index;
    std::string after;
  };
  const Case cases[] = {
      // The whole range and its reference: they stand together at the start of what follows.
      {str_cat({p({run("a")}), p({kStart, run("b"), kEnd, kRef}), p({run("c")})}), 1,
       str_cat({p({run("a")}), p({kStart, kEnd, kRef, run("c")})})},
      // A range that starts in the removed paragraph starts where it stood.
      {str_cat({p({kStart, run("a")}), p({run("b"), kEnd, kRef})}), 0, p({kStart, run("b"), kEnd, kRef})},
      // ... also when the next paragraph is in a table cell after it.
      {str_cat({p({kStart, run("a")}), cell(p({run("b"), kEnd, kRef})), p({})}), 0,
       str_cat({cell(p({kStart, run("b"), kEnd, kRef})), "<w:p/>"})},
      // A range that ends in the removed last paragraph ends after the paragraph before it.
      {str_cat({p({run("a"), kStart, run("b")}), p({run("c"), kEnd, kRef})}), 1, p({run("a"), kStart, run("b"), kEnd, kRef})},
      // Marks inside a removed table's cells and inline content go alike.
      {str_cat({cell(p({kStart, run("a"), kEnd, kRef})), p({run("b")})}), 0, p({kStart, kEnd, kRef, run("b")})},
      // Nothing of a comment's anchor in the item: nothing moves.
      {str_cat({p({kStart, run("a"), kEnd, kRef}), p({run("b")})}), 1, p({kStart, run("a"), kEnd, kRef})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    WordDocument document = testing::opened_document(testing::minimal_word_package(testing::main_part_xml(c.body)));
    auto removed = remove_body_item(document, c.index);
    // Both parts matter: the call can succeed and still return false when there was no such item.
    ASSERT_TRUE(removed.ok() && *removed);
    EXPECT_EQ(body_xml(document), c.after);
  }
}

// Half a bookmark is never left behind: an end whose other end stays outside the item
// stays where the item stood, and a body-level start or end goes with its bookmark.
TEST(RemoveBodyItem, ABookmarkLosesNeitherEnd) {
  constexpr std::string_view kStart = "<w:bookmarkStart w:id=\"1\" w:name=\"k\"/>";
  constexpr std::string_view kEnd = "<w:bookmarkEnd w:id=\"1\"/>";
  const auto run = [](std::string_view t) { return str_cat({"<w:r><w:t>", t, "</w:t></w:r>"}); };
  const auto p = [](std::initializer_list<std::string_view> parts) { return str_cat({"<w:p>", str_cat(parts), "</w:p>"}); };
  const auto cell = [](std::string_view content) { return str_cat({"<w:tbl><w:tr><w:tc>", content, "</w:tc></w:tr></w:tbl>"}); };
  struct Case {
    std::string_view what;
    std::string body;
    // Bookmark marks that stand directly in the body are items of their own. In the second case
    // the start is 0, the paragraph 1 and the end 2, so index 2 removes the end mark.
    uint64_t index;
    std::string after;  // or the error
  };
  const Case cases[] = {
      {"a body-level start goes with its body-level end", str_cat({kStart, kEnd, p({run("a")})}), 0, p({run("a")})},
      {"a body-level end goes with its start", str_cat({kStart, p({run("a")}), kEnd}), 2, p({run("a")})},
      {"a body-level start takes its end out of a paragraph", str_cat({kStart, p({run("a"), kEnd}), p({run("b")})}), 0,
       str_cat({p({run("a")}), p({run("b")})})},
      {"a body-level end takes its start out of a table's paragraph",
       str_cat({cell(p({kStart, run("a")})), kEnd, p({})}), 1, str_cat({cell(p({run("a")})), "<w:p/>"})},
      {"a body-level start whose end is in a paragraph's link",
       str_cat({kStart, p({"<w:hyperlink w:anchor=\"x\">", run("a"), kEnd, "</w:hyperlink>"})}), 0,
       "cannot remove one end of a bookmark whose other end is nested in a paragraph"},
      {"a start in the removed paragraph stays where it stood", str_cat({p({kStart, run("a")}), p({run("b"), kEnd})}), 0,
       str_cat({kStart, p({run("b"), kEnd})})},
      {"an end in a removed table's cell stays where it stood",
       str_cat({p({kStart, run("a")}), cell(p({run("b"), kEnd})), p({})}), 1, str_cat({p({kStart, run("a")}), kEnd, "<w:p/>"})},
      {"a bookmark wholly inside goes with the paragraph", str_cat({p({kStart, run("a"), kEnd}), p({run("b")})}), 0,
       p({run("b")})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WordDocument document = testing::opened_document(testing::minimal_word_package(testing::main_part_xml(c.body)));
    // Taken before the call so that a refused removal can be shown to leave the body exactly as it
    // was.
    const std::string before = body_xml(document);
    auto removed = remove_body_item(document, c.index);
    // The expected XML starts with a tag, so this first word is enough to tell an error message
    // from a body.
    if (c.after.starts_with("cannot")) {
      ASSERT_FALSE(removed.ok());
      EXPECT_EQ(error_text(removed.error()), c.after);
      EXPECT_EQ(body_xml(document), before);
      continue;
    }
    ASSERT_TRUE(removed.ok() && *removed);
    EXPECT_EQ(body_xml(document), c.after);
  }
}

// A document whose main part is listed as using the strict vocabulary refuses all three edits. The
// removal has to fail outright even though the body is empty, whereas an index out of range in an
// ordinary body succeeds with false, so the vocabulary is what decides here.
TEST(BodyContent, AStrictBodyIsNotEdited) {
  WordDocument document;
  document.main_part_name = "/word/document.xml";
  // The entry has to equal the main part name set above, since the list holds part names.
  document.strict_vocabulary_parts = {"/word/document.xml"};
  EXPECT_FALSE(append_body_paragraph(document, "a").ok());
  EXPECT_FALSE(append_body_table(document, 1, 1).ok());
  EXPECT_FALSE(remove_body_item(document, 0).ok());
  EXPECT_TRUE(document.body->body.items.empty());
}

}  // namespace body_content_test
}  // namespace tavro::document

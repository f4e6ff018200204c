/*
 * Checks the indexes that fields are resolved from: the text of each bookmark, the targets of page
 * references, and the document order of body paragraphs. Body XML goes through a fixture document
 * into a LayoutInput, and build_field_lookups makes the indexes from that in one call. Two tests
 * alter the parsed model in between, to reach states that the XML alone does not give. A name that
 * cannot be resolved shows as null or nullopt, not as an error.
 */
#include "layout/fields/field_lookups.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "layout/fields/body_paragraph_order.h"
#include "layout/fields/field_fixtures.h"
#include "layout/support/docx_fixture.h"

namespace field_lookups_test {

using namespace tavro;
using namespace tavro::layout;
using namespace tavro::layout::testing;
using namespace tavro::layout::field_fixtures;

// The document is a temporary that is gone when this returns, so the tests work only on what the
// input itself holds.
LayoutInput input_of(const std::string& body) {
  DocxFixture f;
  f.body_xml = body;
  return build_layout_input(open_fixture(f));
}

// The content may be another table, which is how the nested cases are made.
std::string table(const std::string& cell_content) {
  return "<w:tbl><w:tr><w:tc>" + cell_content + "</w:tc></w:tr></w:tbl>";
}

TEST(BookmarkIndex, TextsOfBookmarks) {
  struct Case {
    const char* name;
    std::string body;
    std::optional<std::string> text;  // of the bookmark "b"
  };
  // Each paragraph end inside a range becomes a newline, as in "one\ntwo\nthree". An empty range
  // still resolves, to "", and must be told apart from nullopt. Where two bookmarks share a name,
  // neither is chosen.
  const Case cases[] = {
      {"within one paragraph", p(r("before ") + start(1, "b") + r("inside") + end(1) + r(" after")), "inside"},
      {"over three paragraphs, the middle one whole",
       p(r("a ") + start(1, "b") + r("one")) + p(r("two")) + p(r("three") + end(1) + r(" z")), "one\ntwo\nthree"},
      {"an empty range", p(r("a") + start(1, "b") + end(1) + r("c")), ""},
      {"in a table cell", table(p(start(1, "b") + r("cell") + end(1))), "cell"},
      {"starts after it ends", p(end(1) + r("x") + start(1, "b")), std::nullopt},
      {"two bookmarks of one name", p(start(1, "b") + r("x") + end(1)) + p(start(2, "b") + r("y") + end(2)),
       std::nullopt},
      {"no end", p(start(1, "b") + r("x")), std::nullopt},
      {"names compare byte for byte", p(start(1, "B") + r("x") + end(1)), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LayoutInput input = input_of(c.body);
    const FieldLookups lookups = build_field_lookups(input);
    const std::string* text = lookups.bookmarks.text("b");
    // Stops the test when only one side has a text, so both may be dereferenced below.
    ASSERT_EQ(text != nullptr, c.text.has_value());
    if (text != nullptr) {
      EXPECT_EQ(*text, *c.text);
    }
    EXPECT_EQ(lookups.bookmarks.resolves("b"), c.text.has_value());
  }
}

// Former fault: one marker standing past its paragraph's runs made every lookup of the
// layout find nothing.
TEST(BookmarkIndex, AStrayMarkerIsPassedOverAlone) {
  LayoutInput input = input_of(p(start(1, "good") + r("kept") + end(1)) + p(start(2, "stray") + r("x") + end(2)));
  auto* second = std::get_if<oxml::CT_P>(&input.body.body.items[1]);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->bookmark_markers.size(), 2u);
  // The paragraph has a single run, so index 40 lies past its end. "stray" is left without a
  // usable end and finds no text, while "good" in the other paragraph keeps its own.
  second->bookmark_markers[1].projected_run_index = 40;  // the end of "stray"
  const FieldLookups lookups = build_field_lookups(input);
  ASSERT_NE(lookups.bookmarks.text("good"), nullptr);
  EXPECT_EQ(*lookups.bookmarks.text("good"), "kept");
  EXPECT_EQ(lookups.bookmarks.text("stray"), nullptr);
}

// A document with two starts under one id does not open, so the model is edited.
TEST(BookmarkIndex, AnIdWithTwoStartsResolvesToNothing) {
  LayoutInput input = input_of(p(start(1, "b") + r("x") + end(1)));
  auto* paragraph = std::get_if<oxml::CT_P>(&input.body.body.items[0]);
  ASSERT_NE(paragraph, nullptr);
  // A copy and not a reference, because the insert below shifts the elements.
  const oxml::BookmarkMarker again = paragraph->bookmark_markers[0];
  // Both starts now share id 1 and one end, so the range is ambiguous even though the two are
  // identical.
  paragraph->bookmark_markers.insert(paragraph->bookmark_markers.begin(), again);
  const FieldLookups lookups = build_field_lookups(input);
  EXPECT_EQ(lookups.bookmarks.text("b"), nullptr);
}

TEST(PageRefTargets, CollectedOnceInOrderOfFirstReference) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> targets;
  };
  // The field keyword matches in either case, but targets are kept as written, so "b" and "B" are
  // two entries. Switches such as \h are not taken for a target, and a repeated name keeps the
  // place of its first reference.
  const Case cases[] = {
      {"two references to one bookmark, names differing in case",
       p(field("PAGEREF b \\h") + field("PAGEREF b") + field("PAGEREF B")), {"b", "B"}},
      {"lower-case keyword with extra spaces", p(field("  pageref   t1  \\h ")), {"t1"}},
      {"no argument, or another field", p(field("PAGEREF") + field("REF x \\h") + field("PAGE")), {}},
      {"in a nested table inside a block content control",
       "<w:sdt><w:sdtContent>" + table(table(p(field("PAGEREF deep")))) + "</w:sdtContent></w:sdt>", {"deep"}},
      {"in document order", p(field("PAGEREF two")) + table(p(field("PAGEREF one"))) + p(field("PAGEREF two")),
       {"two", "one"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LayoutInput input = input_of(c.body);
    const FieldLookups lookups = build_field_lookups(input);
    EXPECT_EQ(lookups.targets.names, c.targets);
    // index_of gives the position in `names`, so the two must agree for every entry.
    for (std::size_t i = 0; i < c.targets.size(); ++i) EXPECT_EQ(lookups.targets.index_of(c.targets[i]), i);
    EXPECT_EQ(lookups.targets.index_of("absent"), std::nullopt);
  }
}

// A long table of contents over a long body: every lookup reads the indexes made once,
// so the work grows with the entries plus the paragraphs, not their product.
TEST(FieldLookups, ManyReferencesOverALongBody) {
  std::string body;
  for (int i = 0; i < 500; ++i) body += p(field("PAGEREF h" + std::to_string(i) + " \\h"));
  for (int i = 0; i < 5000; ++i) {
    // Every tenth paragraph is a heading: i = 0 makes h0 and i = 4990 makes h499, which matches
    // the 500 references. The loop counter doubles as the bookmark id, so ids stay unique.
    if (i % 10 == 0) {
      body += p(start(i, "h" + std::to_string(i / 10)) + r("Heading " + std::to_string(i / 10)) + end(i));
    } else {
      body += p(r("Body text"));
    }
  }
  const LayoutInput input = input_of(body);
  const FieldLookups lookups = build_field_lookups(input);
  // No time is measured here; lookups that scanned the body each time would only make the test
  // slow.
  ASSERT_EQ(lookups.targets.names.size(), 500u);
  for (int i = 0; i < 500; ++i) {
    const std::string name = "h" + std::to_string(i);
    EXPECT_EQ(lookups.targets.index_of(name), static_cast<std::uint64_t>(i));
    ASSERT_NE(lookups.bookmarks.text(name), nullptr);
    EXPECT_EQ(*lookups.bookmarks.text(name), "Heading " + std::to_string(i));
  }
}

TEST(BodyParagraphOrder, ListsTablesAndControlsInDocumentOrder) {
  // The letters are numbered in reading order: "b" stands in the outer cell ahead of the nested
  // table with "c", and "d" sits inside a content control.
  const std::string body = p(r("a")) + table(p(r("b")) + table(p(r("c")))) +
                           "<w:sdt><w:sdtContent>" + p(r("d")) + "</w:sdtContent></w:sdt>" + p(r("e"));
  const LayoutInput input = input_of(body);
  std::string order;
  // The list holds pointers to paragraphs, so `input` is kept in a variable for as long as they
  // are read.
  for (const oxml::CT_P* paragraph : list_body_paragraphs(input.body)) {
    for (const oxml::CT_R& run : paragraph->runs) {
      for (const oxml::RunContent& content : run.content) {
        if (const auto* t = std::get_if<oxml::RunText>(&content)) order += t->value.text;
      }
    }
  }
  EXPECT_EQ(order, "abcde");
}

}  // namespace field_lookups_test

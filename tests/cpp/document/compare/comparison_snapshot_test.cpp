// Tests of src/document/compare/comparison_snapshot.cpp.
#include "document/compare/comparison_snapshot.h"

#include <gtest/gtest.h>

#include <string>

#include "compare_test_xml.h"
#include "core/str_cat.h"

namespace tavro::document {
namespace {

// Checks the exact text of a rendered snapshot: a pair of the main signatures and the related
// stories. A story is built as name, kind, signatures but rendered as kind, name, signatures. The
// tests after it rely on this text being unambiguous, and check equality, the wording of a
// difference and the separate formatting comparison.
TEST(ComparisonSnapshot, RendersAsTheMessagesShowIt) {
  struct Case {
    std::string_view what;
    ComparisonSnapshot snapshot;
    std::string_view text;
  };
  const Case cases[] = {
      {"empty", {}, "([], [])"},
      {"main only", {{"p:a", "t:b"}, {}}, R"((["p:a", "t:b"], []))"},
      {"a story without signatures",
       {{}, {{"/word/header1.xml", ComparisonStoryKind::Header, {}}}},
       R"(([], [(Header, "/word/header1.xml", [])]))"},
      {"every kind by its variant name",
       {{"p:x"},
        {{"/word/footer1.xml", ComparisonStoryKind::Footer, {"p:1", "p:2"}},
         {"/word/comments.xml", ComparisonStoryKind::Comment, {"p:3"}},
         {"/word/footnotes.xml", ComparisonStoryKind::Footnote, {}},
         {"/word/endnotes.xml", ComparisonStoryKind::Endnote, {}},
         {"t", ComparisonStoryKind::TextBox, {}},
         {"m", ComparisonStoryKind::Main, {}}}},
       R"((["p:x"], [(Footer, "/word/footer1.xml", ["p:1", "p:2"]), (Comment, "/word/comments.xml", ["p:3"]), )"
       R"((Footnote, "/word/footnotes.xml", []), (Endnote, "/word/endnotes.xml", []), (TextBox, "t", []), )"
       R"((Main, "m", [])]))"},
      // Quotes, backslashes and separators inside a signature cannot end its text.
      {"escapes", {{"a\", \"b", "c\\"}, {}}, R"((["a\", \"b", "c\\"], []))"},
      {"line breaks", {{"a\nb\tc"}, {}}, R"((["a\nb\tc"], []))"},
  };
  for (const Case& c : cases) EXPECT_EQ(render_comparison_snapshot(c.snapshot), c.text) << c.what;
}

// Equality and rendering have to agree on what counts as different, so each pair is put through
// both.
TEST(ComparisonSnapshot, DistinctSnapshotsRenderDistinctly) {
  // Pairs that a naive joining would confuse.
  const ComparisonSnapshot pairs[][2] = {
      {{{"a", "b"}, {}}, {{"a\", \"b"}, {}}},
      {{{"a"}, {}}, {{"a"}, {{"", ComparisonStoryKind::Main, {}}}}},
      {{{}, {{"/p", ComparisonStoryKind::Header, {"x"}}}}, {{}, {{"/p", ComparisonStoryKind::Footer, {"x"}}}}},
      {{{}, {{"/p", ComparisonStoryKind::Header, {"x", "y"}}}},
       {{}, {{"/p", ComparisonStoryKind::Header, {"x"}}, {"/p", ComparisonStoryKind::Header, {"y"}}}}},
  };
  for (const auto& pair : pairs) {
    EXPECT_FALSE(comparison_snapshots_equal(pair[0], pair[1]));
    EXPECT_NE(render_comparison_snapshot(pair[0]), render_comparison_snapshot(pair[1]));
  }
}

// Each altered copy departs from the base in one place, so a failure points to the member that
// equality overlooked.
TEST(ComparisonSnapshot, EqualityIsMemberByMemberInOrder) {
  const ComparisonSnapshot base{{"p:a"}, {{"/word/footer1.xml", ComparisonStoryKind::Footer, {"p:b"}}}};
  ComparisonSnapshot same = base;
  EXPECT_TRUE(comparison_snapshots_equal(base, same));
  ComparisonSnapshot other_name = base;
  other_name.related[0].part_name = "/word/footer2.xml";
  ComparisonSnapshot other_signature = base;
  other_signature.related[0].signatures[0] = "p:c";
  ComparisonSnapshot longer_main = base;
  // Repeats the signature already there, so the lists hold the same set of texts and only their
  // length tells them apart.
  longer_main.main.push_back("p:a");
  for (const ComparisonSnapshot* differs : {&other_name, &other_signature, &longer_main})
    EXPECT_FALSE(comparison_snapshots_equal(base, *differs));
  // A message names where they first differ, never the signatures.
  ComparisonSnapshot fewer_stories = base;
  fewer_stories.related.clear();
  // Has the same length as longer_main and the same first item, so the difference must be found by
  // content at index 1.
  ComparisonSnapshot second_item = longer_main;
  second_item.main[1] = "p:z";
  EXPECT_EQ(comparison_snapshot_difference(base, same), "");
  // A renamed story and a missing one get the same wording, since in both cases the lists of
  // stories do not line up and no item can be named.
  EXPECT_EQ(comparison_snapshot_difference(base, other_name), "the related-story list");
  EXPECT_EQ(comparison_snapshot_difference(base, fewer_stories), "the related-story list");
  EXPECT_EQ(comparison_snapshot_difference(base, other_signature), "/word/footer1.xml, item 0");
  // Items count from zero: the base ends after item 0, so the first difference is item 1, which
  // only the longer list has.
  EXPECT_EQ(comparison_snapshot_difference(base, longer_main), "the main story, item 1");
  EXPECT_EQ(comparison_snapshot_difference(second_item, longer_main), "the main story, item 1");
}

}  // namespace
}  // namespace tavro::document

namespace tavro::document {
namespace {

// Compares formatting apart from signatures: two items may have different signatures and still be
// expected to format alike.
TEST(ComparisonSnapshot, ItemFormattingCarriesParagraphAndRunFormatting) {
  // Returns the first body item by value because the parsed document ends with the lambda. A body
  // with no items gives a default item instead of an index out of range.
  const auto item = [](std::string_view xml) {
    oxml::DocumentBody doc = compare_test::body_of(xml);
    return doc.body.items.empty() ? oxml::BodyItem{} : doc.body.items[0];
  };
  // The paragraph properties go in ahead of the run, since w:pPr has to be the first child of w:p.
  // The table shows that formatting is also read inside cells, not just on top-level paragraphs.
  const auto cell_table = [](std::string_view p_pr) {
    return str_cat({"<w:tbl><w:tblGrid><w:gridCol w:w=\"10\"/></w:tblGrid><w:tr><w:tc><w:p>", p_pr,
                    "<w:r><w:t>a</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"});
  };
  const auto runs = [](std::string_view content) { return str_cat({"<w:p>", content, "</w:p>"}); };
  const std::string centred = "<w:pPr><w:jc w:val=\"center\"/></w:pPr>";
  const std::string bold = "<w:rPr><w:b/></w:rPr>";
  const std::string ab = "<w:r><w:t>ab</w:t></w:r>";
  const std::string bold_ab = "<w:r>" + bold + "<w:t>ab</w:t></w:r>";
  const std::string bold_a_b = "<w:r>" + bold + "<w:t>a</w:t></w:r><w:r>" + bold + "<w:t>b</w:t></w:r>";
  // This and the next string have the same text and the same cuts; only the run that carries the
  // bold changes.
  const std::string bold_a_plain_b = "<w:r>" + bold + "<w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>";
  const std::string plain_a_bold_b = "<w:r><w:t>a</w:t></w:r><w:r>" + bold + "<w:t>b</w:t></w:r>";
  const std::string bold_with_language = "<w:r><w:rPr><w:b/><w:lang w:val=\"en-US\"/></w:rPr><w:t>ab</w:t></w:r>";
  // Differs from the previous string only by the extra attribute w:x on w:lang, which the
  // formatting comparison is expected to pass over.
  const std::string bold_with_language_extra =
      "<w:r><w:rPr><w:b/><w:lang w:val=\"en-US\" w:x=\"1\"/></w:rPr><w:t>ab</w:t></w:r>";
  ComparisonOptions ignoring;
  ignoring.ignore_formatting = true;
  struct Case {
    std::string name, a, b;
    bool equal;
    // Defaults to comparing formatting, so only the last case needs to pass options.
    ComparisonOptions options = {};
  };
  const Case cases[] = {
      {"same", runs(ab), runs(ab), true},
      {"paragraph properties differ", runs(ab), "<w:p>" + centred + ab + "</w:p>", false},
      {"cell paragraph properties differ", cell_table(""), cell_table(centred), false},
      {"cell paragraphs the same", cell_table(centred), cell_table(centred), true},
      {"a run made bold", runs(ab), runs(bold_ab), false},
      {"bold moved to the next run", runs(bold_a_plain_b), runs(plain_a_bold_b), false},
      // Where the runs are cut is the signature's business; the formatting reads alike.
      {"the same bold cut into two runs", runs(bold_ab), runs(bold_a_b), true},
      {"only what a change record cannot carry differs", runs(bold_with_language), runs(bold_with_language_extra),
       true},
      {"a section break lost", "<w:p><w:pPr><w:sectPr><w:type w:val=\"evenPage\"/></w:sectPr></w:pPr></w:p>",
       "<w:p/>", false},
      {"a section break's type changed", "<w:p><w:pPr><w:sectPr><w:type w:val=\"evenPage\"/></w:sectPr></w:pPr></w:p>",
       "<w:p><w:pPr><w:sectPr><w:type w:val=\"oddPage\"/></w:sectPr></w:pPr></w:p>", false},
      {"formatting ignored", runs(ab), "<w:p>" + centred + bold_ab + "</w:p>", true, ignoring},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides use the same options. The outcome is compared with the flag, so a missed
    // difference and a false one both fail.
    EXPECT_EQ(snapshot_item_formatting(item(c.a), c.options) == snapshot_item_formatting(item(c.b), c.options),
              c.equal);
  }
}

}  // namespace
}  // namespace tavro::document

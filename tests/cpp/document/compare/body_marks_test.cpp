// Tests of src/document/compare/body_marks.cpp, and through it of the paragraph, item,
// table and content-control markers: a generated pair of story bodies is marked, and
// accepting every revision must give the edited body, rejecting every one the base.
#include "document/compare/body_marks.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "../revision/revision_test_xml.h"
#include "compare_test_xml.h"
#include "core/str_cat.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/revision_marks.h"

namespace tavro::document {
namespace {

// A fixed date keeps the marked output the same from run to run.
constexpr std::string_view kBodyMarksDate = "2024-05-06T07:08:09Z";

// Leaves the granularity and the id counter at their defaults; tests that need another granularity
// or a relationship id remap set it on the returned copy.
RevisionWriteContext body_marks_context() {
  RevisionWriteContext context;
  context.author = "Ann";
  context.date = std::string(kBodyMarksDate);
  return context;
}

// The snippets use the prefixes w, r and m without declaring them, so they can be parsed only
// inside this wrapper. Marked output goes through it too before it is resolved.
std::string body_marks_document(std::string_view content) {
  return str_cat({"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                  "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><w:body>",
                  content, "</w:body></w:document>"});
}

// A read failure is recorded with EXPECT and gives an empty body, so the caller carries on. Two
// unreadable sides would compare equal, but the test has failed by then.
oxml::CT_Body body_marks_body(std::string_view content) {
  auto doc = oxml::read_document_part(body_marks_document(content));
  EXPECT_TRUE(doc) << content;
  return doc ? doc->body : oxml::CT_Body{};
}

// Every item as the comparison writer writes it: equal texts mean equal content and
// formatting.
std::vector<std::string> body_marks_written(const oxml::CT_Body& body) {
  std::vector<std::string> out;
  for (const oxml::BodyItem& item : body.items) {
    auto text = serialize_body_item(item);
    // The error text takes the place of an item that cannot be written, which keeps one entry per
    // item and shows the reason in the failed comparison.
    out.push_back(text ? *text : error_text(text.error()));
  }
  return out;
}

// The outcome of one marking. Either marked or error is filled in, so callers check that error is
// empty before they look at marked.
struct BodyMarksRun {
  std::string marked;
  std::string error;
  std::vector<ComparisonDiagnostic> diagnostics;
};

// Takes the context by value: marking advances the id counter in the context it is given, and the
// copy makes each call start from the caller's unchanged counter.
BodyMarksRun body_marks_mark(std::string_view base, std::string_view edited, bool with_source,
                             RevisionWriteContext context = body_marks_context()) {
  const oxml::CT_Body b = body_marks_body(base);
  const oxml::CT_Body e = body_marks_body(edited);
  std::optional<ComparisonSource> source;
  if (with_source) {
    // The spans are measured in the bare content, the same text that goes into the source. Spans
    // taken from the wrapped document would be shifted by the length of its opening tags.
    auto spans = top_level_element_spans(base, "w");
    EXPECT_TRUE(spans.ok());
    source = ComparisonSource{base, spans.ok() ? *spans : std::vector<XmlSpan>{}};
  }
  BodyMarksRun run;
  auto marked = mark_body_revisions(b, e, "body", source, context, run.diagnostics);
  if (marked) {
    run.marked = *marked;
  } else {
    run.error = error_text(marked.error());
  }
  return run;
}

// Marks the pair, then checks both resolutions against the two sides.
void body_marks_round_trip(std::string_view base, std::string_view edited,
                           const RevisionWriteContext& context = body_marks_context()) {
  // With a source, the writer has the base text and its spans at hand; without one, it has just
  // the two models. Both ways must resolve to the same two sides.
  for (const bool with_source : {true, false}) {
    SCOPED_TRACE(with_source ? "with source" : "without source");
    const BodyMarksRun run = body_marks_mark(base, edited, with_source, context);
    // A failed ASSERT returns from this helper alone, so a test that loops over cases goes on to
    // its next case.
    ASSERT_EQ(run.error, "");
    const std::string marked_document = body_marks_document(run.marked);
    // Accepting (false) must lead to the edited side and rejecting (true) to the base.
    for (const bool reject : {false, true}) {
      SCOPED_TRACE(reject ? "rejected" : "accepted");
      const revision_test::ResolvedText resolved = revision_test::resolve_text(marked_document, reject);
      ASSERT_TRUE(resolved.ok) << resolved.text << "\nmarked: " << run.marked;
      const std::string content = revision_test::body_content(resolved.text);
      // Both sides of the comparison pass through the same reader and writer, so a spelling of the
      // XML that the model does not keep makes no difference. Items are compared in order, so a
      // missing, extra or misplaced one fails too.
      EXPECT_EQ(body_marks_written(body_marks_body(content)), body_marks_written(body_marks_body(reject ? base : edited)))
          << "marked: " << run.marked << "\nresolved: " << content;
    }
  }
}

// The properties go before the run because w:pPr has to be the first child of a paragraph. The
// text is pasted in unescaped, so it must not contain markup characters.
std::string p(std::string_view text, std::string_view p_pr = "") {
  return str_cat({"<w:p>", p_pr, "<w:r><w:t>", text, "</w:t></w:r></w:p>"});
}

// Two different alignments, so that a paragraph that ends up with its neighbour's properties after
// a resolution is noticed. A deleted or inserted paragraph mark can cause just that.
constexpr std::string_view kCentred = "<w:pPr><w:jc w:val=\"center\"/></w:pPr>";
constexpr std::string_view kRight = "<w:pPr><w:jc w:val=\"right\"/></w:pPr>";

// The main round-trip table. A case passes when both resolutions give back the two sides, with and
// without a source; the layout of the marks themselves is left to the tests further down.
TEST(BodyMarks, ResolvingGivesBackBothSides) {
  const std::string bookmark =
      "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/><w:r><w:t>mark</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>";
  const std::string link = "<w:p><w:hyperlink w:anchor=\"x\"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>";
  const std::string field =
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
  // Replaces the 12 characters of the result text element, so the copy differs from the field in
  // its result, 4 for 3, while the instruction and the field characters stay equal.
  std::string field_four = field;
  field_four.replace(field_four.find("<w:t>3</w:t>"), 12, "<w:t>4</w:t>");
  const std::string table = "<w:tbl><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid>"
                            "<w:tr><w:tc><w:p><w:r><w:t>c1</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
  // Has the same grid and first row as the table above, so the row with c2 is the one difference
  // between them.
  const std::string table2 = "<w:tbl><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid>"
                             "<w:tr><w:tc><w:p><w:r><w:t>c1</w:t></w:r></w:p></w:tc></w:tr>"
                             "<w:tr><w:tc><w:p><w:r><w:t>c2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
  // Both sides get the same tag and properties, so a pair of these controls differs in content
  // alone; a change in the properties would be refused.
  const auto control = [](std::string_view content) {
    return str_cat({"<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>", content, "</w:sdtContent></w:sdt>"});
  };
  const std::string sect = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
  struct Case {
    std::string name, base, edited;
  };
  // Several cases use field.substr(5), which cuts off the five characters of the opening paragraph
  // tag so that the field's runs can continue a paragraph already begun. Positions found in the
  // whole field are therefore lowered by 5: the instruction run starts at 50 in the field and at
  // 45 in the cut copy, where the proofing mark goes in.
  const Case cases[] = {
      {"identical", p("a") + p("b"), p("a") + p("b")},
      {"word changed", p("a") + p("b"), p("a") + p("c")},
      {"inserted in the middle", p("a") + p("c"), p("a") + p("b") + p("c")},
      {"deleted in the middle", p("a") + p("b") + p("c"), p("a") + p("c")},
      {"one appended", p("a"), p("a") + p("b")},
      {"two appended", p("a"), p("a") + p("b") + p("c")},
      {"three appended", p("a") + p("x"), p("a") + p("x") + p("b") + p("c") + p("d")},
      {"one deleted at the end", p("a") + p("b"), p("a")},
      {"two deleted at the end", p("a") + p("b") + p("c"), p("a")},
      {"appended with other properties", p("a", kCentred), p("a", kCentred) + p("b", kRight)},
      {"two appended with other properties", p("a", kCentred), p("a", kCentred) + p("b") + p("c", kRight)},
      {"deleted with other properties", p("a", kCentred) + p("b", kRight), p("a", kCentred)},
      {"two deleted with other properties", p("a") + p("b", kCentred) + p("c", kRight), p("a")},
      {"properties changed", p("a") + p("b"), p("a", kCentred) + p("b")},
      {"moved", p("a") + p("b") + p("c"), p("b") + p("c") + p("a")},
      {"bookmark inserted", p("a") + p("c"), p("a") + bookmark + p("c")},
      {"bookmark deleted", p("a") + bookmark + p("c"), p("a") + p("c")},
      {"bookmark appended", p("a"), p("a") + bookmark},
      {"hyperlink inserted", p("a") + p("c"), p("a") + link + p("c")},
      {"hyperlink deleted at the end", p("a") + link, p("a")},
      {"field inserted", p("a") + p("c"), p("a") + field + p("c")},
      {"text beside a field changed", p("a") + "<w:p><w:r><w:t>x</w:t></w:r>" + field.substr(5),
       p("a") + "<w:p><w:r><w:t>y</w:t></w:r>" + field.substr(5)},
      {"equation inserted", p("a") + p("c"),
       p("a") + "<w:p><w:r><w:t>e</w:t></w:r><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath></w:p>" + p("c")},
      {"field deleted", p("a") + field + p("c"), p("a") + p("c")},
      // Not simple paragraphs (a bookmark): the field's several w:r elements are one run.
      {"text beside a field changed in a bookmarked paragraph",
       p("a") + "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"k\"/><w:r><w:t>x</w:t></w:r>" + field.substr(5),
       p("a") + "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"k\"/><w:r><w:t>y</w:t></w:r>" + field.substr(5)},
      // Markup without text between a field's runs leaves it one run of the model.
      {"text beside a field holding a proofing mark",
       p("a") + "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"k\"/><w:r><w:t>x</w:t></w:r>" +
           field.substr(5).replace(field.find("<w:r><w:instrText>") - 5, 0, "<w:proofErr w:type=\"spellStart\"/>"),
       p("a") + "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"k\"/><w:r><w:t>y</w:t></w:r>" +
           field.substr(5).replace(field.find("<w:r><w:instrText>") - 5, 0, "<w:proofErr w:type=\"spellStart\"/>")},
      // A control's content written as an empty-element tag.
      {"text beside an empty inline control changed",
       "<w:p><w:r><w:t>one two</w:t></w:r><w:sdt><w:sdtPr><w:tag w:val=\"i\"/></w:sdtPr><w:sdtContent/></w:sdt></w:p>",
       "<w:p><w:r><w:t>one six</w:t></w:r><w:sdt><w:sdtPr><w:tag w:val=\"i\"/></w:sdtPr><w:sdtContent/></w:sdt></w:p>"},
      {"field result changed in a bookmarked paragraph",
       p("a") + "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"k\"/>" + field.substr(5) + p("b"),
       p("a") + "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"k\"/>" + field_four.substr(5) + p("b")},
      {"table row added", p("a") + table + p("b"), p("a") + table2 + p("b")},
      {"table row deleted", p("a") + table2 + p("b"), p("a") + table + p("b")},
      {"table inserted", p("a") + p("b"), p("a") + table + p("b")},
      {"table deleted", p("a") + table + p("b"), p("a") + p("b")},
      {"cell text changed", p("a") + table + p("b"),
       p("a") + "<w:tbl><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>c9</w:t></w:r></w:p>"
                "</w:tc></w:tr></w:tbl>" + p("b")},
      {"control paragraph changed", p("a") + control(p("x") + p("y")), p("a") + control(p("x") + p("z"))},
      {"control paragraph appended", p("a") + control(p("x")), p("a") + control(p("x") + p("y") + p("w"))},
      {"control paragraph deleted at its end", p("a") + control(p("x") + p("y")), p("a") + control(p("x"))},
      {"control paragraph deleted after whitespace", p("a") + control(p("x") + "\n" + p("y")),
       p("a") + control(p("x"))},
      {"with final section", p("a") + p("b") + sect, p("a") + p("c") + p("d") + sect},
      // Pairs whose boundary structures differ are deleted and inserted whole.
      {"bookmark lost beside changed text", p("a") + bookmark, p("a") + p("y")},
      {"bookmark lost in the middle", p("a") + bookmark + p("c"), p("a") + p("y") + p("c")},
      {"bookmarked empty paragraph replaced by two",
       "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"0\"/></w:p>" + sect,
       p("x") + p("y") + sect},
      {"hyperlink gained", p("a") + p("link"), p("a") + link},
      // No mark before the one-sided paragraphs to carry their revision.
      {"appended after a table", p("a") + table, p("a") + table + p("b") + p("c")},
      {"deleted after a table", p("a") + table + p("b") + sect, p("a") + table + sect},
      {"moved after a table", p("b") + p("a") + table, p("a") + table + p("b")},
      {"appended after a range end", p("a") + "<w:bookmarkEnd w:id=\"3\"/>" + sect,
       p("a") + "<w:bookmarkEnd w:id=\"3\"/>" + p("b") + p("c") + sect},
      {"appended after a table and a range end", p("a") + table + "<w:bookmarkEnd w:id=\"3\"/>",
       p("a") + table + "<w:bookmarkEnd w:id=\"3\"/>" + p("b")},
      {"appended after a content control", p("a") + control(p("x")), p("a") + control(p("x")) + p("b")},
      {"deleted before a table at the start", p("a") + p("b") + table + sect, table + sect},
      {"deleted before a range start", p("a") + "<w:bookmarkStart w:id=\"3\" w:name=\"k\"/>" + p("b") + p("c"),
       "<w:bookmarkStart w:id=\"3\" w:name=\"k\"/>" + p("b") + p("c")},
      {"only item inserted", "", p("b")},
      {"every item deleted", p("a") + p("b") + sect, sect},
      // A marker among deleted paragraphs does not split their group: both go whole
      // before the table.
      {"deleted around a kept range marker before a table", p("a") + "<w:bookmarkEnd w:id=\"3\"/>" + p("b", kCentred) + table + sect,
       "<w:bookmarkEnd w:id=\"3\"/>" + table + sect},
      // A pair written as one that went and one that came is no move, whatever its
      // signatures say (corpus golden image: a formatted empty run in a simple field),
      // also when a paragraph is appended after it.
      {"field paragraph split in place before an appended one",
       p("x") + "<w:p>" + std::string(kCentred) + "<w:fldSimple w:instr=\"REF b\"/></w:p>",
       p("x") + "<w:p>" + std::string(kCentred) +
           "<w:fldSimple w:instr=\"REF b\"><w:r><w:rPr><w:b/></w:rPr></w:r></w:fldSimple></w:p>" + p("added")},
      // Nor of another split pair whose signature agrees (the instructions differ).
      {"two field paragraphs split in place before an appended one",
       p("x") + "<w:p><w:fldSimple w:instr=\"REF a\"/></w:p><w:p><w:fldSimple w:instr=\"REF b\"/></w:p>",
       p("x") + "<w:p><w:fldSimple w:instr=\"REF a\"><w:r><w:rPr><w:b/></w:rPr></w:r></w:fldSimple></w:p>"
                "<w:p><w:fldSimple w:instr=\"REF b\"><w:r><w:rPr><w:b/></w:rPr></w:r></w:fldSimple></w:p>" + p("added")},
      // A section's retained children have no change record: the break paragraph is
      // written as one that went and one that came (corpus sct-section-props).
      {"section break naming other printer settings",
       p("a") + "<w:p><w:pPr><w:sectPr><w:printerSettings r:id=\"rId5\"/></w:sectPr></w:pPr></w:p>" + p("b") + sect,
       p("a") + "<w:p><w:pPr><w:sectPr><w:printerSettings r:id=\"rId6\"/></w:sectPr></w:pPr></w:p>" + p("b") + sect},
      {"deleted after two range markers", p("a") + "<w:bookmarkEnd w:id=\"3\"/><w:proofErr w:type=\"gramEnd\"/>" + p("b"),
       p("a") + "<w:bookmarkEnd w:id=\"3\"/><w:proofErr w:type=\"gramEnd\"/>"},
  };
  // The trace adds the case name to a failure message, since the assertions sit in a shared helper
  // and would otherwise all point to the same place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    body_marks_round_trip(c.base, c.edited);
  }
}

// A field cannot be revised inside a paragraph unless its run alignment pairs it with
// its equal; a pair whose alignment leaves a field on one side (the paragraph gained or
// lost it, or the body alignment paired the field's paragraph with another one) is
// written as the base paragraph deleted and the edited one inserted, under every
// granularity.
TEST(BodyMarks, PairsThatLeaveAFieldOnOneSideAreWrittenWhole) {
  // A field made of five runs, from its begin character to its end character. The simple field
  // below is the single-element form, and the cases use both because they reach the model by
  // different markup.
  const std::string field_runs =
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> REF k \\h </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>TITLE</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  const std::string simple_field = "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple>";
  const std::string link = "<w:hyperlink w:anchor=\"k\"><w:r><w:t>see</w:t></w:r></w:hyperlink>";
  const auto control = [](std::string_view content) {
    return str_cat({"<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>", content, "</w:sdtContent></w:sdt>"});
  };
  // The arguments are not in document order: before goes first in the paragraph, then the text
  // run, then rest. Cases with a hyperlink pass it as before, which leaves the field after the
  // text.
  const auto with = [](std::string_view text, std::string_view rest, std::string_view before = "") {
    return str_cat({"<w:p>", before, "<w:r><w:t>", text, "</w:t></w:r>", rest, "</w:p>"});
  };
  // Puts bold properties into each run that opens with a plain run tag, the runs holding field
  // characters included. The search moves on by the five characters of that tag and lands on the
  // inserted properties, whose own tag does not match the search text, so no run is handled twice.
  const auto bold = [](std::string runs) {
    for (size_t at = 0; (at = runs.find("<w:r>", at)) != std::string::npos; at += 5) {
      runs.insert(at + 5, "<w:rPr><w:b/></w:rPr>");
    }
    return runs;
  };
  // A one-row table of one cell per content.
  const auto table = [](std::string_view first, std::string_view second = "") {
    std::string row = str_cat({"<w:tc>", first, "</w:tc>"});
    // An empty second content gives a row of one cell. The grid has two columns either way, so the
    // grid is equal on both sides and is not what a case tests.
    if (!second.empty()) row += str_cat({"<w:tc>", second, "</w:tc>"});
    return str_cat({"<w:tbl><w:tblGrid><w:gridCol w:w=\"100\"/><w:gridCol w:w=\"100\"/></w:tblGrid><w:tr>", row,
                    "</w:tr></w:tbl>"});
  };
  struct Case {
    std::string name, base, edited;
  };
  // In most of these cases the field stands on one side only, or is paired with a paragraph that
  // is not its own. The unchanged paragraphs around it show whether the whole-paragraph deletion
  // and insertion spill over onto neighbours, for instance by joining two paragraphs on
  // resolution.
  const Case cases[] = {
      {"field gained", p("a") + p("x"), p("a") + with("x", field_runs)},
      {"field lost by a reworded paragraph", p("a") + with("x", field_runs), p("a") + p("y")},
      {"simple field lost by a reworded paragraph", p("a") + with("x", simple_field), p("a") + p("y")},
      // The empty paragraph before the field's one is deleted, and the alignment pairs
      // it with the reworded field paragraph.
      {"reworded after a deleted empty paragraph", p("a") + "<w:p/>" + with("x", field_runs),
       p("a") + with("y", field_runs)},
      {"reworded after a deleted paragraph", p("a") + p("b") + with("x", simple_field) + p("c"),
       p("a") + with("y", simple_field) + p("c")},
      // A hyperlink makes these paragraphs ones rebuilt around their runs.
      {"field gained beside a hyperlink", p("a") + with("x", "", link), p("a") + with("x", field_runs, link)},
      {"field lost beside a hyperlink", p("a") + with("x", field_runs, link) + p("b"),
       p("a") + with("y", "", link) + p("b")},
      // Paragraphs inside a block content control are paired the same way.
      {"field lost in a control", p("a") + control(with("x", field_runs) + p("m")) + p("b"),
       p("a") + control(p("y") + p("m")) + p("b")},
      {"reworded after a deleted paragraph in a control", p("a") + control(p("q") + with("x", simple_field)),
       p("a") + control(with("y", simple_field))},
      // Cells pair their paragraphs one by one; the split copies change the cell's count
      // of paragraphs, and the last one's mark ends the cell.
      {"field lost in a cell's only paragraph", p("a") + table(with("x", field_runs)) + p("b"),
       p("a") + table(p("y")) + p("b")},
      {"field gained in a cell's first paragraph", p("a") + table(p("x") + p("m")),
       p("a") + table(with("x", field_runs) + p("m"))},
      {"simple field lost in a cell's last paragraph", p("a") + table(p("m") + with("x", simple_field)) + p("b"),
       p("a") + table(p("m") + p("y")) + p("b")},
      {"field lost in a cell whose last paragraph changes alignment",
       p("a") + table("<w:p>" + std::string(kCentred) + "<w:r><w:t>x</w:t></w:r>" + field_runs + "</w:p>") + p("b"),
       p("a") + table(p("y", kRight)) + p("b")},
      {"field lost in two cells of a row", p("a") + table(with("x", field_runs), with("z", simple_field)) + p("b"),
       p("a") + table(p("y"), p("w")) + p("b")},
      {"field lost after a nested table", p("a") + table(table(p("n")) + with("x", field_runs)) + p("b"),
       p("a") + table(table(p("n")) + p("y")) + p("b")},
      // A field's run formatted otherwise: no record of a field pair carries it.
      {"field's runs made bold", p("a") + with("x", field_runs) + p("b"),
       p("a") + with("x", bold(field_runs)) + p("b")},
      {"field's runs made bold in a cell", p("a") + table(with("x", field_runs)) + p("b"),
       p("a") + table(with("x", bold(field_runs))) + p("b")},
  };
  // The granularity decides how finely run text is compared. A field on one side has to lead to
  // the same whole-paragraph result for all three settings, even where the text beside it could be
  // split into words or characters.
  for (const ComparisonGranularity granularity :
       {ComparisonGranularity::WholeRun, ComparisonGranularity::Words, ComparisonGranularity::Characters}) {
    // A scoped enumeration has no stream output of its own, so the trace shows its number.
    SCOPED_TRACE(static_cast<int>(granularity));
    RevisionWriteContext context = body_marks_context();
    context.options.granularity = granularity;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The helper hands a copy of the context to each marking, so one case does not use up ids
      // for the next.
      body_marks_round_trip(c.base, c.edited, context);
    }
  }
}

// A hyperlink inside a hyperlink, and a simple field inside one, are no runs of the
// model but unread pieces of the outer hyperlink: the runs around them are still the
// model's, and a paragraph holding them is revised in place.
TEST(BodyMarks, HyperlinksHoldingUnreadContent) {
  const auto link = [](std::string_view content) {
    return str_cat({"<w:hyperlink w:anchor=\"k\">", content, "</w:hyperlink>"});
  };
  // The texts here begin or end with a space, or are nothing but a space, so they need xml:space
  // to keep it.
  const auto r = [](std::string_view text, std::string_view r_pr = "") {
    return str_cat({"<w:r>", r_pr, "<w:t xml:space=\"preserve\">", text, "</w:t></w:r>"});
  };
  const std::string field = "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple>";
  // Builds an outer hyperlink with two runs, the text and a space, followed by a second hyperlink
  // with its own run. The runs before the inner link are the ones the model reads.
  const auto nested = [&](std::string_view outer, std::string_view inner = "1") {
    return str_cat({"<w:p>", link(str_cat({r(outer), r(" "), link(r(inner))})), "</w:p>"});
  };
  // One run stands before the link and one inside it, ahead of the field, so a case can change the
  // text on either side of the link's boundary while the field stays equal.
  const auto with_field = [&](std::string_view before, std::string_view inside) {
    return str_cat({"<w:p>", r(before), link(str_cat({r(inside), field})), "</w:p>"});
  };
  struct Case {
    std::string name, base, edited;
  };
  // The first three cases change text or formatting within a paired paragraph. The next two have
  // the whole paragraph on one side, and the last two change a run near a simple field.
  const Case cases[] = {
      {"outer link reworded", p("a") + nested("short words") + p("b"), p("a") + nested("long words") + p("b")},
      {"outer link made bold", nested("short words"),
       "<w:p>" + link(r("short words", "<w:rPr><w:b/></w:rPr>") + r(" ") + link(r("1"))) + "</w:p>"},
      {"inner link reworded", p("a") + nested("short") + p("b"), p("a") + nested("short", "2") + p("b")},
      {"nested link deleted", p("a") + nested("short") + p("b"), p("a") + p("b")},
      {"nested link inserted", p("a") + p("b"), p("a") + nested("short") + p("b")},
      {"run before a field in a link reworded", with_field("a ", "see "), with_field("b ", "see ")},
      {"run beside a field in a link reworded", with_field("a ", "see "), with_field("a ", "look ")},
  };
  // Word and character units cut runs; side by side runs of one formatting read as one.
  const auto joined = [](std::vector<std::string> items) {
    // Drops the xml:space attribute first, so the pattern below has a single spelling of the text
    // tag to match. The patterns are static so that they are built once and not for each item.
    static const std::regex kText("<w:t(?: xml:space=\"preserve\")?>");
    // Group 1 is the opening of the first run up to its text, group 2 its properties or nothing,
    // and group 3 the text. The back-reference to group 2 lets two runs join only when their
    // properties are spelled the same, so a bold run stays apart from a plain one.
    static const std::regex kCut("(<w:r>((?:<w:rPr>(?:(?!</w:rPr>).)*</w:rPr>)?)<w:t>)([^<]*)</w:t></w:r><w:r>\\2<w:t>");
    for (std::string& item : items) {
      item = std::regex_replace(item, kText, "<w:t>");
      // A pass cannot join a run it has just joined, because the search resumes after the match.
      // Runs holding a, b and c become ab and c in the first pass and abc in the second; a further
      // pass changes nothing and ends the loop.
      for (std::string last; last != item;) {
        last = item;
        // Keeps the first run's opening and text and drops the boundary. Two runs holding on and e
        // become one run holding one, closed by the second run's end tags.
        item = std::regex_replace(item, kCut, "$1$3");
      }
    }
    return items;
  };
  for (const ComparisonGranularity granularity :
       {ComparisonGranularity::WholeRun, ComparisonGranularity::Words, ComparisonGranularity::Characters}) {
    SCOPED_TRACE(static_cast<int>(granularity));
    RevisionWriteContext context = body_marks_context();
    context.options.granularity = granularity;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // These cases are marked with a source only; the loop below does the work of the round-trip
      // helper by hand, because both sides have to be joined before they are compared.
      const BodyMarksRun run = body_marks_mark(c.base, c.edited, true, context);
      ASSERT_EQ(run.error, "");
      for (const bool reject : {false, true}) {
        SCOPED_TRACE(reject ? "rejected" : "accepted");
        const revision_test::ResolvedText resolved = revision_test::resolve_text(body_marks_document(run.marked), reject);
        ASSERT_TRUE(resolved.ok) << resolved.text;
        // The expected side is joined as well, since the fixtures themselves put runs of equal
        // formatting next to each other, such as the link text and the space after it.
        EXPECT_EQ(joined(body_marks_written(body_marks_body(revision_test::body_content(resolved.text)))),
                  joined(body_marks_written(body_marks_body(reject ? c.base : c.edited))))
            << run.marked;
      }
    }
  }
}

// Nested tables are marked through the cells, as deep as the table reader reads them.
TEST(BodyMarks, NestedTablesAtTheReadersCap) {
  // The loop runs from 0 up to and including the cap, so it builds one table more than
  // kMaxTableDepth. Each level closes with an empty paragraph because a table cell has to end with
  // one.
  const auto nested = [](std::string_view text) {
    std::string open;
    std::string close;
    for (size_t depth = 0; depth <= oxml::kMaxTableDepth; ++depth) {
      open += "<w:tbl><w:tblGrid><w:gridCol w:w=\"10\"/></w:tblGrid><w:tr><w:tc>";
      close = "<w:p/></w:tc></w:tr></w:tbl>" + close;
    }
    return str_cat({p("a"), open, p(text), close, p("b")});
  };
  // Checks that the reader takes the fixture as three items, paragraph, table and paragraph. If
  // the nesting were too deep to read, body_marks_body would give an empty body and the round trip
  // would compare nothing.
  ASSERT_EQ(body_marks_body(nested("x")).items.size(), 3u);
  body_marks_round_trip(nested("x"), nested("y"));
}

TEST(BodyMarks, IdenticalStoriesKeepTheSourceAndTakeNoId) {
  // The newline stands between the two paragraphs and belongs to neither, so output equal to this
  // text shows that the source is handed back as it was, whitespace included.
  const std::string base = p("a") + "\n" + p("b");
  RevisionWriteContext context = body_marks_context();
  const oxml::CT_Body b = body_marks_body(base);
  auto spans = top_level_element_spans(base, "w");
  ASSERT_TRUE(spans.ok());
  std::vector<ComparisonDiagnostic> diagnostics;
  // Calls the marker directly and not through body_marks_mark, whose by-value context would hide
  // the id counter checked below. The same body serves as both sides.
  auto marked = mark_body_revisions(b, b, "body", ComparisonSource{base, *spans}, context, diagnostics);
  ASSERT_TRUE(marked.ok()) << error_text(marked.error());
  EXPECT_EQ(*marked, base);
  // The counter starts at 0, so a value still at 0 means that no revision id was taken.
  EXPECT_EQ(context.revision_ids.next_id, 0);
}

// The first paragraph moves to the end, so its two halves are written far apart: the source before
// b and c, the target after them.
TEST(BodyMarks, MovesShareOneIdTakenFirst) {
  const BodyMarksRun run = body_marks_mark(p("a") + p("b") + p("c"), p("b") + p("c") + p("a"), true);
  ASSERT_EQ(run.error, "");
  // The move pair takes id 0 before anything else; both sides carry it.
  EXPECT_NE(run.marked.find("<w:moveFrom w:id=\"0\""), std::string::npos) << run.marked;
  // The target is written last. It can carry id 0 only if the pair's id was fixed before writing
  // began, and the shared id is what ties the two halves together.
  EXPECT_NE(run.marked.find("<w:moveTo w:id=\"0\""), std::string::npos) << run.marked;
}

// A refusal has to name the right reason, so the full error text is compared. The cases keep apart
// insertion, deletion and move at body level, and the separate message for children of a control.
TEST(BodyMarks, RefusesWhatItCannotMark) {
  const std::string control = "<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>" + p("s") +
                              "</w:sdtContent></w:sdt>";
  const std::string table = "<w:tbl><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid>"
                            "<w:tr><w:tc><w:p><w:r><w:t>c1</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
  struct Case {
    std::string name, base, edited, error;
  };
  // Indexes in the reported paths count from 0 among all siblings, whatever their kind. In
  // body/content-control[1]/content[1], the control is item 1 because the paragraph a is item 0,
  // and the table is child 1 because the paragraph s is child 0.
  const Case cases[] = {
      {"inserted control", p("a"), p("a") + control + p("b"),
       "comparison cannot insert an unmatched content-control or opaque body node"},
      {"deleted control", p("a") + control + p("b"), p("a") + p("b"),
       "comparison cannot delete an unmatched content-control or opaque body node"},
      {"deleted empty control", p("a") + "<w:sdt><w:sdtPr><w:tag w:val=\"e\"/></w:sdtPr><w:sdtContent/></w:sdt>" + p("b"),
       p("a") + p("b"), "comparison cannot delete an unmatched content-control or opaque body node"},
      // A control lined up with a paragraph went, and the paragraph came: the control is
      // refused as a deleted one, whatever it holds (here a control of its own).
      {"control holding a control replaced by a paragraph",
       "<w:sdt><w:sdtPr><w:tag w:val=\"o\"/></w:sdtPr><w:sdtContent>" + p("r") + control + p("t") +
           "</w:sdtContent></w:sdt>",
       p("n"), "comparison cannot delete an unmatched content-control or opaque body node"},
      {"paragraph replaced by a control", p("n"), control,
       "comparison cannot insert an unmatched content-control or opaque body node"},
      // Inside a control, a nested one on a single side is refused the same way.
      {"control inside a control inserted",
       "<w:sdt><w:sdtPr><w:tag w:val=\"o\"/></w:sdtPr><w:sdtContent>" + p("r") + p("t") + "</w:sdtContent></w:sdt>",
       "<w:sdt><w:sdtPr><w:tag w:val=\"o\"/></w:sdtPr><w:sdtContent>" + p("r") + control + p("t") +
           "</w:sdtContent></w:sdt>",
       "comparison cannot add or remove an unmatched cell or nested content control"},
      {"control inside a control deleted",
       "<w:sdt><w:sdtPr><w:tag w:val=\"o\"/></w:sdtPr><w:sdtContent>" + p("r") + control + p("t") +
           "</w:sdtContent></w:sdt>",
       "<w:sdt><w:sdtPr><w:tag w:val=\"o\"/></w:sdtPr><w:sdtContent>" + p("r") + p("t") + "</w:sdtContent></w:sdt>",
       "comparison cannot add or remove an unmatched cell or nested content control"},
      // One that moved is refused as a move.
      {"control moved", control + p("a") + p("b"), p("a") + p("b") + control,
       "comparison cannot move a content-control or opaque body node"},
      // Inside a control, a table lined up with an unread block cannot be revised.
      {"a control's table replaced by an unread block",
       p("a") + "<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>" + p("s") + table + "</w:sdtContent></w:sdt>",
       p("a") + "<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>" + p("s") + "<w:altChunk r:id=\"rId4\"/>" +
           "</w:sdtContent></w:sdt>",
       "comparison cannot revise incompatible content-control children at body/content-control[1]/content[1]"},
      // Retained blocks other than range markers may hold content a revision cannot carry.
      {"inserted opaque block", p("a") + p("b"), p("a") + "<w:altChunk r:id=\"rId4\"/>" + p("b"),
       "comparison cannot insert an unmatched content-control or opaque body node"},
      {"deleted marker with content", p("a") + "<w:bookmarkStart w:id=\"1\" w:name=\"k\">x</w:bookmarkStart>" + p("b"),
       p("a") + p("b"), "comparison cannot delete an unmatched content-control or opaque body node"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BodyMarksRun run = body_marks_mark(c.base, c.edited, true);
    // A case that is marked instead of refused leaves the error empty, and the streamed text then
    // shows what was written.
    EXPECT_EQ(run.error, c.error) << run.marked;
  }
}

// No revision can carry a range marker standing between block items: one on a single
// side is kept where it stands, once.
TEST(BodyMarks, RangeMarkersOnOneSideStay) {
  // Start and end carry the same id because that is how a bookmark's two markers are matched.
  const std::string start = "<w:bookmarkStart w:id=\"3\" w:name=\"k\"/>";
  const std::string end = "<w:bookmarkEnd w:id=\"3\"/>";
  struct Case {
    std::string name, base, edited, marked;
  };
  // The expected text has no revision element at all. In the moved case the marker keeps the place
  // it has in the base and is not written again at the end, where the edited side has it; a second
  // copy would give two starts with one id.
  const Case cases[] = {
      {"deleted", p("a") + start + p("b") + end, p("a") + p("b"), p("a") + start + p("b") + end},
      {"inserted", p("a") + p("b"), p("a") + start + p("b") + end, p("a") + start + p("b") + end},
      {"moved", start + p("a") + p("b"), p("a") + p("b") + start, start + p("a") + p("b")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected text is exact, so the output must be the same whether it is copied from the
    // source or written from the model.
    for (const bool with_source : {true, false}) {
      const BodyMarksRun run = body_marks_mark(c.base, c.edited, with_source);
      ASSERT_EQ(run.error, "");
      EXPECT_EQ(run.marked, c.marked);
    }
  }
  // Nor does a marker only the edited side has (corpus table_captions_no_field: a start
  // carried out of a removed paragraph): accepting leaves no empty paragraph behind.
  {
    const std::string table = "<w:tbl><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid>"
                              "<w:tr><w:tc><w:p><w:r><w:t>c1</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    // The bookmark starts inside the paragraph a, which goes together with the centred paragraph
    // b; the end marker after the table is common to both sides.
    const std::string base = "<w:p>" + start + "<w:r><w:t>a</w:t></w:r></w:p>" + p("b", kCentred) + table + end;
    // The start now stands alone before the table. An empty paragraph left over from the deleted
    // ones would appear in the accepted body as an extra item and fail the comparison.
    const std::string edited = start + table + end;
    const BodyMarksRun marked = body_marks_mark(base, edited, true);
    ASSERT_EQ(marked.error, "");
    // Only acceptance is checked here. The marker is kept without a revision, so there is nothing
    // in it that a rejection could undo.
    const revision_test::ResolvedText accepted = revision_test::resolve_text(body_marks_document(marked.marked), false);
    ASSERT_TRUE(accepted.ok) << accepted.text;
    EXPECT_EQ(body_marks_written(body_marks_body(revision_test::body_content(accepted.text))),
              body_marks_written(body_marks_body(edited)))
        << marked.marked;
  }
  // A paragraph deleted beside a deleted marker is still a revision.
  const BodyMarksRun run = body_marks_mark(p("a") + start + p("b") + p("c"), p("a") + p("c"), true);
  ASSERT_EQ(run.error, "");
  // A w:del inside the paragraph mark's run properties records the mark itself as deleted, which
  // is what makes the paragraph disappear on acceptance. The search text begins with the marker,
  // so it also proves that the marker comes right before the deleted paragraph.
  EXPECT_NE(run.marked.find(start + "<w:p><w:pPr><w:rPr><w:del "), std::string::npos) << run.marked;
}

// These pairs line up but differ in structure, and the error names where. A whole table row can be
// added or deleted, as the round-trip cases show, whereas a different number of cells in a row or
// of paragraphs in a cell is refused.
TEST(BodyMarks, RefusesStructuresItCannotRevise) {
  // The paragraph before the table makes the table item 1 of the body, which is the index the
  // errors carry.
  const auto table = [](std::string_view width, std::string_view cells) {
    return str_cat({p("a"), "<w:tbl><w:tblGrid><w:gridCol w:w=\"", width, "\"/></w:tblGrid><w:tr>", cells,
                    "</w:tr></w:tbl>", p("b")});
  };
  const std::string cell = "<w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc>";
  // The tag is the same on both sides and the content too, so the alias is the one difference.
  const auto control = [](std::string_view alias) {
    return str_cat({p("a"), "<w:sdt><w:sdtPr><w:alias w:val=\"", alias, "\"/><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>",
                    p("s"), "</w:sdtContent></w:sdt>", p("b")});
  };
  struct Case {
    std::string name, base, edited, error;
  };
  // Each pair changes a single thing: the column width, the number of cells, the number of
  // paragraphs in the cell, or the alias. The path goes down as far as the element that cannot be
  // revised and no further, so a cell count is reported at the row and a paragraph count at the
  // cell.
  const Case cases[] = {
      {"grid width changed", table("100", cell), table("200", cell),
       "comparison cannot revise a table grid change at body/table[1]"},
      {"cell added", table("100", cell), table("100", cell + cell),
       "comparison cannot revise row boundary structures at body/table[1]/row[0]"},
      {"paragraph added in a cell", table("100", cell),
       table("100", "<w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p><w:p/></w:tc>"),
       "comparison cannot revise cell boundary structures at body/table[1]/row[0]/cell[0]"},
      {"control alias changed", control("one"), control("two"),
       "comparison cannot revise content-control properties at body/content-control[1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(body_marks_mark(c.base, c.edited, true).error, c.error);
  }
}

// Under word granularity a changed word splits its run; both resolutions still give
// back the two sides, hyperlink markup included.
TEST(BodyMarks, WordUnitsResolveToBothSides) {
  // The two sides share the words before and after the changed one, so two against six is the
  // whole difference to be marked.
  const std::string base = p("a") + "<w:p><w:hyperlink w:anchor=\"h\"><w:r><w:t xml:space=\"preserve\">one two three</w:t>"
                           "</w:r></w:hyperlink></w:p>" + p("b");
  const std::string edited = p("a") + "<w:p><w:hyperlink w:anchor=\"h\"><w:r><w:t xml:space=\"preserve\">one six three</w:t>"
                             "</w:r></w:hyperlink></w:p>" + p("b");
  RevisionWriteContext context = body_marks_context();
  context.options.granularity = ComparisonGranularity::Words;
  const BodyMarksRun run = body_marks_mark(base, edited, true, context);
  ASSERT_EQ(run.error, "");
  // The link's opening tag must come through unchanged, since the revision belongs to a word
  // inside the link and not to the link itself.
  EXPECT_NE(run.marked.find("<w:hyperlink w:anchor=\"h\">"), std::string::npos) << run.marked;
  // The search text runs from the end of the opening tag to the closing tag, so the deleted text
  // has to be exactly the word, without a space or a neighbouring word.
  EXPECT_NE(run.marked.find(">two</w:delText>"), std::string::npos) << run.marked;
  for (const bool reject : {false, true}) {
    SCOPED_TRACE(reject ? "rejected" : "accepted");
    const revision_test::ResolvedText resolved = revision_test::resolve_text(body_marks_document(run.marked), reject);
    ASSERT_TRUE(resolved.ok) << resolved.text;
    // Splitting leaves the text in several runs, so the sides are compared by text.
    std::string text;
    for (const oxml::BodyItem& item : body_marks_body(revision_test::body_content(resolved.text)).items) {
      // std::get throws if an item is not a paragraph, which holds the resolved body to paragraphs
      // alone. The expected text below also shows that the runs inside the hyperlink are among the
      // paragraph's runs.
      for (const oxml::CT_R& r : std::get<oxml::CT_P>(item).runs) {
        for (const oxml::RunContent& c : r.content) {
          // Only text content is added; other run content is passed over.
          if (const auto* t = std::get_if<oxml::RunText>(&c)) text += t->value.text;
        }
      }
      // The bar after each paragraph makes a lost, extra or joined paragraph visible in the
      // compared string.
      text += "|";
    }
    EXPECT_EQ(text, reject ? "a|one two three|b|" : "a|one six three|b|") << run.marked;
  }
}

// The text of a story in document order: run text, "[" and "]" around an inline content
// control, "|" after every paragraph.
std::string body_marks_ordered_text(std::string_view xml) {
  std::string out;
  size_t at = 0;
  // Goes from one tag to the next. A paragraph with a run holding one, a control holding in and a
  // run holding two comes out as one[in]two followed by a bar.
  while ((at = xml.find('<', at)) != std::string_view::npos) {
    const size_t close = xml.find('>', at);
    if (close == std::string_view::npos) break;
    const std::string_view tag = xml.substr(at, close + 1 - at);
    // The tag must be exactly w:t or be followed by a space and attributes, so w:tbl, w:tc and the
    // like are not taken for text.
    if (tag.starts_with("<w:t>") || tag.starts_with("<w:t ")) {
      const size_t end = xml.find("</w:t>", close);
      out.append(xml.substr(close + 1, end - close - 1));
      // Goes on from the closing text tag, which matches none of the tests below and is stepped
      // over in the next round. The text is copied as it stands in the XML, with entities left
      // undecoded on both sides alike.
      at = end;
      continue;
    }
    // The same care as for text: w:sdtPr and w:sdtContent start with the same letters and must not
    // open a bracket.
    if (tag.starts_with("<w:sdt>") || tag.starts_with("<w:sdt ")) out += '[';
    if (tag == "</w:sdt>") out += ']';
    if (tag == "</w:p>") out += '|';
    at = close + 1;
  }
  return out;
}

// A paragraph's inline content control holds its place among the paragraph's text when
// the runs or words around it or inside it change: nothing is paired across it, and
// what only the edited side holds after it is written after it, under every
// granularity.
TEST(BodyMarks, InlineControlsKeepTheirPlace) {
  // The control has the same tag on both sides and holds one run, so a case can change its text
  // without touching its properties.
  const auto control = [](std::string_view text) {
    return str_cat({"<w:sdt><w:sdtPr><w:tag w:val=\"i\"/></w:sdtPr><w:sdtContent><w:r><w:t xml:space=\"preserve\">",
                    text, "</w:t></w:r></w:sdtContent></w:sdt>"});
  };
  const auto r = [](std::string_view text) {
    return str_cat({"<w:r><w:t xml:space=\"preserve\">", text, "</w:t></w:r>"});
  };
  const auto para = [](std::string_view content) { return str_cat({"<w:p>", content, "</w:p>"}); };
  struct Case {
    std::string name, base, edited;
  };
  // The edits sit right at the control's borders, where text could slip to the wrong side. With
  // new put at the start of the run after the control, accepting must give one [in] new three;
  // text written before the control would read one new [in] three.
  const Case cases[] = {
      {"word after the control changed", para(r("one two ") + control("in") + r(" three four")),
       para(r("one two ") + control("in") + r(" three five"))},
      {"word before the control changed", para(r("one two ") + control("in") + r(" three")),
       para(r("one six ") + control("in") + r(" three"))},
      {"word inside the control changed", para(r("one ") + control("in here") + r(" three")),
       para(r("one ") + control("out here") + r(" three"))},
      {"word put at the start of the run after the control", para(r("one ") + control("in") + r(" three")),
       para(r("one ") + control("in") + r(" new three"))},
      {"word put at the end of the run before the control", para(r("one ") + control("in") + r(" three")),
       para(r("one new ") + control("in") + r(" three"))},
      {"run after the control deleted", para(r("one ") + control("in") + r(" three")),
       para(r("one ") + control("in"))},
      {"run after the control inserted", para(r("one ") + control("in")),
       para(r("one ") + control("in") + r(" three"))},
      {"run before the control inserted", para(control("in") + r(" three")),
       para(r("one ") + control("in") + r(" three"))},
      {"control gained", para(r("one three")), para(r("one ") + control("in") + r(" three"))},
  };
  // Finer units give more chances to pair equal text across the control, such as a single space on
  // each side of it, so the place has to hold for all three granularities.
  for (const ComparisonGranularity granularity :
       {ComparisonGranularity::WholeRun, ComparisonGranularity::Words, ComparisonGranularity::Characters}) {
    SCOPED_TRACE(static_cast<int>(granularity));
    RevisionWriteContext context = body_marks_context();
    context.options.granularity = granularity;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Loops over both ways of marking itself instead of calling the round-trip helper, which
      // compares items run by run and would fail on runs split into words or characters.
      for (const bool with_source : {true, false}) {
        const std::string base = p("a") + c.base + p("b");
        const std::string edited = p("a") + c.edited + p("b");
        const BodyMarksRun run = body_marks_mark(base, edited, with_source, context);
        ASSERT_EQ(run.error, "");
        for (const bool reject : {false, true}) {
          SCOPED_TRACE(reject ? "rejected" : "accepted");
          const revision_test::ResolvedText resolved =
              revision_test::resolve_text(body_marks_document(run.marked), reject);
          ASSERT_TRUE(resolved.ok) << resolved.text;
          // Compares text in document order, with the brackets showing where the control stands.
          // In the control gained case, the base has no brackets, so rejecting must remove the
          // control's wrapper along with its text.
          EXPECT_EQ(body_marks_ordered_text(revision_test::body_content(resolved.text)),
                    body_marks_ordered_text(reject ? base : edited))
              << "marked: " << run.marked;
        }
      }
    }
  }
}

TEST(BodyMarks, EditedRelationshipIdsAreRemapped) {
  const std::string base = p("a") + p("c");
  // The hyperlink exists on the edited side alone, so its relationship id belongs to the edited
  // package and would point to something else, or to nothing, in the base one.
  const std::string edited =
      p("a") + "<w:p><w:hyperlink r:id=\"rId7\"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>" + p("c");
  RevisionWriteContext context = body_marks_context();
  // Maps the edited id to the one the output must use, so the inserted hyperlink has to carry
  // rId21.
  context.relationship_id_remap = {{"rId7", "rId21"}};
  const BodyMarksRun run = body_marks_mark(base, edited, true, context);
  ASSERT_EQ(run.error, "");
  EXPECT_NE(run.marked.find("r:id=\"rId21\""), std::string::npos) << run.marked;
  // The new id does not contain the old one as a substring, so this search finds just an id that
  // was left unmapped.
  EXPECT_EQ(run.marked.find("rId7"), std::string::npos) << run.marked;
}

}  // namespace
}  // namespace tavro::document

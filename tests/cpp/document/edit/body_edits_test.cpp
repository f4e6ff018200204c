/*
 * Edits runs, paragraphs and cell content in place and compares the result with a compact model
 * dump, with the written XML, or with both. Inputs are built by hand or parsed from
 * WordprocessingML snippets that helpers wrap in the markup the readers need. The dump exposes how
 * the model is arranged, such as the positions of kept fragments, while the XML shows what the
 * writer makes of it. The last two tests look up paragraphs and tables for editing, which must
 * empty both layout caches and count blocks in the same order as the read-only lookups.
 */
#include "document/edit/body_edits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/str_cat.h"
#include "document/edit/block_navigation.h"
#include "document/stories/accepted_text.h"
#include "oxml/body/document_part.h"
#include "oxml/body/fragment_readers.h"
#include "oxml/body/paragraph_writer.h"
#include "support/model_dump.h"
#include "xml/writer.h"

namespace tavro::document {
namespace body_edits_test {

using oxml::testing::dump_paragraph;
using oxml::testing::dump_run;

// The snippets use the w: prefix without declaring it, so the wrapping start tag has to carry this
// declaration. It does not show up in the expected paragraph XML, because there only the paragraph
// element itself is written.
constexpr std::string_view kWDecl = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// Wraps the given children in a w:r element and parses that. EXPECT_TRUE records a failure but
// does not return, so the last line needs its own test of ok() before taking the value; a failed
// parse yields an empty run and the caller goes on. The streamed error text is evaluated only when
// the expectation fails, so error() is not called on a good result.
oxml::CT_R read_run(std::string_view inner) {
  auto run = oxml::parse_run_fragment(str_cat({"<w:r ", kWDecl, ">", inner, "</w:r>"}), {});
  EXPECT_TRUE(run.ok()) << run.error().to_string();
  return run.ok() ? std::move(run).value() : oxml::CT_R{};
}

// Builds a paragraph with one run and no properties, which the dump shows as R(T(x);) for the text
// x.
oxml::CT_P text_paragraph(std::string text) {
  oxml::CT_P p;
  p.runs.push_back(oxml::new_text_run(std::move(text)));
  return p;
}

// The writer appends to out, so after a failed write the caller still gets whatever reached out by
// then, and its comparison fails next to the reported error.
std::string paragraph_xml(const oxml::CT_P& paragraph) {
  std::string out;
  xml::Writer w(out);
  auto written = oxml::write_paragraph(w, paragraph, std::nullopt);
  EXPECT_TRUE(written.ok()) << written.error().to_string();
  return out;
}

// Replacing the text drops the old text, tab and break items and leaves exactly one text item,
// even for an empty string. Fragments the model does not know, such as w:x, survive and keep their
// side of the content. In the dump, ",p" follows a text that starts or ends with a space; a tab
// inside the text does not bring it.
TEST(SetRunText, ContentAndFragmentPositions) {
  struct Case {
    std::string_view run;
    std::string_view text;
    std::string_view dump;
  };
  // A fragment's position is the number of modelled children before it, with the properties
  // counting as one. In the fourth case w:x follows the properties, the text and the tab, so it is
  // at 3; afterwards only the properties and the new text precede it, which makes 2. In the fifth
  // case w:y follows two texts and moves from 2 to 1, while w:x stays at 0.
  const Case cases[] = {
      {"<w:t>old</w:t>", " lead", "T( lead,p);"},
      {"<w:t>old</w:t>", "a\tb", "T(a\tb);"},  // a tab stays a character of the one item
      {"<w:t>old</w:t><w:tab/><w:br/>", "", "T();"},
      // With properties the new item is child 1: a fragment at 3 moves to 2, one at 1 stays.
      {"<w:rPr><w:b/></w:rPr><w:lastRenderedPageBreak/><w:t>a</w:t><w:tab/><w:x/>", "new",
       "rPr[bold=1];[1]<w:lastRenderedPageBreak/>;T(new);[2]<w:x/>;"},
      // Without properties a fragment before the content stays first.
      {"<w:x/><w:t>a</w:t><w:t>b</w:t><w:y/>", "c", "[0]<w:x/>;T(c);[1]<w:y/>;"},
      // The kept attribute of a replaced break must not land on the new text.
      {"<w:br w:clear=\"all\"/>", "t", "T(t);"},
  };
  // The trace is set before read_run, so a parse failure inside the helper is reported with its
  // input too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    oxml::CT_R run = read_run(c.run);
    set_run_text(run, c.text);
    EXPECT_EQ(dump_run(run), c.dump);
  }
}

// A position can carry a flag bit beside the count. The count must be adjusted without the bit and
// the bit put back: two text items become one, so 2 with the flag turns into 1 with the flag.
// Losing the bit would turn the fragment into an ordinary one.
TEST(SetRunText, KeepsTheHorizontalRuleFlag) {
  oxml::CT_R run = read_run("<w:t>a</w:t><w:t>b</w:t>");
  run.extra_xml = {"<w:pict/>"};
  // The two lists run in parallel, one position for each fragment. Position 2 puts the fragment
  // behind both text items.
  run.extra_xml_positions = {2 | oxml::kHorizontalRuleBit};
  set_run_text(run, "c");
  EXPECT_EQ(run.extra_xml_positions, std::vector<uint64_t>{1 | oxml::kHorizontalRuleBit});
}

// New properties become child 0 of the run, since w:rPr has to come first in a w:r. The fragments
// therefore each move up by one: w:x from 0 to 1 and w:y from 1 to 2. Without the shift, w:x at 0
// would stand in front of the properties.
TEST(RunPropertiesForEdit, CreatedPropertiesShiftEveryFragment) {
  oxml::CT_R run = read_run("<w:x/><w:t>a</w:t><w:y/>");
  run_properties_for_edit(run).bold = true;
  EXPECT_EQ(dump_run(run), "rPr[bold=1];[1]<w:x/>;T(a);[2]<w:y/>;");
  // Present properties are handed out as they are; nothing moves.
  run_properties_for_edit(run).italic = true;
  // A second shift would show here as positions 2 and 3.
  EXPECT_EQ(dump_run(run), "rPr[bold=1 italic=1];[1]<w:x/>;T(a);[2]<w:y/>;");
}

// Codes 0 to 3 stand for left, center, right and both; 255 and 4 remove the alignment. Clearing
// must not create properties on a paragraph that has none, while setting a value does create them.
TEST(SetParagraphAlignment, Codes) {
  oxml::CT_P p;
  set_paragraph_alignment(p, 255);  // the clearing code creates nothing
  EXPECT_FALSE(p.properties);
  set_paragraph_alignment(p, 3);
  ASSERT_TRUE(p.properties);
  EXPECT_EQ(p.properties->jc, oxml::ST_Jc::Both);
  // Indexed by the code. The loop reuses the properties made for code 3, so it also shows that a
  // new value replaces the one before.
  const oxml::ST_Jc expected[] = {oxml::ST_Jc::Left, oxml::ST_Jc::Center, oxml::ST_Jc::Right};
  for (uint8_t code = 0; code < 3; ++code) {
    set_paragraph_alignment(p, code);
    EXPECT_EQ(p.properties->jc, expected[code]);
  }
  // A kept spelling of the old value must not come back under the new one.
  p.properties->jc_token = "justify";
  set_paragraph_alignment(p, 1);
  EXPECT_EQ(paragraph_xml(p), "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>");
  p.properties->jc_token = "unknownToken";
  // Code 4 has to clear the kept token as well as the value. With nothing left to write, no w:pPr
  // element appears either.
  set_paragraph_alignment(p, 4);
  EXPECT_EQ(paragraph_xml(p), "<w:p></w:p>");
}

// An empty text still adds a run here, shown as R(T();). That differs from set_cell_text and
// push_cell_paragraph, which leave a paragraph without runs for the empty text.
TEST(AppendTextRun, AfterTheLastRunEvenWhenEmpty) {
  oxml::CT_P p = text_paragraph("a");
  append_text_run(p, "");
  append_text_run(p, "b ");
  EXPECT_EQ(dump_paragraph(p), "R(T(a);)R(T();)R(T(b ,p);)");
}

// Setting the text works on the first paragraph that is a direct item of the cell. Paragraphs
// inside a nested table do not count, so a cell holding just a table gets a new paragraph in
// front.
TEST(SetCellText, FirstDirectParagraphOrANewOne) {
  // Two paragraphs: the first holds the text in one run, the second is unchanged.
  oxml::CellContent cell;
  // Two runs and an alignment: the runs must shrink to one while the alignment stays.
  oxml::CT_P first = text_paragraph("x");
  append_text_run(first, "y");
  first.properties.emplace().jc = oxml::ST_Jc::Right;
  cell.emplace_back(std::move(first));
  cell.emplace_back(text_paragraph("second"));
  oxml::CT_P& set = set_cell_text(cell, "new");
  // Comparing addresses proves that the returned reference is the paragraph stored in the cell and
  // not a copy, so a caller can go on editing through it.
  EXPECT_EQ(&set, &std::get<oxml::CT_P>(cell[0]));
  EXPECT_EQ(dump_paragraph(set), "pPr[jc=right]R(T(new);)");
  EXPECT_EQ(dump_paragraph(std::get<oxml::CT_P>(cell[1])), "R(T(second);)");
  // The empty text leaves the paragraph without runs.
  set_cell_text(cell, "");
  EXPECT_EQ(dump_paragraph(std::get<oxml::CT_P>(cell[0])), "pPr[jc=right]");

  // A cell whose only item is a table gets a new first paragraph; the table follows.
  oxml::CellContent nested;
  nested.emplace_back(oxml::CT_Tbl{});
  set_cell_text(nested, " t");
  ASSERT_EQ(nested.size(), 2u);
  EXPECT_EQ(dump_paragraph(std::get<oxml::CT_P>(nested[0])), "R(T( t,p);)");
  EXPECT_TRUE(std::holds_alternative<oxml::CT_Tbl>(nested[1]));

  // Even for an empty text an empty cell gains a paragraph, which the function needs in order to
  // have something to return a reference to.
  oxml::CellContent empty;
  set_cell_text(empty, "");
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(dump_paragraph(std::get<oxml::CT_P>(empty[0])), "");
}

// Goes through the reader for whole documents, so the snippet is wrapped in a document and a body.
// Just the first body item is returned, as a copy that outlives the parsed document. A failed or
// empty parse gives an empty paragraph; a first item of another kind makes std::get throw.
oxml::CT_P read_paragraph(std::string_view xml) {
  auto body = oxml::read_document_part(str_cat({"<w:document ", kWDecl, "><w:body>", xml, "</w:body></w:document>"}));
  EXPECT_TRUE(body.ok()) << body.error().to_string();
  if (!body.ok() || body->body.items.empty()) return {};
  return std::get<oxml::CT_P>(body->body.items.front());
}

TEST(SetCellText, TheParagraphKeepsOnlyItsPropertiesTagAndMarks) {
  struct Case {
    std::string_view paragraph;
    std::string_view text;
    std::string_view written;
  };
  const Case cases[] = {
      // Hyperlinks, tracked changes, fields, content controls and unknown children go with
      // the runs they stood among.
      {"<w:p w:rsidR=\"00A1\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:hyperlink w:anchor=\"x\"><w:r><w:t>link</w:t>"
       "</w:r></w:hyperlink><w:r><w:t>tail</w:t></w:r><w:ins w:id=\"1\" w:author=\"a\"><w:r><w:t>i</w:t></w:r></w:ins>"
       "<w:proofErr w:type=\"spellStart\"/><w:sdt><w:sdtContent><w:r><w:t>c</w:t></w:r></w:sdtContent></w:sdt></w:p>",
       "new",
       "<w:p w:rsidR=\"00A1\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>new</w:t></w:r></w:p>"},
      // Bookmarks and comment ranges stay whole, after the new run, in their old order,
      // also those that stood past the old runs.
      {"<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:commentRangeStart w:id=\"4\"/><w:r><w:t>a</w:t></w:r>"
       "<w:r><w:t>b</w:t></w:r><w:commentRangeEnd w:id=\"4\"/><w:bookmarkEnd w:id=\"1\"/></w:p>",
       "new",
       "<w:p><w:r><w:t>new</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:commentRangeStart w:id=\"4\"/>"
       "<w:commentRangeEnd w:id=\"4\"/><w:bookmarkEnd w:id=\"1\"/></w:p>"},
      {"<w:p><w:r><w:t>a</w:t></w:r><w:commentRangeStart w:id=\"4\"/><w:r><w:t>b</w:t></w:r>"
       "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:r><w:t>c</w:t></w:r><w:commentRangeEnd w:id=\"4\"/>"
       "<w:bookmarkEnd w:id=\"1\"/></w:p>",
       "",
       "<w:p><w:commentRangeStart w:id=\"4\"/><w:bookmarkStart w:id=\"1\" w:name=\"b\"/>"
       "<w:commentRangeEnd w:id=\"4\"/><w:bookmarkEnd w:id=\"1\"/></w:p>"},
  };
  for (const Case& c : cases) {
    oxml::CellContent cell;
    cell.emplace_back(read_paragraph(c.paragraph));
    cell.emplace_back(text_paragraph("second"));
    oxml::CT_P& set = set_cell_text(cell, c.text);
    EXPECT_EQ(paragraph_xml(set), c.written) << c.paragraph;
    // Fragments and their markers are separate lists. Dropping an entry from one and not from the
    // other shows up here as a difference in length, even if the written XML looks right.
    EXPECT_EQ(set.bookmark_markers.size(), set.extra_xml.size()) << "a marker for each kept bookmark: " << c.paragraph;
    EXPECT_EQ(dump_paragraph(std::get<oxml::CT_P>(cell[1])), "R(T(second);)");
  }
}

// Marks come in pairs whose halves may sit at different levels. In the hyperlink case the start of
// bookmark 1 is inside the link and its end is in the paragraph, so dropping the link with its
// contents would leave an end without a start. Lifting the inner mark to the paragraph keeps the
// pair whole.
TEST(SetCellText, KeepsCommentReferencesAndTheMarksOfWhatGoes) {
  // Comment reference runs stay with the comment ranges, and the bookmark and comment
  // range marks nested in a hyperlink, content control, smart tag, tracked change or
  // field come up to the paragraph, all after the new run in document order.
  constexpr std::string_view kRef = "<w:r><w:rPr><w:rStyle w:val=\"CommentReference\"/></w:rPr>"
                                    "<w:commentReference w:id=\"4\"/></w:r>";
  // The paragraph and the expected XML are std::string because str_cat builds some of them at run
  // time; a string_view would point into a temporary that is gone before the loop reads it.
  struct Case {
    std::string paragraph;
    std::string_view text;
    std::string written;
  };
  const Case cases[] = {
      {str_cat({"<w:p><w:commentRangeStart w:id=\"4\"/><w:r><w:t>a</w:t></w:r><w:commentRangeEnd w:id=\"4\"/>", kRef,
                "<w:r><w:t>z</w:t></w:r></w:p>"}),
       "new",
       str_cat({"<w:p><w:r><w:t>new</w:t></w:r><w:commentRangeStart w:id=\"4\"/><w:commentRangeEnd w:id=\"4\"/>", kRef,
                "</w:p>"})},
      // A reference before its range's end keeps that place among the marks.
      {str_cat({"<w:p><w:commentRangeStart w:id=\"4\"/>", kRef, "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/>",
                "<w:r><w:t>a</w:t></w:r><w:commentRangeEnd w:id=\"4\"/><w:bookmarkEnd w:id=\"1\"/></w:p>"}),
       "",
       str_cat({"<w:p><w:commentRangeStart w:id=\"4\"/>", kRef, "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/>",
                "<w:commentRangeEnd w:id=\"4\"/><w:bookmarkEnd w:id=\"1\"/></w:p>"})},
      {"<w:p><w:hyperlink w:anchor=\"x\"><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:r><w:t>l</w:t></w:r>"
       "<w:commentRangeStart w:id=\"4\"/></w:hyperlink><w:r><w:t>t</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
       "<w:commentRangeEnd w:id=\"4\"/></w:p>",
       "new",
       "<w:p><w:r><w:t>new</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:commentRangeStart w:id=\"4\"/>"
       "<w:bookmarkEnd w:id=\"1\"/><w:commentRangeEnd w:id=\"4\"/></w:p>"},
      {str_cat({"<w:p><w:sdt><w:sdtPr/><w:sdtContent><w:commentRangeStart w:id=\"4\"/><w:r><w:t>c</w:t></w:r>"
                "</w:sdtContent></w:sdt><w:commentRangeEnd w:id=\"4\"/><w:sdt><w:sdtContent>",
                kRef, "</w:sdtContent></w:sdt></w:p>"}),
       "new",
       str_cat({"<w:p><w:r><w:t>new</w:t></w:r><w:commentRangeStart w:id=\"4\"/><w:commentRangeEnd w:id=\"4\"/>", kRef,
                "</w:p>"})},
      {"<w:p><w:smartTag w:uri=\"u\" w:element=\"e\"><w:bookmarkStart w:id=\"2\" w:name=\"s\"/><w:r><w:t>s</w:t>"
       "</w:r><w:bookmarkEnd w:id=\"2\"/></w:smartTag></w:p>",
       "new",
       "<w:p><w:r><w:t>new</w:t></w:r><w:bookmarkStart w:id=\"2\" w:name=\"s\"/><w:bookmarkEnd w:id=\"2\"/></w:p>"},
      {"<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:ins w:id=\"9\" w:author=\"a\"><w:r><w:t>i</w:t></w:r>"
       "<w:bookmarkEnd w:id=\"1\"/></w:ins><w:del w:id=\"8\" w:author=\"a\"><w:commentRangeStart w:id=\"4\"/>"
       "<w:r><w:delText>d</w:delText></w:r><w:commentRangeEnd w:id=\"4\"/></w:del></w:p>",
       "new",
       "<w:p><w:r><w:t>new</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:bookmarkEnd w:id=\"1\"/>"
       "<w:commentRangeStart w:id=\"4\"/><w:commentRangeEnd w:id=\"4\"/></w:p>"},
      {"<w:p><w:fldSimple w:instr=\" PAGE \"><w:bookmarkStart w:id=\"3\" w:name=\"f\"/><w:r><w:t>1</w:t></w:r>"
       "</w:fldSimple><w:bookmarkEnd w:id=\"3\"/></w:p>",
       "new",
       "<w:p><w:r><w:t>new</w:t></w:r><w:bookmarkStart w:id=\"3\" w:name=\"f\"/><w:bookmarkEnd w:id=\"3\"/></w:p>"},
      {"<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:bookmarkStart w:id=\"6\" w:name=\"c\"/>"
       "<w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:bookmarkEnd w:id=\"6\"/></w:p>",
       "",
       "<w:p><w:bookmarkStart w:id=\"6\" w:name=\"c\"/><w:bookmarkEnd w:id=\"6\"/></w:p>"},
      // A prefix declared inside what goes would be unbound at the paragraph's level: that
      // pair goes whole with it.
      {"<w:p><w:smartTag w:uri=\"u\" w:element=\"e\" xmlns:v=\"http://schemas.openxmlformats.org/"
       "wordprocessingml/2006/main\"><v:bookmarkStart v:id=\"2\" v:name=\"s\"/><v:bookmarkEnd v:id=\"2\"/>"
       "</w:smartTag></w:p>",
       "new",
       "<w:p><w:r><w:t>new</w:t></w:r></w:p>"},
      // A paragraph nested in what goes keeps its own marks: both halves go together.
      {"<w:p><w:x><w:p><w:bookmarkStart w:id=\"7\" w:name=\"n\"/><w:bookmarkEnd w:id=\"7\"/></w:p></w:x></w:p>",
       "new",
       "<w:p><w:r><w:t>new</w:t></w:r></w:p>"},
  };
  for (const Case& c : cases) {
    oxml::CellContent cell;
    cell.emplace_back(read_paragraph(c.paragraph));
    oxml::CT_P& set = set_cell_text(cell, c.text);
    EXPECT_EQ(paragraph_xml(set), c.written) << c.paragraph;
    EXPECT_EQ(set.bookmark_markers.size(), set.extra_xml.size()) << "a marker for each kept bookmark: " << c.paragraph;
    // The accepted text equals the new text alone: neither the kept comment reference run nor a
    // former insertion or deletion may add to it.
    EXPECT_EQ(accepted_paragraph_text(set), c.text) << c.paragraph;
  }
}

// The paragraph is added even when the text is empty; only its run is left out.
TEST(PushCellParagraph, AppendsWithARunUnlessEmpty) {
  oxml::CellContent cell;
  cell.emplace_back(text_paragraph("a"));
  push_cell_paragraph(cell, "");
  oxml::CT_P& last = push_cell_paragraph(cell, "b");
  ASSERT_EQ(cell.size(), 3u);
  EXPECT_EQ(&last, &std::get<oxml::CT_P>(cell[2]));
  EXPECT_EQ(dump_paragraph(std::get<oxml::CT_P>(cell[1])), "");
  EXPECT_EQ(dump_paragraph(last), "R(T(b);)");
}

// The caches are emptied before or regardless of the outcome of the search, so an index that finds
// nothing still costs a new layout. The document has one paragraph and no table, which makes
// paragraph 5 and table 0 both misses.
TEST(MutableLookups, EmptyBothCachesEvenWhenNothingIsFound) {
  WordDocument document;
  document.body.edit().body.items.emplace_back(text_paragraph("p"));
  // Each lookup empties the caches, so they must be filled again before the next one or its check
  // would pass without proving anything. The integers are mere placeholders, as the test asks only
  // whether something is held.
  const auto fill = [&] {
    document.layout_cache.set(std::make_shared<int>(1));
    document.output_layout_cache.set(std::make_shared<int>(2));
  };
  fill();
  EXPECT_EQ(paragraph_mut_invalidating_layout(document, 5), nullptr);
  EXPECT_TRUE(document.layout_cache.empty());
  EXPECT_TRUE(document.output_layout_cache.empty());
  fill();
  EXPECT_EQ(table_mut_invalidating_layout(document, 0), nullptr);
  EXPECT_TRUE(document.layout_cache.empty());
  EXPECT_TRUE(document.output_layout_cache.empty());
}

// The paragraph "cell" in the table directly under the body is not counted, but "c" in the table
// inside the content control is. An index taken from one kind of lookup must mean the same block
// in the other.
TEST(MutableLookups, CountAsTheReadOnlyOrdersDo) {
  // Paragraph "a", a table, then a content control holding paragraph "b" and a table
  // with paragraph "c": block order gives a, b, c; the tables are 0 and 1.
  auto read = oxml::read_document_part(str_cat(
      {"<w:document ", kWDecl, "><w:body><w:p><w:r><w:t>a</w:t></w:r></w:p>",
       "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
       "<w:sdt><w:sdtContent><w:p><w:r><w:t>b</w:t></w:r></w:p>",
       "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc></w:tr></w:tbl></w:sdtContent></w:sdt>",
       "</w:body></w:document>"}));
  ASSERT_TRUE(read.ok()) << read.error().to_string();
  WordDocument document;
  document.body = std::move(*read);
  // This reference is held across the editing lookups. Equal addresses below thus require that a
  // lookup returns the stored block itself and leaves the list in place.
  const std::vector<oxml::BodyItem>& items = document.body->body.items;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(paragraph_mut_invalidating_layout(document, i), nth_block_paragraph(items, i)) << i;
  }
  // Pins the order to known content; comparing the two lookups alone would also pass if both were
  // wrong in the same way.
  EXPECT_EQ(accepted_paragraph_text(*paragraph_mut_invalidating_layout(document, 2)), "c");
  EXPECT_EQ(paragraph_mut_invalidating_layout(document, 3), nullptr);
  const std::vector<const oxml::CT_Tbl*> tables = collect_block_tables(items);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(table_mut_invalidating_layout(document, 0), tables[0]);
  EXPECT_EQ(table_mut_invalidating_layout(document, 1), tables[1]);
  EXPECT_EQ(table_mut_invalidating_layout(document, 2), nullptr);
}

}  // namespace body_edits_test
}  // namespace tavro::document

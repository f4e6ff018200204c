/*
 * Compares two ways of finding the list labels of body paragraphs: a walk over the layout input,
 * and the full layout. Fixtures are assembled as WordprocessingML strings with their own numbering
 * and style parts, then opened, walked and laid out. The results are compared by paragraph index,
 * so both sides must count the same paragraphs, including those in controls and tables. The walk
 * may also give no result at all, which it does for a numbered paragraph in a text box. The last
 * test repeats the comparison on the corpus documents.
 */
#include "layout/toc/toc_numbering_labels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/open/load_document.h"
#include "layout/entry/layout_document.h"
#include "layout/support/docx_fixture.h"
#include "support/corpus.h"

namespace toc_numbering_labels_test {

using namespace tavro::layout;
using namespace tavro::layout::testing;

// The attribute that restarts a list after a section break belongs to this namespace, so the
// numbering part has to declare it.
constexpr const char* kWord2012Namespace = "http://schemas.microsoft.com/office/word/2012/wordml";

// In the label text, %1 stands for the number of the first level, %2 for the second, and so on,
// while ilvl counts from 0. The extra string is put inside the level as raw XML.
std::string numbering_level(int ilvl, const std::string& format, const std::string& text,
                            const std::string& extra = "") {
  return "<w:lvl w:ilvl=\"" + std::to_string(ilvl) + "\"><w:start w:val=\"1\"/><w:numFmt w:val=\"" + format +
         "\"/><w:lvlText w:val=\"" + text + "\"/>" + extra + "</w:lvl>";
}

// Outline numbering at three levels (the third starts again only after the first, so
// it counts on across the second; the second is lettered with a space after it), a
// bullet list, a list that starts again after section breaks, and an instance of the
// outline that starts at 5.
std::string numbering_part() {
  // Instances 1 and 4 share the outline definition, instance 2 is the bullet list and instance 3
  // the list that restarts after breaks. The paragraphs refer to these instance numbers, not to
  // the ids of the abstract definitions.
  return std::string("<w:numbering ") + kWordNamespaces + " xmlns:w15=\"" + kWord2012Namespace + "\">" +
         "<w:abstractNum w:abstractNumId=\"0\">" + numbering_level(0, "decimal", "%1.") +
         numbering_level(1, "lowerLetter", "%1.%2)", "<w:suff w:val=\"space\"/>") +
         numbering_level(2, "upperRoman", "%1.%2.%3", "<w:lvlRestart w:val=\"1\"/>") + "</w:abstractNum>" +
         "<w:abstractNum w:abstractNumId=\"1\">" +
         numbering_level(0, "bullet", "\xE2\x80\xA2", "<w:suff w:val=\"nothing\"/>") + "</w:abstractNum>" +
         "<w:abstractNum w:abstractNumId=\"2\" w15:restartNumberingAfterBreak=\"1\">" +
         numbering_level(0, "decimal", "(%1)") + "</w:abstractNum>" +
         "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
         "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>"
         "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"2\"/></w:num>"
         "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"0\"/>"
         "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"5\"/></w:lvlOverride></w:num>"
         "</w:numbering>";
}

// Headings 1 and 2 take their numbers from their styles; a table style numbers the
// paragraphs of its first row.
std::string numbering_styles() {
  std::string styles;
  for (int level = 1; level <= 3; ++level) {
    const std::string n = std::to_string(level);
    // Heading 3 gets an outline level but no numbering, which gives the test a heading that must
    // stay without a label. The numbering level is one less than the heading's number, as ilvl
    // starts at 0.
    const std::string numbering = level < 3 ? "<w:numPr><w:ilvl w:val=\"" + std::to_string(level - 1) +
                                                  "\"/><w:numId w:val=\"1\"/></w:numPr>"
                                            : "";
    styles += "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + n + "\"><w:name w:val=\"heading " + n +
              "\"/><w:pPr>" + numbering + "<w:outlineLvl w:val=\"" + std::to_string(level - 1) +
              "\"/></w:pPr></w:style>";
  }
  styles +=
      "<w:style w:type=\"table\" w:styleId=\"Numbered\"><w:name w:val=\"Numbered\"/>"
      "<w:tblStylePr w:type=\"firstRow\"><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"3\"/></w:numPr>"
      "</w:pPr></w:tblStylePr></w:style>";
  return styles;
}

// The numbering is set on the paragraph itself and needs no style. The text is inserted without
// escaping, so it must not contain characters such as & or <.
std::string numbered(const std::string& text, int num_id, int ilvl, const std::string& style = "") {
  return "<w:p><w:pPr>" + (style.empty() ? "" : "<w:pStyle w:val=\"" + style + "\"/>") +
         "<w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/><w:numId w:val=\"" + std::to_string(num_id) +
         "\"/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// The extra XML lands in the paragraph's properties after the style, so it can override what the
// style sets. A numId of 0 there takes the heading's number away.
std::string styled(const std::string& text, const std::string& style, const std::string& extra = "") {
  return "<w:p><w:pPr><w:pStyle w:val=\"" + style + "\"/>" + extra + "</w:pPr><w:r><w:t>" + text +
         "</w:t></w:r></w:p>";
}

std::string plain(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

std::string cell(const std::string& content, const std::string& properties = "") {
  return "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/>" + properties + "</w:tcPr>" + content + "</w:tc>";
}

// The firstRow look is what lets a table style's first-row format apply; without it the "Numbered"
// style would number nothing. The grid has two columns, so each row passed in should bring two
// cells.
std::string table(const std::string& rows, const std::string& style = "") {
  return "<w:tbl><w:tblPr>" + (style.empty() ? "" : "<w:tblStyle w:val=\"" + style + "\"/>") +
         "<w:tblW w:w=\"4000\" w:type=\"dxa\"/><w:tblLook w:firstRow=\"1\"/></w:tblPr>"
         "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>" + rows + "</w:tbl>";
}

// Section properties inside a paragraph end the section at that paragraph. The break is therefore
// a paragraph of its own and takes up an index in the comparison.
std::string section_break() {
  return "<w:p><w:pPr><w:sectPr><w:type w:val=\"continuous\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
         "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr></w:pPr></w:p>";
}

DocxFixture numbered_fixture(const std::string& body) {
  DocxFixture f;
  f.styles_xml = numbering_styles();
  f.body_xml = body;
  f.parts.push_back({"/word/numbering.xml",
                     "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml", numbering_part()});
  // The part alone is not enough: the document finds its numbering through this relationship.
  f.relationships.push_back({"/word/document.xml", "rIdNum", "numbering", "numbering.xml", ""});
  return f;
}

// The body paragraphs' list contexts as the output layout records them.
std::vector<std::optional<ListContext>> laid_out_contexts(tavro::document::WordDocument& document,
                                                          std::size_t paragraphs) {
  std::vector<std::optional<ListContext>> out;
  auto layout = layout_document_cached(document, LayoutCacheMode::Output);
  EXPECT_TRUE(layout);
  // A failed layout is already reported by the line above. The empty result then stops the caller
  // at its size check, before anything is indexed.
  if (!layout) return out;
  for (std::size_t n = 0; n < paragraphs; ++n) {
    const ListContext* context = numbering_entry_for_paragraph(**layout, n);
    // The context is copied because the pointer leads into the layout, which is held only inside
    // this function. No entry becomes nullopt, the same form the walk uses.
    out.push_back(context ? std::optional<ListContext>(*context) : std::nullopt);
  }
  return out;
}

TEST(WalkBodyListContexts, EqualsTheLayoutsLabels) {
  const std::string control =
      "<w:sdt><w:sdtPr/><w:sdtContent>" + styled("In a control", "Heading2") + plain("text") +
      "</w:sdtContent></w:sdt>";
  const std::string tables =
      // A heading in a cell; the merged cell's continuation is never laid out, so its
      // numbered paragraph takes no number.
      table("<w:tr>" + cell(styled("Cell heading", "Heading1")) +
            cell(numbered("Merged", 1, 2), "<w:vMerge w:val=\"restart\"/>") + "</w:tr><w:tr>" +
            cell(numbered("Below", 1, 1) + table("<w:tr>" + cell(numbered("Nested", 1, 2)) + cell(plain("x")) +
                                                 "</w:tr>")) +
            cell(numbered("Continued", 1, 2), "<w:vMerge/>") + "</w:tr>") +
      // The style numbers the first row's paragraphs only.
      table("<w:tr>" + cell(plain("Styled one")) + cell(plain("Styled two")) + "</w:tr><w:tr>" +
                cell(plain("Body row")) + cell(plain("Body row")) + "</w:tr>",
            "Numbered");
  // The third level restarts only after the first: "Deep" is 1.a.I and "Deeper" 1.b.II, but after
  // "Second" the count is back at I. "Kept counting" has no second-level paragraph before it under
  // 2, so that place shows its start value and the label is 2.a.I. Near the end, level 9 and
  // instance 7 are not defined in the numbering part, so the two sides must also agree on
  // references that lead nowhere.
  const std::string body =
      styled("First", "Heading1") + styled("Sub a", "Heading2") + numbered("Deep", 1, 2) + styled("Sub b", "Heading2") +
      numbered("Deeper", 1, 2) + styled("Second", "Heading1") + numbered("Kept counting", 1, 2) +
      styled("Unnumbered", "Heading1", "<w:numPr><w:numId w:val=\"0\"/></w:numPr>") + numbered("Bullet", 2, 0) +
      numbered("Restarting", 3, 0) + numbered("Restarting", 3, 0) + numbered("From five", 4, 0) +
      numbered("From five", 4, 0) + control + tables + section_break() + numbered("After the break", 3, 0) +
      styled("Third", "Heading1") + numbered("Missing level", 1, 9) + numbered("Missing instance", 7, 0) +
      styled("Plain heading", "Heading3");
  tavro::document::WordDocument document = open_fixture(numbered_fixture(body));
  const auto walked = walk_body_list_contexts(build_layout_input(document));
  ASSERT_TRUE(walked);
  const std::vector<std::optional<ListContext>> laid = laid_out_contexts(document, walked->size());
  // The layout was asked for exactly as many entries as the walk returned, so the sizes differ
  // only if the layout failed.
  ASSERT_EQ(walked->size(), laid.size());
  std::size_t labelled = 0;
  for (std::size_t n = 0; n < laid.size(); ++n) {
    EXPECT_EQ((*walked)[n].has_value(), laid[n].has_value()) << "paragraph " << n;
    // A mismatch has already been recorded above, and without this check the lines below would
    // read an empty optional.
    if (!(*walked)[n] || !laid[n]) continue;
    ++labelled;
    EXPECT_EQ(*(*walked)[n], *laid[n]) << "paragraph " << n << ": " << (*walked)[n]->shown_label << " vs "
                                       << laid[n]->shown_label;
  }
  // The fixture exercises what it means to: the labels are there and read as expected.
  EXPECT_GE(labelled, 15u);
  std::vector<std::string> shown;
  for (const auto& context : *walked) shown.push_back(context ? context->shown_label : "-");
  // "-" marks the heading whose numId is 0. Instance 4 starts at 5 although it shares its
  // definition with instance 1, hence "5." and "6." after the outline had reached 2.
  const std::vector<std::string> expected_start{"1.",   "1.a)", "1.a.I", "1.b)", "1.b.II", "2.", "2.a.I",
                                                "-",    "\xE2\x80\xA2", "(1)", "(2)", "5.", "6."};
  // This has to stop the test, since the range below would otherwise run past the end of a shorter
  // list.
  ASSERT_GE(shown.size(), expected_start.size());
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + expected_start.size()), expected_start);
}

TEST(WalkBodyListContexts, NumberedTextBoxParagraphLeavesItToTheLayout) {
  // The {} inside the text box content is a placeholder that each case replaces with its own
  // paragraph.
  const std::string drawing =
      "<w:r><w:drawing xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wp:anchor distT=\"0\" "
      "distB=\"0\" distL=\"0\" distR=\"0\" behindDoc=\"0\" relativeHeight=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
      "<wp:positionH relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
      "<wp:positionV relativeFrom=\"page\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
      "<wp:extent cx=\"1270000\" cy=\"304800\"/><wp:wrapNone/><wp:docPr id=\"7\" name=\"Box\"/>"
      "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
      "<wps:wsp><wps:spPr><a:prstGeom prst=\"rect\"/></wps:spPr><wps:txbx><w:txbxContent>{}"
      "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
  struct Case {
    // The field walked says whether the walk is expected to give a result. Only a numbered
    // paragraph in the box makes it decline; a box with plain text does not.
    const char* name;
    std::string box_paragraph;
    bool walked;
  };
  const std::vector<Case> cases = {
      {"numbered box paragraph", numbered("In the box", 1, 0), false},
      {"plain box paragraph", plain("In the box"), true},
  };
  for (const Case& c : cases) {
    std::string run = drawing;
    run.replace(run.find("{}"), 2, c.box_paragraph);
    // The host is a numbered heading and another one follows, so when the walk does run, the
    // comparison also covers counting on past the box.
    const std::string host = "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>" + run + "<w:r><w:t>Host</w:t></w:r></w:p>";
    tavro::document::WordDocument document = open_fixture(numbered_fixture(host + styled("After", "Heading1")));
    const auto walked = walk_body_list_contexts(build_layout_input(document));
    EXPECT_EQ(walked.has_value(), c.walked) << c.name;
    if (!walked) continue;
    const std::vector<std::optional<ListContext>> laid = laid_out_contexts(document, walked->size());
    EXPECT_EQ(*walked, laid) << c.name;
  }
}

// Every corpus document with numbering that opens and lays out: the walk's contexts are
// the layout's, or the walk stands aside for a numbered text box.
TEST(WalkBodyListContexts, EqualsTheLayoutsLabelsOnTheCorpus) {
  // This must come first, because the next line dereferences the corpus directory, which is there
  // only when a corpus is.
  TAVRO_SKIP_WITHOUT_CORPUS();
  for (const auto& entry : std::filesystem::directory_iterator(*tavro::testing::corpus_dir())) {
    if (entry.path().extension() != ".docx") continue;
    auto opened = tavro::document::open_document_from_path(entry.path().string());
    if (!opened) continue;
    const LayoutInput input = build_layout_input(*opened);
    // Without a numbering part there are no labels to compare. Documents that do not open, that
    // the walk declines or that cannot be laid out are passed over in the same way, without a
    // failure.
    if (!input.numbering) continue;
    const auto walked = walk_body_list_contexts(input);
    if (!walked) continue;
    auto layout = layout_document_cached(*opened, LayoutCacheMode::Layout);
    if (!layout) continue;
    for (std::size_t n = 0; n < walked->size(); ++n) {
      const ListContext* laid = numbering_entry_for_paragraph(**layout, n);
      EXPECT_EQ((*walked)[n].has_value(), laid != nullptr) << entry.path().filename() << " paragraph " << n;
      // The expectation above does not stop the loop, so both sides are checked again before they
      // are dereferenced.
      if (laid != nullptr && (*walked)[n]) {
        EXPECT_EQ(*(*walked)[n], *laid) << entry.path().filename() << " paragraph " << n;
      }
    }
  }
}

}  // namespace toc_numbering_labels_test

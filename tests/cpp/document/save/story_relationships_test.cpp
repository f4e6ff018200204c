/*
 * Drives the walks that gather and rewrite the relationship ids and drawing ids of a document
 * body. Most tests parse a body from XML, push hand-built drawings or controls into it and compare
 * the whole collected list, so order and repeats count as much as the ids themselves. Sections are
 * also checked through an opened package, where facts noted at open may replace the walk, and
 * against the same document with its body marked as touched. Rewriting is split in two, one walk
 * for drawings and one for links, and both take the same id map.
 */
#include "document/save/story_relationships.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "document/ids/relationship_types.h"
#include "document/open/load_document.h"
#include "document/word_package_fixture.h"
#include "oxml/body/document_part.h"
#include "support/corpus_archives.h"

namespace tavro::document {
namespace story_relationships_test {

using testing::add_main_relationship;
using testing::main_part_xml;
using testing::minimal_word_package;
using testing::relationship;

// Parses the content inside a complete main part, so a test writes only what stands in the body.
// On a parse error the test is marked failed and goes on with an empty body; the error text is
// read only in that failing case. ASSERT cannot be used here, because it needs a function
// returning void.
oxml::DocumentBody body_of(std::string_view content) {
  auto body = oxml::read_document_part(main_part_xml(content));
  EXPECT_TRUE(body) << body.error().to_string();
  return body ? std::move(*body) : oxml::DocumentBody{};
}

// The index counts all body items, tables included. An index out of range or an item that is no
// paragraph throws, which fails the test at once. The reference points into the body and must not
// be kept across a change to its item list.
oxml::CT_P& paragraph_at(oxml::DocumentBody& body, size_t i) { return std::get<oxml::CT_P>(body.body.items.at(i)); }

// A drawing as editing builds it: no captured XML.
oxml::RunContent edited_picture(uint32_t doc_pr_id, std::string embed,
                                std::optional<std::string> chart = std::nullopt) {
  oxml::CT_Inline form;
  form.doc_pr_id = doc_pr_id;
  form.embed_id = std::move(embed);
  form.chart_rel_id = std::move(chart);
  oxml::CT_Drawing drawing;
  drawing.inline_ = std::move(form);
  return oxml::Drawing{Box<oxml::CT_Drawing>(std::move(drawing))};
}

// The same drawing with captured XML added. That text is the only difference from an edited
// picture, and the tests below rely on it: ids of such a drawing are neither collected nor
// rewritten.
oxml::RunContent read_picture(uint32_t doc_pr_id, std::string embed) {
  oxml::RunContent item = edited_picture(doc_pr_id, std::move(embed));
  std::get<oxml::Drawing>(item).value->inline_->raw_xml = "<wp:inline/>";
  return item;
}

// A paragraph that ends a section with one header and one footer. Walked alone it gives rIdH as a
// header, then rIdF as a footer.
constexpr std::string_view kSectionWithRefs =
    "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
    "<w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr></w:pPr></w:p>";

TEST(StoryRelationships, ClassifiesTheModelledTypesExactly) {
  struct Case {
    std::string type;
    std::optional<MainPartRelationshipKind> kind;
  };
  // The last two rows must give no kind: endnotes have a relationship type constant but are not
  // among the modelled kinds, and the styles type with a capitalised scheme shows that the
  // comparison respects case.
  const Case cases[] = {
      {std::string(kStylesRelationshipType), MainPartRelationshipKind::Styles},
      {std::string(kSettingsRelationshipType), MainPartRelationshipKind::Settings},
      {std::string(kNumberingRelationshipType), MainPartRelationshipKind::Numbering},
      {std::string(kFootnotesRelationshipType), MainPartRelationshipKind::Footnotes},
      {std::string(kCommentsRelationshipType), MainPartRelationshipKind::Comments},
      {std::string(kCommentsExtendedRelationshipType), MainPartRelationshipKind::CommentsExtended},
      {std::string(kEndnotesRelationshipType), std::nullopt},
      {"HTTP://schemas.openxmlformats.org/officeDocument/2006/relationships/styles", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_main_part_relationship_type(c.type), c.kind) << c.type;
}

TEST(StoryRelationships, HeaderFooterIdsInDocumentOrderWithoutRepeats) {
  struct Case {
    std::string name;
    std::string body;
    std::vector<HeaderFooterId> expected;
  };
  // Uses rIdH both as a header and as a footer. Both are expected, because a repeat means the same
  // id with the same header flag; the reference's own type, such as first or default, does not
  // take part.
  const std::string final_section =
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
      "<w:footerReference w:type=\"first\" r:id=\"rIdH\"/><w:footerReference w:type=\"default\" r:id=\"rIdF2\"/>"
      "</w:sectPr>";
  // In the second case the paragraph section gives rIdH as header and rIdF as footer. The final
  // section then offers rIdH as header again, which is dropped, followed by rIdH as footer and
  // rIdF2, so five references give four entries.
  const Case cases[] = {
      {"only the final section", final_section,
       {{"rIdH", true}, {"rIdH", false}, {"rIdF2", false}}},
      {"a shared default header is listed once", std::string(kSectionWithRefs) + final_section,
       {{"rIdH", true}, {"rIdF", false}, {"rIdH", false}, {"rIdF2", false}}},
      {"a section inside a table cell comes in its place",
       "<w:tbl><w:tr><w:tc><w:p><w:pPr><w:sectPr><w:headerReference w:type=\"even\" r:id=\"rIdT\"/></w:sectPr>"
       "</w:pPr></w:p></w:tc></w:tr></w:tbl>" +
           final_section,
       {{"rIdT", true}, {"rIdH", true}, {"rIdH", false}, {"rIdF2", false}}},
  };
  for (const Case& c : cases) {
    WordDocument doc;
    doc.body = body_of(c.body);
    EXPECT_EQ(collect_section_header_footer_ids(doc), c.expected) << c.name;
  }
}

// The open tells whether the body it read has paragraph sections (it counts the
// sectPr tags directly inside a pPr, whatever the namespaces); the save then
// skips the walk only while the body is untouched, so an edit that adds a section
// (in a paragraph, or to the final one) is seen.
TEST(StoryRelationships, SectionsOfAnUntouchedBodyComeFromTheOpen) {
  const std::string final_section = "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr>";
  const struct {
    const char* name;
    std::string body;
    // True when the open found no section in paragraph properties, so that the ids can be had
    // without a walk. False only costs the walk: the row with a foreign sectPr expects false and
    // still yields just the final section's header.
    bool known;
    std::vector<HeaderFooterId> expected;
  } cases[] = {
      {"only the final section", "<w:p/>" + final_section, true, {{"rIdH", true}}},
      {"no section at all", "<w:p/>", true, {}},
      {"a paragraph section", std::string(kSectionWithRefs) + final_section, false,
       {{"rIdH", true}, {"rIdF", false}}},
      {"one paragraph section and no final one", std::string(kSectionWithRefs), false,
       {{"rIdH", true}, {"rIdF", false}}},
      {"a section name in another namespace counts", "<w:p><w:pPr><x:sectPr xmlns:x=\"urn:x\"/></w:pPr></w:p>" +
       final_section, false, {{"rIdH", true}}},
      {"one inside a tracked change of paragraph properties counts",
       "<w:p><w:pPr><w:pPrChange w:id=\"1\" w:author=\"a\"><w:pPr><w:sectPr/></w:pPr></w:pPrChange></w:pPr></w:p>" +
           final_section,
       false, {{"rIdH", true}}},
      {"further sections of the body are no paragraph's",
       "<w:p/>" + final_section + "<w:p/><w:sectPr><w:headerReference w:type=\"first\" r:id=\"rIdX\"/></w:sectPr>",
       true, {{"rIdH", true}}},
  };
  for (const auto& c : cases) {
    // The document has to go through a real open, since it is the open that fills body_as_read.
    const WordDocument doc = testing::opened_document(minimal_word_package(main_part_xml(c.body)));
    EXPECT_EQ(doc.body_as_read.no_paragraph_sections, c.known) << c.name;
    EXPECT_EQ(collect_section_header_footer_ids(doc), c.expected) << c.name;

    // Works on a copy, so that doc stays as opened for the append further down.
    WordDocument edited = doc;
    edited.body.edit().body.items.push_back(
        body_of("<w:p><w:pPr><w:sectPr><w:footerReference w:type=\"even\" r:id=\"rIdAdded\"/></w:sectPr></w:pPr></w:p>")
            .body.items.front());
    // The new footer is only looked for here, not compared as a whole list, because the ids around
    // it differ from case to case. The full list then serves as the expected value for the
    // appended copy.
    std::vector<HeaderFooterId> with_added = collect_section_header_footer_ids(edited);
    EXPECT_NE(std::find(with_added.begin(), with_added.end(), HeaderFooterId{"rIdAdded", false}), with_added.end())
        << c.name;
    // Appended to the body as read, the paragraph is walked alone where the open knew
    // the rest: the same ids in the same order.
    WordDocument appended = doc;
    appended.body.append_item(std::get<oxml::CT_P>(
        body_of("<w:p><w:pPr><w:sectPr><w:footerReference w:type=\"even\" r:id=\"rIdAdded\"/></w:sectPr></w:pPr></w:p>")
            .body.items.front()));
    EXPECT_EQ(collect_section_header_footer_ids(appended), with_added) << c.name;
  }
}

// Over the corpus, the ids of every document as opened are those a walk of its body
// finds (the walk runs once the body counts as touched).
TEST(StoryRelationships, CorpusSectionsAsOpenedMatchTheWalk) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t known = 0;
  for (const ::tavro::testing::CorpusPackage& corpus : ::tavro::testing::corpus_packages()) {
    auto doc = load_document_from_package(corpus.package);
    // A package that does not load has no sections to compare and is passed over.
    if (!doc) continue;
    // The copy is edited without changing anything: calling edit() is enough to make the body
    // count as touched and so force the walk.
    WordDocument walked = *doc;
    (void)walked.body.edit();
    EXPECT_EQ(collect_section_header_footer_ids(*doc), collect_section_header_footer_ids(walked))
        << corpus.file.filename().string();
    // A paragraph with a section appended: walked alone, or with the whole body.
    const oxml::BodyItem added =
        body_of("<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"first\" r:id=\"rIdAdded\"/></w:sectPr></w:pPr></w:p>")
            .body.items.front();
    WordDocument appended = *doc;
    appended.body.append_item(std::get<oxml::CT_P>(added));
    // The same paragraph is added through edit() here and through append_item above, so the two
    // lists may differ only if the append path loses or reorders ids.
    walked.body.edit().body.items.push_back(added);
    EXPECT_EQ(collect_section_header_footer_ids(appended), collect_section_header_footer_ids(walked))
        << corpus.file.filename().string();
    known += doc->body_as_read.no_paragraph_sections ? 1 : 0;
  }
  // Guards the test against proving nothing: if the open never reported a body without paragraph
  // sections, both sides of each comparison would walk and agree trivially. At least 51 corpus
  // documents must take the short way.
  EXPECT_GT(known, 50u);
}

TEST(StoryRelationships, ResolvesOnlyInternalHeadersAndFootersOfTheRightType) {
  opc::Package package = minimal_word_package();
  add_main_relationship(package, relationship("rId1", kHeaderRelationshipType, "header1.xml"));
  add_main_relationship(package, relationship("rId2", kFooterRelationshipType, "footer1.xml"));
  add_main_relationship(package, relationship("rId3", kHeaderRelationshipType, "http://x/h.xml", "External"));
  // The mode is compared with its case: "internal" does not count as Internal, so rId4 resolves to
  // nothing, while rId1 without a mode does resolve.
  add_main_relationship(package, relationship("rId4", kHeaderRelationshipType, "header4.xml", "internal"));
  add_main_relationship(package, relationship("rId5", kHeaderRelationshipType, "../h/header5.xml", "Internal"));
  WordDocument doc;
  doc.package = std::move(package);
  // Targets are resolved against the folder of this part: header1.xml becomes /word/header1.xml,
  // and ../h/header5.xml climbs out of /word to /h/header5.xml.
  doc.main_part_name = "/word/document.xml";
  struct Case {
    std::string id;
    bool is_header;
    std::optional<std::string> part;
  };
  // The flag has to match the relationship type: rId2 is a footer, so asking for it as a header
  // gives nothing. rId9 has no relationship at all and also gives nothing instead of an error.
  const Case cases[] = {
      {"rId1", true, "/word/header1.xml"}, {"rId2", false, "/word/footer1.xml"},
      {"rId2", true, std::nullopt},        {"rId3", true, std::nullopt},
      {"rId4", true, std::nullopt},        {"rId5", true, "/h/header5.xml"},
      {"rId9", true, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_header_footer_part(doc, c.id, c.is_header), c.part) << c.id;
}

TEST(StoryRelationships, CollectsEachModelledIdOnceInWalkOrder) {
  // The second hyperlink has only an anchor and no r:id, so it must add nothing to the list.
  oxml::DocumentBody body = body_of(std::string(kSectionWithRefs) +
                                    "<w:p><w:hyperlink r:id=\"rIdL\"><w:r><w:t>a</w:t></w:r></w:hyperlink>"
                                    "<w:hyperlink w:anchor=\"x\"><w:r><w:t>b</w:t></w:r></w:hyperlink></w:p>"
                                    "<w:p><w:r><w:t>c</w:t></w:r></w:p>");
  // Runs inside hyperlinks are listed among the paragraph's own runs: runs[0] is the linked "a"
  // and runs[1] is "b".
  oxml::CT_P& second = paragraph_at(body, 1);
  second.runs[0].content.push_back(edited_picture(1, "rIdL"));       // same id as the hyperlink
  second.runs[1].content.push_back(edited_picture(2, "rIdP", "rIdC"));  // the chart counts
  second.runs[1].content.push_back(read_picture(3, "rIdRead"));
  paragraph_at(body, 2).runs[0].content.push_back(edited_picture(4, "rIdL"));

  std::vector<std::string> ids;
  collect_body_relationship_ids(body.body.items, ids);
  // The section gives rIdH and rIdF, the hyperlink gives rIdL, and the two pictures that reuse
  // rIdL add nothing. From the picture with a chart only rIdC is taken, not its embed id rIdP, and
  // rIdRead stays out because its drawing carries captured XML.
  EXPECT_EQ(ids, (std::vector<std::string>{"rIdH", "rIdF", "rIdL", "rIdC"}));
}

// A control anchored past the end of its paragraph, table or row is still visited.
TEST(StoryRelationships, WalksVisitControlsAnchoredPastTheEnd) {
  oxml::DocumentBody body = body_of(
      "<w:p><w:r><w:t>a</w:t></w:r><w:sdt><w:sdtContent><w:r><w:t>b</w:t></w:r></w:sdtContent></w:sdt></w:p>"
      "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr><w:sdt><w:sdtContent><w:tr><w:tc>" +
      std::string(kSectionWithRefs) + "</w:tc></w:tr></w:sdtContent></w:sdt></w:tbl>");
  oxml::CT_P& p = paragraph_at(body, 0);
  ASSERT_EQ(p.content_controls.size(), 1u);
  // The paragraph has a single run, so an index of 7 matches no position met while stepping
  // through the runs; a walk that looked for controls only at those positions would miss this one.
  p.content_controls[0].run_index = 7;  // past the last run
  auto& control_run = std::get<oxml::CT_R>(p.content_controls[0].control->content.at(0));
  control_run.content.push_back(edited_picture(5, "rIdInControl"));
  auto& table = std::get<oxml::CT_Tbl>(body.body.items.at(1));
  ASSERT_EQ(table.content_controls.size(), 1u);
  // The table has one row of its own; the second row lives inside the control, and its cell holds
  // the section expected below.
  table.content_controls[0].index = 9;  // past the last row

  std::vector<std::string> ids;
  collect_body_relationship_ids(body.body.items, ids);
  EXPECT_EQ(ids, (std::vector<std::string>{"rIdInControl", "rIdH", "rIdF"}));

  WordDocument doc;
  doc.body = body;
  EXPECT_EQ(collect_section_header_footer_ids(doc),
            (std::vector<HeaderFooterId>{{"rIdH", true}, {"rIdF", false}}));

  // rIdF is left out on purpose: an id without an entry in the map must stay as it is. Both
  // rewrites are needed to change the other two, since one handles drawings and the other links.
  const RelationshipIdMap map = {{"rIdInControl", "rId1"}, {"rIdH", "rId2"}};
  rewrite_body_drawing_relationship_ids(body.body.items, map);
  rewrite_body_link_relationship_ids(body.body.items, map);
  // Emptied first, so the list shows only what the body holds after the rewrite.
  ids.clear();
  collect_body_relationship_ids(body.body.items, ids);
  EXPECT_EQ(ids, (std::vector<std::string>{"rId1", "rId2", "rIdF"}));
}

// Sections inside the controls of a paragraph are reached in the order of the
// controls' anchors rather than of their list.
TEST(StoryRelationships, SectionsInParagraphControlsComeInAnchorOrder) {
  oxml::DocumentBody body = body_of("<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>");
  // Wraps a paragraph that ends a section in a content control. The paragraph is copied out of the
  // local holder, so the control does not depend on it after the return.
  const auto control_with_section = [](const std::string& rel_id) {
    oxml::DocumentBody holder = body_of("<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"" +
                                        rel_id + "\"/></w:sectPr></w:pPr></w:p>");
    oxml::CT_Sdt control;
    control.content.emplace_back(paragraph_at(holder, 0));
    return control;
  };
  oxml::CT_P& p = paragraph_at(body, 0);
  // The list order is Late, Early, Last with anchors 2, 0, 2. Early comes first by its anchor, and
  // the two controls that share anchor 2 keep their list order, so sorting must be stable.
  p.content_controls.push_back({2, 0, Box<oxml::CT_Sdt>(control_with_section("rIdLate"))});
  p.content_controls.push_back({0, 0, Box<oxml::CT_Sdt>(control_with_section("rIdEarly"))});
  p.content_controls.push_back({2, 0, Box<oxml::CT_Sdt>(control_with_section("rIdLast"))});
  WordDocument doc;
  doc.body = body;
  EXPECT_EQ(collect_section_header_footer_ids(doc),
            (std::vector<HeaderFooterId>{{"rIdEarly", true}, {"rIdLate", true}, {"rIdLast", true}}));
}

TEST(StoryRelationships, RewritesOnlyDrawingsBuiltByEditing) {
  oxml::DocumentBody body = body_of("<w:p><w:hyperlink r:id=\"rId1\"><w:r><w:t>a</w:t></w:r></w:hyperlink></w:p>");
  // The text element is content[0], which puts the edited picture at index 1 and the read one at
  // index 2.
  oxml::CT_R& run = paragraph_at(body, 0).runs[0];
  run.content.push_back(edited_picture(1, "rId1", "rId2"));
  run.content.push_back(read_picture(2, "rId1"));
  std::get<oxml::Drawing>(run.content[2]).value->inline_->link_id = "rId1";
  const RelationshipIdMap map = {{"rId1", "rId5"}, {"rId2", "rId6"}};

  // The map holds rId1, yet the read drawing must keep it in both its embed and its link id; only
  // the edited drawing moves to rId5 and rId6.
  rewrite_paragraph_drawing_relationship_ids(paragraph_at(body, 0), map);
  const oxml::CT_Inline& edited = *std::get<oxml::Drawing>(run.content[1]).value->inline_;
  const oxml::CT_Inline& read = *std::get<oxml::Drawing>(run.content[2]).value->inline_;
  EXPECT_EQ(edited.embed_id, "rId5");
  EXPECT_EQ(edited.chart_rel_id, "rId6");
  EXPECT_EQ(read.embed_id, "rId1");
  EXPECT_EQ(read.link_id, "rId1");
  EXPECT_EQ(paragraph_at(body, 0).hyperlinks[0].rel_id, "rId1");  // links are the other walk's

  rewrite_paragraph_link_relationship_ids(paragraph_at(body, 0), map);
  EXPECT_EQ(paragraph_at(body, 0).hyperlinks[0].rel_id, "rId5");
}

TEST(StoryRelationships, DrawingIdsOfEditedDrawingsWithRepeats) {
  oxml::DocumentBody body = body_of("<w:p><w:r><w:t>a</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>b</w:t>"
                                    "</w:r></w:p></w:tc></w:tr></w:tbl>");
  oxml::CT_R& first = paragraph_at(body, 0).runs[0];
  first.content.push_back(edited_picture(7, "rIdA"));
  // Repeats the drawing id 7 on purpose: unlike relationship ids, drawing ids are reported as
  // often as they occur, so a caller can see duplicates.
  first.content.push_back(edited_picture(7, "rIdB"));
  first.content.push_back(read_picture(8, "rIdC"));
  // One drawing with both an inline and an anchored form reports both ids, the inline 9 before the
  // anchored 10.
  oxml::RunContent both = edited_picture(9, "rIdD");
  oxml::CT_Anchor anchor;
  anchor.doc_pr_id = 10;
  std::get<oxml::Drawing>(both).value->anchor = anchor;
  first.content.push_back(both);
  auto& table = std::get<oxml::CT_Tbl>(body.body.items.at(1));
  std::get<oxml::CT_P>(table.rows[0].cells[0].content[0]).runs[0].content.push_back(edited_picture(11, "rIdE"));

  std::vector<uint32_t> ids;
  collect_body_drawing_ids(body.body.items, {}, ids);
  EXPECT_EQ(ids, (std::vector<uint32_t>{7, 7, 9, 10, 11}));
  ids.clear();
  // The second argument names ids to leave out: both occurrences of 7 and the 11 in the table cell
  // disappear. 8 is missing from either list because that drawing was read.
  collect_body_drawing_ids(body.body.items, {7, 11}, ids);
  EXPECT_EQ(ids, (std::vector<uint32_t>{9, 10}));
  ids.clear();
  collect_table_drawing_ids(table, {}, ids);
  EXPECT_EQ(ids, (std::vector<uint32_t>{11}));
}

TEST(StoryRelationships, RetainsReferencedIdsInOrder) {
  // The first list sets the order, the second excludes and the third says what is referenced. rId1
  // goes because nothing refers to it, rId2 because it is excluded although referenced, which
  // leaves rId3 and rId4.
  EXPECT_EQ(retain_referenced_relationship_ids({"rId3", "rId1", "rId2", "rId4"}, {"rId2"}, {"rId4", "rId2", "rId3"}),
            (std::vector<std::string>{"rId3", "rId4"}));
  EXPECT_TRUE(retain_referenced_relationship_ids({"rId1"}, {}, {}).empty());
}

}  // namespace story_relationships_test
}  // namespace tavro::document

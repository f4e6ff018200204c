/*
 * Checks the save step that gives relationships and drawings their final ids and makes the body
 * refer to them. Most tests build a package in memory, load it, edit the model or the main part's
 * relationships, call finalize_main_document_and_stories and compare the result with a copy or
 * with listed ids. Editing uses provisional ids, which the step replaces by numbered ones, while
 * ids read from the package must survive. Relationships are found again by target because their
 * ids are what changes. The last test runs the same checks over the corpus.
 */
#include "document/save/main_document_and_stories.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/str_cat.h"
#include "document/ids/relationship_types.h"
#include "document/open/load_document.h"
#include "document/parts/ensured_parts.h"
#include "document/word_package_fixture.h"
#include "oxml/body/document_part_writer.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"

namespace tavro::document {
namespace main_document_and_stories_test {

using testing::add_main_relationship;
using testing::add_part;
using testing::main_part_xml;
using testing::minimal_word_package;
using testing::relationship;

constexpr std::string_view kHyperlinkType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
constexpr std::string_view kRNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kWpNs = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr std::string_view kANs = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view kPicNs = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// Goes through the normal load, so the document knows which ids came from the package. What a test
// adds afterwards therefore counts as new.
WordDocument opened(opc::Package package) {
  auto doc = load_document_from_package(std::move(package));
  EXPECT_TRUE(doc) << error_text(doc.error());
  return std::move(*doc);
}

// Gives write access to the list in the package and, going by the call, inserts an empty one when
// the part has none. Tests push to it directly, which stands in for an edit that adds a
// relationship.
std::vector<opc::Relationship>& main_relationships(WordDocument& doc) {
  return opc::part_relationships_or_insert(doc.package, doc.main_part_name).relationships;
}

std::vector<std::string> ids_of(const std::vector<opc::Relationship>& list) {
  std::vector<std::string> ids;
  for (const opc::Relationship& r : list) ids.push_back(r.id);
  return ids;
}

// The target identifies a relationship before and after renumbering, so it serves as the key. The
// fallback cannot equal a real id, so a lost relationship fails the comparison instead of passing
// unnoticed.
std::string id_with_target(WordDocument& doc, std::string_view target) {
  for (const opc::Relationship& r : main_relationships(doc))
    if (r.target == target) return r.id;
  return "<none>";
}

// Builds a drawing as package text, which the load turns into a read drawing, in contrast to
// paragraph_with_pictures below. The w and r prefixes are not declared here, so the fragment has
// to be placed in XML that declares them.
std::string picture_xml(std::string_view doc_pr_id, std::string_view embed) {
  return str_cat({"<w:p><w:r><w:drawing><wp:inline xmlns:wp=\"", kWpNs, "\" xmlns:a=\"", kANs,
                  "\"><wp:extent cx=\"1\" cy=\"1\"/><wp:docPr id=\"", doc_pr_id,
                  "\" name=\"p\"/><a:graphic><a:graphicData uri=\"", kPicNs, "\"><pic:pic xmlns:pic=\"", kPicNs,
                  "\"><pic:blipFill><a:blip r:embed=\"", embed,
                  "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>"});
}

// The span from 0 to 1 covers the single empty run, the end being exclusive. The id may be
// provisional; the save has to rewrite it together with the relationship.
oxml::CT_P paragraph_with_link(std::string id) {
  oxml::CT_P p;
  p.runs.emplace_back();
  oxml::HyperlinkSpan link;
  link.rel_id = std::move(id);
  link.run_start = 0;
  link.run_end = 1;
  p.hyperlinks.push_back(std::move(link));
  return p;
}

// Makes drawings as editing does: model fields without raw markup, one run for each pair. Pairs
// may repeat a drawing id or an embed id, which lets the tests check that drawing ids become
// unique while a shared image stays shared.
oxml::CT_P paragraph_with_pictures(const std::vector<std::pair<uint32_t, std::string>>& pictures) {
  oxml::CT_P p;
  for (const auto& [doc_pr_id, embed] : pictures) {
    oxml::CT_Inline form;
    form.doc_pr_id = doc_pr_id;
    form.extent_cx = form.extent_cy = 914400;
    form.embed_id = embed;
    oxml::CT_Drawing drawing;
    drawing.inline_ = form;
    oxml::CT_R run;
    run.content.push_back(oxml::Drawing{Box<oxml::CT_Drawing>(drawing)});
    p.runs.push_back(std::move(run));
  }
  return p;
}

// A package as a word processor writes it: a header with a picture, footnotes, an
// image and a hyperlink in the body.
opc::Package realistic_package() {
  opc::Package package = minimal_word_package(main_part_xml(
      picture_xml("5", "rId3") + "<w:p><w:hyperlink r:id=\"rId4\"><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/></w:sectPr>"));
  // The relationships are added in the order 2, 3, 4, 1 so that a save which sorted the read list
  // would be noticed. The highest number is 4, hence the first new id is rId5. The header also has
  // an rId1, with another meaning, because ids are scoped to their source part.
  add_main_relationship(package, relationship("rId2", kHeaderRelationshipType, "header1.xml"));
  add_main_relationship(package, relationship("rId3", kImageRelationshipType, "media/image1.png"));
  add_main_relationship(package, relationship("rId4", kHyperlinkType, "http://example.com", "External"));
  add_main_relationship(package, relationship("rId1", kFootnotesRelationshipType, "footnotes.xml"));
  add_part(package, "/word/header1.xml",
           testing::word_part_xml("hdr", str_cat({"<w:p xmlns:r=\"", kRNs, "\"><w:hyperlink r:id=\"rId1\"/></w:p>"})));
  package.relationships_by_part["/word/header1.xml"].relationships.push_back(
      relationship("rId1", kHyperlinkType, "http://h.example", "External"));
  add_part(package, "/word/footnotes.xml", testing::word_part_xml("footnotes"));
  add_part(package, "/word/media/image1.png", "png bytes");
  return package;
}

// Former bug guard: an unedited document keeps every part and every relationship; the
// placeholders of the parts the save ensures become real ids after the read ones.
TEST(MainDocumentAndStories, UneditedDocumentKeepsEveryPartAndRelationship) {
  WordDocument doc = opened(realistic_package());
  // Copied before the ensure calls, so the comparisons below cover those calls as well as the
  // save. Parts must be equal too, which means that neither adds part data here.
  const WordDocument read = doc;
  ASSERT_TRUE(ensure_main_related_part(doc, doc.styles_part_name, "/word/styles.xml", kStylesRelationshipType,
                                       kStylesContentType));
  ASSERT_TRUE(ensure_main_related_part(doc, doc.settings_part_name, "/word/settings.xml",
                                       kSettingsRelationshipType, kStylesContentType));
  // Shows that the ensured relationship carries a placeholder at this point; without that, the
  // later check for a real id would prove little.
  ASSERT_EQ(main_relationships(doc).back().id, "tavroDeferredSettings");

  ASSERT_TRUE(finalize_main_document_and_stories(doc));

  EXPECT_EQ(doc.package.parts, read.package.parts);
  EXPECT_EQ(doc.body, read.body);
  // The main part is compared separately because it alone gains relationships.
  for (const auto& [source, set] : read.package.relationships_by_part) {
    if (source == "/word/document.xml") continue;
    EXPECT_EQ(opc::part_relationships(doc.package, source)->relationships, set.relationships) << source;
  }
  // Read relationships come first in their original order, followed by styles and settings as rId5
  // and rId6, the numbers after the highest read id, rId4.
  std::vector<opc::Relationship> expected = read.package.relationships_by_part.at("/word/document.xml").relationships;
  expected.push_back(relationship("rId5", kStylesRelationshipType, "styles.xml"));
  expected.push_back(relationship("rId6", kSettingsRelationshipType, "settings.xml"));
  EXPECT_EQ(main_relationships(doc), expected);
  // The inventory has to agree with the package after the save: nothing is pending for the main
  // part, the new ids are recorded as modelled, and the placeholder name is gone from the known
  // ids. Otherwise a later step would work from ids that no longer exist. The drawing id 5 comes
  // from the body picture.
  const IdentifierInventory& inv = doc.identifier_inventory;
  EXPECT_EQ(inv.pending_relationship_ids.count("/word/document.xml"), 0u);
  EXPECT_EQ(inv.modelled_relationship_ids.at("/word/document.xml"), (NameSet{"rId5", "rId6"}));
  EXPECT_EQ(inv.relationship_ids.at("/word/document.xml").count("tavroDeferredStyles"), 0u);
  EXPECT_EQ(inv.relationship_ids.at("/word/document.xml").count("rId5"), 1u);
  EXPECT_EQ(inv.drawing_ids, (IdSetU32{5}));
}

// A final-section reference whose relationship the package lacks names nothing before
// the save and would name nothing after it: it keeps its id, so an unedited main part
// keeps its bytes. One to a relationship added by editing is still numbered.
TEST(MainDocumentAndStories, ReferenceToAMissingRelationshipKeepsItsId) {
  const std::string xml = main_part_xml(
      "<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId7\"/>"
      "<w:footerReference w:type=\"default\" r:id=\"provFooter\"/></w:sectPr>");
  // Both passes load the same XML; they differ in whether a relationship exists for provFooter.
  // That decides if the reference is renumbered, not how the id is spelled.
  for (const bool footer_added : {false, true}) {
    SCOPED_TRACE(footer_added ? "a footer relationship added" : "unedited");
    WordDocument doc = opened(minimal_word_package(xml));
    if (footer_added) main_relationships(doc).push_back(relationship("provFooter", kFooterRelationshipType, "footer9.xml"));
    // Taken after the optional push, which touches the package and not the body, so the body
    // comparison still measures the save alone.
    const WordDocument read = doc;
    ASSERT_TRUE(finalize_main_document_and_stories(doc));
    const oxml::CT_SectPr& section = *doc.body->body.section_properties;
    EXPECT_EQ(section.header_refs.at(0).rel_id, "rId7");
    // The dangling rId7 does not count as a used number: the footer gets rId0 and not rId8, since
    // the package has no numbered relationship. In the unedited pass provFooter has no
    // relationship either and stays as written.
    EXPECT_EQ(section.footer_refs.at(0).rel_id, footer_added ? "rId0" : "provFooter");
    if (!footer_added) {
      EXPECT_EQ(doc.body, read.body);
    }
  }
}

TEST(MainDocumentAndStories, NewRelationshipsAreNumberedInTheFixedOrder) {
  // Read with no numbered id: the first new id is rId0.
  opc::Package package = minimal_word_package(main_part_xml("<w:p/>"));
  // tavroTheme has no number in its id, so numbering starts at 0. As a read id it is also kept,
  // and it stays first in the list.
  add_main_relationship(package, relationship("tavroTheme", kThemeRelationshipType, "theme/theme1.xml"));
  WordDocument doc = opened(std::move(package));
  // Ensured as numbering, settings, styles, on purpose not in the order of the result: styles
  // becomes rId0, settings rId1, and numbering comes last as rId7. The order of the calls must not
  // matter.
  ASSERT_TRUE(ensure_main_related_part(doc, std::nullopt, "/word/numbering.xml", kNumberingRelationshipType,
                                       kNumberingContentType));
  ASSERT_TRUE(ensure_main_related_part(doc, std::nullopt, "/word/settings.xml", kSettingsRelationshipType,
                                       kStylesContentType));
  ASSERT_TRUE(ensure_main_related_part(doc, std::nullopt, "/word/styles.xml", kStylesRelationshipType,
                                       kStylesContentType));
  auto& rels = main_relationships(doc);
  rels.push_back(relationship("zUnref2", kHyperlinkType, "http://b", "External"));
  rels.push_back(relationship("zUnref1", kHyperlinkType, "http://a", "External"));
  rels.push_back(relationship("provHeader", kHeaderRelationshipType, "header7.xml"));
  // Listed with provLink2 first, whereas the body mentions provLink1 first. The body's link1 has
  // to receive the lower number, rId2, and link2 rId3.
  rels.push_back(relationship("provLink2", kHyperlinkType, "http://link2", "External"));
  rels.push_back(relationship("provLink1", kHyperlinkType, "http://link1", "External"));
  doc.body.edit().body.items.push_back(paragraph_with_link("provLink1"));
  doc.body.edit().body.items.push_back(paragraph_with_link("provLink2"));
  oxml::CT_SectPr section;
  // Header references of the final section are numbered after the body's hyperlinks, so provHeader
  // becomes rId4.
  section.header_refs.push_back({oxml::HdrFtrType::Default, "provHeader", {}});
  doc.body.edit().body.section_properties = section;

  ASSERT_TRUE(finalize_main_document_and_stories(doc));
  EXPECT_EQ(id_with_target(doc, "styles.xml"), "rId0");
  EXPECT_EQ(id_with_target(doc, "settings.xml"), "rId1");
  EXPECT_EQ(id_with_target(doc, "http://link1"), "rId2");
  EXPECT_EQ(id_with_target(doc, "http://link2"), "rId3");
  EXPECT_EQ(id_with_target(doc, "header7.xml"), "rId4");
  EXPECT_EQ(id_with_target(doc, "http://a"), "rId5");
  EXPECT_EQ(id_with_target(doc, "http://b"), "rId6");
  EXPECT_EQ(id_with_target(doc, "numbering.xml"), "rId7");
  // The list itself is rearranged to follow the numbers; the insertion order above is not kept for
  // the new entries.
  EXPECT_EQ(ids_of(main_relationships(doc)),
            (std::vector<std::string>{"tavroTheme", "rId0", "rId1", "rId2", "rId3", "rId4", "rId5", "rId6", "rId7"}));
  // The body follows.
  EXPECT_EQ(std::get<oxml::CT_P>(doc.body->body.items.at(1)).hyperlinks[0].rel_id, "rId2");
  // Renumbering a relationship without rewriting its users would break the links, so the
  // references in paragraphs and section are checked along with the list.
  EXPECT_EQ(std::get<oxml::CT_P>(doc.body->body.items.at(2)).hyperlinks[0].rel_id, "rId3");
  EXPECT_EQ(doc.body->body.section_properties->header_refs[0].rel_id, "rId4");
}

TEST(MainDocumentAndStories, AddedHyperlinkFollowsTheReadIds) {
  opc::Package package = minimal_word_package(main_part_xml("<w:p/>"));
  for (int i = 1; i <= 9; ++i)
    add_main_relationship(package, relationship(str_cat({"rId", std::to_string(i)}), kHyperlinkType,
                                                str_cat({"http://", std::to_string(i)}), "External"));
  WordDocument doc = opened(std::move(package));
  // Inserted in front of the read entries, so its place at the end afterwards must come from the
  // save and not from the insertion.
  main_relationships(doc).insert(main_relationships(doc).begin(),
                                 relationship("provisional", kHyperlinkType, "http://new", "External"));
  doc.body.edit().body.items.push_back(paragraph_with_link("provisional"));
  ASSERT_TRUE(finalize_main_document_and_stories(doc));
  // Going past 9 matters: the next id has to come from the number, 9 + 1 = 10. Compared as text,
  // rId10 would sort between rId1 and rId2.
  EXPECT_EQ(ids_of(main_relationships(doc)),
            (std::vector<std::string>{"rId1", "rId2", "rId3", "rId4", "rId5", "rId6", "rId7", "rId8", "rId9", "rId10"}));
  EXPECT_EQ(main_relationships(doc).back().target, "http://new");
  EXPECT_EQ(std::get<oxml::CT_P>(doc.body->body.items.back()).hyperlinks[0].rel_id, "rId10");
}

TEST(MainDocumentAndStories, IdsOnlyRetainedXmlReferencesAreKept) {
  // Retained XML names two relationships editing added; one of them is spelled like a
  // placeholder, which must not hide it.
  opc::Package package = minimal_word_package(main_part_xml(
      "<w:p><w:r><w:object r:id=\"rIdRetained\"/><w:object r:id=\"tavro-modeled-relationship-0\"/></w:r></w:p>"));
  // The one numbered id, so the provisional hyperlink below becomes rId2. rIdRetained begins with
  // rId but has no number, and takes no part in the count.
  add_main_relationship(package, relationship("rId1", kHyperlinkType, "http://1", "External"));
  WordDocument doc = opened(std::move(package));
  auto& rels = main_relationships(doc);
  // Renaming either of the first two would leave the retained XML pointing at nothing, because the
  // save does not rewrite the ids in it. The third is referenced from a modelled hyperlink, which
  // can be rewritten, so it is renumbered.
  rels.push_back(relationship("rIdRetained", kHyperlinkType, "http://retained", "External"));
  rels.push_back(relationship("tavro-modeled-relationship-0", kHyperlinkType, "http://masked", "External"));
  rels.push_back(relationship("provisional", kHyperlinkType, "http://new", "External"));
  doc.body.edit().body.items.push_back(paragraph_with_link("provisional"));
  ASSERT_TRUE(finalize_main_document_and_stories(doc));
  EXPECT_EQ(id_with_target(doc, "http://retained"), "rIdRetained");
  EXPECT_EQ(id_with_target(doc, "http://masked"), "tavro-modeled-relationship-0");
  EXPECT_EQ(id_with_target(doc, "http://new"), "rId2");
  // The newly numbered entry moves ahead of the two kept ids, although it was added after them.
  EXPECT_EQ(ids_of(main_relationships(doc)),
            (std::vector<std::string>{"rId1", "rId2", "rIdRetained", "tavro-modeled-relationship-0"}));
}

TEST(MainDocumentAndStories, PicturesBuiltByEditingGetFreshIds) {
  opc::Package package = realistic_package();
  // The header holds drawing id 9, which the new ids must pass.
  package.parts["/word/header1.xml"] = testing::word_part_xml(
      "hdr", str_cat({"<w:p xmlns:r=\"", kRNs, "\"><w:hyperlink r:id=\"rId1\"/></w:p>",
                      "<wp:docPr xmlns:wp=\"", kWpNs, "\" id=\"9\"/>"}));
  WordDocument doc = opened(std::move(package));
  // part_data gives a view of bytes owned by the package, and the save changes the package, so the
  // bytes are copied into a string for the later comparison.
  const std::string header_before(*opc::part_data(doc.package, "/word/header1.xml"));
  add_part(doc.package, "/word/media/new.png", "new bytes", "image/png");
  // The save has two things to replace here: provImage becomes rId5, after the highest read id
  // rId4, and the part is renamed to image2.png because image1.png is taken. The target has to
  // follow the part, which is why the lookup below uses the new name.
  main_relationships(doc).push_back(relationship("provImage", kImageRelationshipType, "media/new.png"));
  // Both share their provisional id with the drawing read from the package (5).
  doc.body.edit().body.items.push_back(paragraph_with_pictures({{5, "provImage"}, {5, "provImage"}}));

  ASSERT_TRUE(finalize_main_document_and_stories(doc));
  EXPECT_EQ(id_with_target(doc, "media/image2.png"), "rId5");  // renumbered, then moved
  EXPECT_EQ(opc::part_data(doc.package, "/word/media/image2.png"), std::optional<std::string_view>("new bytes"));
  EXPECT_FALSE(opc::part_data(doc.package, "/word/media/new.png"));
  const auto& added = std::get<oxml::CT_P>(doc.body->body.items.back());
  ASSERT_EQ(added.runs.size(), 2u);
  // Both runs must embed the same rId5, as they show one image, yet each needs its own drawing id.
  std::vector<uint32_t> ids;
  for (const oxml::CT_R& run : added.runs) {
    const oxml::CT_Inline& form = *std::get<oxml::Drawing>(run.content.at(0)).value->inline_;
    EXPECT_EQ(form.embed_id, "rId5");
    ids.push_back(form.doc_pr_id);
  }
  // The highest drawing id in the package is the header's 9, above the body's 5, so the two
  // pictures get 10 and 11. Counting the body alone would give 6 and 7.
  EXPECT_EQ(ids, (std::vector<uint32_t>{10, 11}));
  // The drawing read with the package keeps its ids, and the header its bytes.
  const auto& first = std::get<oxml::CT_P>(doc.body->body.items.front());
  const oxml::CT_Inline& read_form = *std::get<oxml::Drawing>(first.runs.at(0).content.at(0)).value->inline_;
  EXPECT_EQ(read_form.doc_pr_id, 5u);
  EXPECT_EQ(read_form.embed_id, "rId3");
  EXPECT_EQ(*opc::part_data(doc.package, "/word/header1.xml"), header_before);
  // Holds the read ids from body and header as well as the new ones; the provisional duplicates of
  // 5 leave no further trace.
  EXPECT_EQ(doc.identifier_inventory.drawing_ids, (IdSetU32{5, 9, 10, 11}));
}

// Drawing ids are unsigned 32-bit: ids past the signed range are kept and continued,
// and only the top of the unsigned range runs out.
TEST(MainDocumentAndStories, DrawingIdsUseTheWholeUnsignedRange) {
  struct Case {
    std::string read_id;
    std::optional<std::vector<uint32_t>> expected;  // nothing: the range runs out
  };
  // Two ids are needed in each row. After 2147483647, the signed maximum, come 2147483648 and
  // 2147483649. After 4294967293 come 4294967294 and 4294967295, the last unsigned value. After
  // 4294967294 the first picture could take 4294967295, but nothing is left for the second, so the
  // save has to fail and not wrap round to 0.
  const Case cases[] = {
      {"2147483647", std::vector<uint32_t>{2147483648u, 2147483649u}},
      {"4294967293", std::vector<uint32_t>{4294967294u, 4294967295u}},
      {"4294967294", std::nullopt},
  };
  for (const Case& c : cases) {
    WordDocument doc = opened(minimal_word_package(main_part_xml(picture_xml(c.read_id, "rId1"))));
    main_relationships(doc).push_back(relationship("provImage", kImageRelationshipType, "media/image1.png"));
    // Both pictures start with id 1, which is free in the package, and are renumbered all the
    // same: new drawings continue after the highest read id and do not keep an unused provisional
    // one.
    doc.body.edit().body.items.push_back(paragraph_with_pictures({{1, "provImage"}, {1, "provImage"}}));
    auto done = finalize_main_document_and_stories(doc);
    if (!c.expected) {
      ASSERT_FALSE(done) << c.read_id;
      EXPECT_EQ(error_text(done.error()), "drawing id range is exhausted");
      // After a failed save the document's content is not examined; the test relies on the error
      // alone.
      continue;
    }
    ASSERT_TRUE(done) << c.read_id << ": " << error_text(done.error());
    std::vector<uint32_t> ids;
    for (const oxml::CT_R& run : std::get<oxml::CT_P>(doc.body->body.items.back()).runs)
      ids.push_back(std::get<oxml::Drawing>(run.content.at(0)).value->inline_->doc_pr_id);
    EXPECT_EQ(ids, *c.expected) << c.read_id;
  }
}

// Every corpus document saves through this step with its parts and their
// relationships unchanged; only the placeholders of ensured parts become real ids.
TEST(MainDocumentAndStories, CorpusDocumentsKeepEveryPart) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  // Counts the documents that went through all the checks, for the guard at the end.
  size_t checked = 0;
  for (const ::tavro::testing::CorpusPackage& corpus : ::tavro::testing::corpus_packages()) {
    auto loaded = load_document_from_package(corpus.package);
    if (!loaded) continue;  // the open tests judge these
    WordDocument doc = std::move(*loaded);
    const std::string where = corpus.file.filename().string();
    ASSERT_TRUE(ensure_main_related_part(doc, doc.styles_part_name, "/word/styles.xml", kStylesRelationshipType,
                                         kStylesContentType))
        << where;
    // Copied after the ensure call, so it includes any placeholder. It is both the baseline for
    // the comparisons and the start of the second save below, which must not begin from the
    // already finalized doc.
    const WordDocument ensured = doc;
    auto finalized = finalize_main_document_and_stories(doc);
    ASSERT_TRUE(finalized) << where << ": " << error_text(finalized.error());
    EXPECT_EQ(doc.package.parts, ensured.package.parts) << where;
    EXPECT_EQ(doc.body, ensured.body) << where;
    for (const auto& [source, set] : ensured.package.relationships_by_part) {
      const std::vector<opc::Relationship>& now = opc::part_relationships(doc.package, source)->relationships;
      if (source != doc.main_part_name) {
        EXPECT_EQ(now, set.relationships) << where << " " << source;
        continue;
      }
      // Has to stop the test on a mismatch, because the loop below indexes both lists with the
      // same i. It also means that the save neither drops nor adds a relationship.
      ASSERT_EQ(now.size(), set.relationships.size()) << where;
      for (size_t i = 0; i < now.size(); ++i) {
        // Placeholders must keep their position and target and end up with a numbered id. The
        // exact number depends on the document, so it is not stated. Other entries must be equal
        // in every field.
        if (set.relationships[i].id.starts_with("tavroDeferred")) {
          EXPECT_TRUE(opc::relationship_id_number(now[i].id)) << where << " " << now[i].id;
          EXPECT_EQ(now[i].target, set.relationships[i].target) << where;
        } else {
          EXPECT_EQ(now[i], set.relationships[i]) << where;
        }
      }
    }
    // An added hyperlink takes the next free number and changes nothing else.
    WordDocument edited = ensured;
    main_relationships(edited).push_back(relationship("provisional", kHyperlinkType, "http://new", "External"));
    edited.body.edit().body.items.push_back(paragraph_with_link("provisional"));
    auto saved = finalize_main_document_and_stories(edited);
    ASSERT_TRUE(saved) << where << ": " << error_text(saved.error());
    EXPECT_EQ(edited.package.parts, ensured.package.parts) << where;
    // Again the number varies by document, so the test asks for a numbered id and for the body's
    // hyperlink to carry the same one. The parts must not differ from the baseline, since an
    // external link brings no part with it.
    const std::string id = id_with_target(edited, "http://new");
    EXPECT_TRUE(opc::relationship_id_number(id)) << where << " " << id;
    EXPECT_EQ(std::get<oxml::CT_P>(edited.body->body.items.back()).hyperlinks[0].rel_id, id) << where;
    ++checked;
  }
  // Without this, a corpus in which no document loads would skip each one and the test would pass
  // without checking anything.
  EXPECT_GT(checked, 0u);
}

}  // namespace main_document_and_stories_test
}  // namespace tavro::document

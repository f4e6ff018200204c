#include "document/ids/identifier_inventory.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ascii.h"
#include "document/ids/relationship_types.h"
#include "document/integrity/embedded_inventory.h"
#include "document/open/load_document.h"
#include "document/scan/main_part_quick_scan.h"
#include "document/scan/story_identifiers.h"
#include "document/word_package_fixture.h"
#include "oxml/body/document_part.h"
#include "oxml/numbering/numbering.h"
#include "support/corpus_archives.h"

namespace tavro::document {
namespace identifier_inventory_test {

using testing::add_main_related_part;
using testing::add_main_relationship;
using testing::add_part;
using testing::main_part_xml;
using testing::minimal_word_package;
using testing::relationship;
using testing::word_part_xml;

constexpr std::string_view kWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";

std::string docpr(std::string_view id) {
  return str_cat({"<wp:docPr xmlns:wp=\"", kWp, "\" id=\"", id, "\" name=\"x\"/>"});
}

opc::Package with_header(std::string header_content) {
  opc::Package p = minimal_word_package();
  add_main_related_part(p, "rId1", kHeaderRelationshipType, "header1.xml", word_part_xml("hdr", header_content));
  return p;
}

std::string inventory_failure(const opc::Package& p) {
  auto inv = build_story_identifier_inventory(p);
  return inv ? "(built)" : error_text(inv.error());
}

TEST(IdentifierInventory, Failures) {
  const struct {
    const char* name;
    opc::Package package;
    const char* text;
  } cases[] = {
      {"drawing id twice in one part",
       minimal_word_package(main_part_xml(str_cat({"<w:p>", docpr("3"), docpr("3"), "</w:p>"}))),
       "cannot scan identifiers in XML part /word/document.xml: duplicate drawing id 3 in imported or preserved XML"},
      {"negative drawing id", minimal_word_package(main_part_xml(str_cat({"<w:p>", docpr("-1"), "</w:p>"}))),
       "cannot scan identifiers in XML part /word/document.xml: invalid drawing id -1"},
      {"bookmark id with a letter", minimal_word_package(main_part_xml("<w:bookmarkStart w:id=\"7a\"/>")),
       "cannot scan identifiers in XML part /word/document.xml: invalid bookmark id 7a"},
      {"bookmark id overflow", minimal_word_package(main_part_xml("<w:bookmarkStart w:id=\"2147483648\"/>")),
       "cannot scan identifiers in XML part /word/document.xml: invalid bookmark id 2147483648"},
      {"escaped id value", minimal_word_package(main_part_xml("<w:bookmarkStart w:id=\"&#49;&#49;x\"/>")),
       "cannot scan identifiers in XML part /word/document.xml: invalid bookmark id 11x"},
  };
  for (const auto& c : cases) EXPECT_EQ(inventory_failure(c.package), c.text) << c.name;

  // A bookmark id in the main part and in a header: the header is visited second.
  opc::Package collide = with_header("<w:p><w:bookmarkStart w:id=\"4\" w:name=\"b\"/></w:p>");
  collide.parts["/word/document.xml"] = main_part_xml("<w:p><w:bookmarkStart w:id=\"4\" w:name=\"a\"/></w:p>");
  EXPECT_EQ(inventory_failure(collide),
            "cannot scan identifiers in XML part /word/header1.xml: duplicate bookmark id 4 in imported or preserved "
            "XML");

  opc::Package repeated = minimal_word_package();
  repeated.package_relationships.relationships.push_back(
      relationship("rId1", kCorePropertiesRelationshipType, "docProps/core.xml"));
  add_main_relationship(repeated, relationship("rId5", kStylesRelationshipType, "a.xml"));
  add_main_relationship(repeated, relationship("rId5", kStylesRelationshipType, "b.xml"));
  EXPECT_EQ(inventory_failure(repeated), "duplicate relationship id rId1 in owner /");
}

TEST(IdentifierInventory, WhatIsCounted) {
  opc::Package p = with_header(str_cat({"<w:p>", docpr("9"), "<w:bookmarkStart w:id=\"-3\"/></w:p>"}));
  p.parts["/word/document.xml"] = main_part_xml(str_cat(
      {"<w:p>", docpr("9"), "<w:bookmarkStart w:name=\"no id\"/><w:bookmarkStart xmlns:o=\"urn:o\" o:id=\"5\"/>",
       "<w:comment w:id=\"1\"/><w:num w:numId=\"1\"/></w:p>"}));
  add_main_related_part(p, "rId2", kNumberingRelationshipType, "numbering.xml",
      word_part_xml("numbering", "<w:abstractNum w:abstractNumId=\"0\"/>"
                                                                "<w:num w:numId=\"+3\"/>"));
  add_main_related_part(p, "rId3", kCommentsRelationshipType, "comments.xml",
      word_part_xml("comments", "<w:comment w:id=\"6\"/>"));
  add_part(p, "/word/footer1.xml", "<w:ftr><w:bookmarkStart w:id=\"4\"");  // not XML to its end: skipped
  add_main_relationship(p, relationship("rId4", kFooterRelationshipType, "footer1.xml"));
  add_main_relationship(p, relationship("rId5", kEndnotesRelationshipType, "Missing/EndNotes.xml"));

  auto inv = build_story_identifier_inventory(p);
  ASSERT_TRUE(inv) << error_text(inv.error());
  EXPECT_EQ(inv->bookmark_ids, (IdSet32{-3}));
  EXPECT_EQ(inv->drawing_ids, (IdSetU32{9}));  // the same id in two parts counts once
  EXPECT_EQ(inv->comment_ids, (IdSet32{6}));   // not the main part's w:comment
  EXPECT_EQ(inv->numbering_instance_ids, (IdSetU32{3}));
  EXPECT_EQ(inv->abstract_numbering_ids, (IdSetU32{0}));
  EXPECT_EQ(inv->relationship_ids.at("/").count("rId1"), 1u);
  EXPECT_EQ(inv->relationship_ids.at("/word/document.xml").size(), 5u);
  EXPECT_EQ(inv->taken_part_names.count("/word/missing/endnotes.xml"), 1u);
  EXPECT_EQ(inv->bookmark_ids_as_read, inv->bookmark_ids);
  EXPECT_EQ(inv->recorded_part_names, inv->taken_part_names);
  EXPECT_TRUE(inv->pending_relationship_ids.empty());
}

// An internal relationship takes the name of its target as the package resolves it (the
// source's folder joined, the path normalised, letters lower-cased), whether the part
// is there or not; an external one takes none.
TEST(IdentifierInventory, RelationshipTargetsTakeTheirResolvedNames) {
  const struct {
    const char* source;
    const char* target;
    const char* taken;
  } cases[] = {
      {"/word/document.xml", "media/Image1.PNG", "/word/media/image1.png"},
      {"/word/document.xml", "../customXml/item1.xml", "/customxml/item1.xml"},
      {"/word/document.xml", "./a/../B.xml", "/word/b.xml"},
      {"/word/document.xml", "/Word//Glossary/./x.xml", "/word/glossary/x.xml"},
      {"/word/document.xml", "../../../up.xml", "/up.xml"},
      {"/word/document.xml", "", "/word"},
      {"/word/sub/header1.xml", "../Footer.xml", "/word/footer.xml"},
      {"/Word/Sub/header2.xml", "Deeper/x.xml", "/word/sub/deeper/x.xml"},
      {"/", "docProps/App.xml", "/docprops/app.xml"},
      {"/", "/Custom.xml", "/custom.xml"},
  };
  opc::Package p = minimal_word_package();
  for (size_t i = 0; i < std::size(cases); ++i) {
    opc::Relationship r = relationship("rIdT" + std::to_string(i), kImageRelationshipType, cases[i].target);
    if (std::string_view(cases[i].source) == "/") {
      p.package_relationships.relationships.push_back(std::move(r));
    } else {
      p.relationships_by_part[cases[i].source].relationships.push_back(std::move(r));
    }
  }
  add_main_relationship(p, relationship("rIdX", kImageRelationshipType, "HTTP://Example.com/X.xml", "External"));
  auto inv = build_story_identifier_inventory(p);
  ASSERT_TRUE(inv) << error_text(inv.error());
  for (const auto& c : cases) {
    EXPECT_EQ(inv->taken_part_names.count(c.taken), 1u) << c.source << " " << c.target;
    EXPECT_EQ(ascii_lowercase(opc::resolve_relationship_target(c.source, c.target)), c.taken);
  }
  for (const std::string& name : inv->taken_part_names) EXPECT_EQ(name.find("example"), std::string::npos) << name;
}

// Content inside mc:Fallback repeats its choice for older consumers: its ids are
// reserved for new ones but are no duplicates, of the choice, of each other or of other
// parts. Ids outside a fallback are checked as ever, also after one closed.
TEST(IdentifierInventory, FallbackContentRepeatsItsChoice) {
  const auto alternate = [](std::string_view choice, std::string_view fallback) {
    return str_cat({"<m:AlternateContent xmlns:m=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                    "<m:Choice Requires=\"wps\">", choice, "</m:Choice><m:Fallback>", fallback,
                    "</m:Fallback></m:AlternateContent>"});
  };
  const std::string mark = "<w:bookmarkStart w:id=\"2\"/>";
  const std::string drawing = docpr("5");
  const struct {
    const char* name;
    std::string main;
    std::string header;
    const char* text;  // nullptr: built
  } cases[] = {
      {"bookmark and drawing repeated in the fallback",
       alternate(mark + drawing, str_cat({"<w:pict>", mark, drawing, mark, "</w:pict>"})), "", nullptr},
      {"a fallback in a fallback", alternate(mark, alternate(mark, mark)), "", nullptr},
      {"fallback id also in a later part", alternate(mark, mark), alternate("", mark), nullptr},
      {"repeat after the fallback closed", alternate(mark, mark) + mark, "",
       "cannot scan identifiers in XML part /word/document.xml: duplicate bookmark id 2 in imported or preserved XML"},
      {"a Fallback of another namespace counts", "<w:Fallback>" + mark + "</w:Fallback>" + mark, "",
       "cannot scan identifiers in XML part /word/document.xml: duplicate bookmark id 2 in imported or preserved XML"},
      {"an abstract numbering defined twice", "", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    opc::Package p = with_header(c.header);
    p.parts["/word/document.xml"] = main_part_xml("<w:p>" + c.main + "</w:p>");
    add_main_related_part(p, "rId2", kNumberingRelationshipType, "numbering.xml",
                          word_part_xml("numbering", "<w:abstractNum w:abstractNumId=\"0\"/>"
                                                     "<w:abstractNum w:abstractNumId=\"0\"/><w:num w:numId=\"1\"/>"));
    EXPECT_EQ(inventory_failure(p), c.text ? c.text : "(built)");
  }
  // Ids met only in a fallback are still taken.
  opc::Package only_fallback = minimal_word_package(main_part_xml(alternate("", "<w:bookmarkStart w:id=\"8\"/>")));
  auto inv = build_story_identifier_inventory(only_fallback);
  ASSERT_TRUE(inv) << error_text(inv.error());
  EXPECT_EQ(inv->bookmark_ids, (IdSet32{8}));
  EXPECT_EQ(inv->bookmark_ids_as_read, (IdSet32{8}));
}

TEST(IdentifierInventory, ReferencedRelationshipIdsPerStoryPart) {
  // Any prefix bound to the relationships namespace counts; an unprefixed id and a
  // prefix bound elsewhere do not, each judged where the attribute stands (a prefix
  // rebound on one element, other prefixes between its attributes). The header names
  // rId7 in its own XML.
  opc::Package p = with_header(
      "<w:p><w:hyperlink xmlns:q=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "q:id=\"rId7\"/></w:p>");
  p.parts["/word/document.xml"] = main_part_xml(
      "<w:p><w:hyperlink r:id=\"rId3\"/><w:hyperlink r:id=\"rId3\"/><w:x id=\"rId4\"/>"
      "<w:y xmlns:r=\"urn:other\" r:id=\"rId5\"><w:z xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/"
      "2006/relationships\" w:a=\"rIdA\" r:id=\"rId6\" w:b=\"rIdB\" r:link=\"rId8\"/><w:v r:id=\"rId2\"/></w:y>"
      "<w:u w:a=\"rIdC\" r:id=\"rId10\"/></w:p>");
  p.parts["/word/Unrelated.xml"] = main_part_xml("<w:hyperlink r:id=\"rId9\"/>");
  auto inv = build_story_identifier_inventory(p);
  ASSERT_TRUE(inv) << error_text(inv.error());
  // The open does not look for them; the first scan does, and a second one keeps it.
  EXPECT_FALSE(inv->referenced_relationship_ids_scanned);
  EXPECT_TRUE(inv->referenced_relationship_ids.empty());
  scan_referenced_relationship_ids(*inv, p);
  p.parts["/word/document.xml"] = main_part_xml("<w:p/>");
  scan_referenced_relationship_ids(*inv, p);
  EXPECT_EQ(inv->referenced_relationship_ids,
            (OwnerIdMap{{"/word/document.xml", {"rId3", "rId6", "rId8", "rId10"}}, {"/word/header1.xml", {"rId7"}}}));
  EXPECT_TRUE(relationship_id_is_referenced(*inv, "/WORD/Document.xml", "rId3"));
  EXPECT_FALSE(relationship_id_is_referenced(*inv, "/word/document.xml", "rid3"));
  EXPECT_FALSE(relationship_id_is_referenced(*inv, "/word/document.xml", "rId7"));
}

// A part is judged whole: one that does not read to its end is skipped even where an
// id failure comes before the point where it breaks, and one whose relationship
// attribute does not unescape still counts its other ids but guards no relationship.
TEST(IdentifierInventory, PartsThatDoNotReadWhole) {
  opc::Package broken = minimal_word_package();
  add_main_related_part(broken, "rId1", kHeaderRelationshipType, "header1.xml",
                        // the root's end tag falls inside an attribute value that never ends
                        word_part_xml("hdr", "<w:bookmarkStart w:id=\"4\"/><w:bookmarkStart w:id=\"4\"/><w:p w:x=\""));
  auto skipped = build_story_identifier_inventory(broken);
  ASSERT_TRUE(skipped) << error_text(skipped.error());
  EXPECT_TRUE(skipped->bookmark_ids.empty());

  opc::Package bad_id = with_header("<w:p><w:bookmarkStart w:id=\"2\"/><w:hyperlink xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"&bad;\"/></w:p>");
  bad_id.parts["/word/document.xml"] = main_part_xml("<w:p><w:hyperlink r:id=\"rId3\"/></w:p>");
  auto unguarded = build_story_identifier_inventory(bad_id);
  ASSERT_TRUE(unguarded) << error_text(unguarded.error());
  scan_referenced_relationship_ids(*unguarded, bad_id);
  EXPECT_EQ(unguarded->bookmark_ids, (IdSet32{2}));
  EXPECT_EQ(unguarded->referenced_relationship_ids, (OwnerIdMap{{"/word/document.xml", {"rId3"}}}));
}

// A story part that names no id-carrying element of its kinds is not looked into,
// which gives what its pass would: nothing, whether or not it reads whole. Made ahead,
// its pass is left to the inventory.
// A pass made ahead is taken for the part whose bytes it names, by address and size,
// among few passes or many (a hostile package may bring many): one standing for the
// header that shows another id shows where it was taken.
TEST(IdentifierInventory, PassesMadeAheadAreTakenByTheirPartsBytes) {
  const opc::Package p = with_header("<w:p><w:bookmarkStart w:id=\"4\"/></w:p>");
  const std::string_view header = *opc::part_data(p, "/word/header1.xml");
  StoryPartPass marked =
      pass_over_story_part(word_part_xml("hdr", "<w:p><w:bookmarkStart w:id=\"9\"/></w:p>"), false);
  marked.bytes = header;
  StoryPartPass shorter = marked;
  shorter.bytes = header.substr(0, header.size() - 1);
  const std::string other = word_part_xml("hdr", "<w:p/>");
  const struct {
    const char* name;
    std::vector<const StoryPartPass*> passes;
    IdSet32 bookmarks;
  } cases[] = {
      {"taken", {&marked}, {9}},
      {"other size", {&shorter}, {4}},
      {"taken before one of another size", {&marked, &shorter}, {9}},
  };
  for (const auto& c : cases) {
    for (size_t others : {0, 3, 15, 16, 40}) {
      std::vector<StoryPartPass> passes;
      for (size_t i = 0; i < others; ++i) passes.push_back(pass_over_story_part(other, false));
      auto at = passes.begin() + static_cast<std::ptrdiff_t>(others / 2);  // among the others, in order
      for (const StoryPartPass* pass : c.passes) at = passes.insert(at, *pass) + 1;
      auto inv = build_story_identifier_inventory(p, nullptr, {}, passes);
      ASSERT_TRUE(inv) << c.name << " " << others;
      EXPECT_EQ(inv->bookmark_ids, c.bookmarks) << c.name << " " << others;
    }
  }
}

TEST(IdentifierInventory, StoryPartsThatNameNoIdElement) {
  const std::string plain = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
  for (const std::string& header : {plain, plain + "<w:p w:x=\""}) {
    auto inv = build_story_identifier_inventory(with_header(header));
    ASSERT_TRUE(inv) << error_text(inv.error());
    EXPECT_TRUE(inv->bookmark_ids.empty() && inv->drawing_ids.empty()) << header;
  }
  // One that names one, in its text or in a tag, is read as before.
  auto named = build_story_identifier_inventory(with_header("<w:p><w:r><w:t>docPr</w:t></w:r></w:p>" + docpr("7")));
  ASSERT_TRUE(named) << error_text(named.error());
  EXPECT_EQ(named->drawing_ids, (IdSetU32{7}));

  const std::string part = word_part_xml("hdr", plain);
  EXPECT_FALSE(pass_over_story_part_ahead(part, false).made);
  EXPECT_TRUE(pass_over_story_part_ahead(part, true).made);
  EXPECT_TRUE(pass_over_story_part_ahead(word_part_xml("hdr", docpr("1")), false).made);
}

// The story parts of a package as the inventory sees them: the main part and the
// targets of its own story relationships.
std::vector<std::string> story_part_names(const opc::Package& p) {
  std::vector<std::string> names;
  for (const opc::Relationship& r : p.package_relationships.relationships)
    if (is_relationship_type(r.rel_type, kOfficeDocumentRelationshipType))
      names.push_back(r.target.starts_with('/') ? r.target : "/" + r.target);
  if (names.empty()) return names;
  const std::string main = names.front();
  if (const opc::RelationshipSet* set = opc::part_relationships(p, main))
    for (const opc::Relationship& r : set->relationships)
      for (std::string_view type : {kHeaderRelationshipType, kFooterRelationshipType, kFootnotesRelationshipType,
                                    kEndnotesRelationshipType, kGlossaryRelationshipType, kCommentsRelationshipType,
                                    kNumberingRelationshipType})
        if (is_internal_relationship(r) && is_relationship_type(r.rel_type, type))
          names.push_back(opc::resolve_relationship_target(main, r.target));
  return names;
}

// Over the corpus, the scans the inventory defers or narrows agree with the save's own
// scans of the same parts: the relationship ids each story part names (filled only when
// asked for) and the drawing ids of all story parts (read at open from the few tags
// whose local name may carry an id).
TEST(IdentifierInventory, CorpusScansAgreeWithTheStoryScans) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t compared = 0;
  for (const ::tavro::testing::CorpusPackage& corpus : ::tavro::testing::corpus_packages()) {
    const std::string where = corpus.file.filename().string();
    auto inv = build_story_identifier_inventory(corpus.package);
    if (!inv) continue;  // the open tests judge packages whose ids collide
    OwnerIdMap referenced;
    IdSetU32 drawing_ids;
    bool whole = true;
    for (const std::string& name : story_part_names(corpus.package)) {
      const std::optional<std::string_view> bytes = opc::part_data(corpus.package, name);
      if (!bytes) continue;
      auto ids = collect_story_relationship_ids(*bytes, {});
      if (ids && !ids->empty()) referenced[ascii_lowercase(name)].insert(ids->begin(), ids->end());
      auto drawings = collect_story_drawing_ids(*bytes);
      whole = whole && drawings.ok();
      if (drawings) drawing_ids.insert(drawings->begin(), drawings->end());
    }
    scan_referenced_relationship_ids(*inv, corpus.package);
    EXPECT_EQ(inv->referenced_relationship_ids, referenced) << where;
    if (whole) {
      EXPECT_EQ(inv->drawing_ids, drawing_ids) << where;
    }
    ++compared;
  }
  EXPECT_GT(compared, 100u);
}

// Two builds of one inventory give the same result or the same failure text, and the
// same scan of the main part.
void expect_same_build(const Result<IdentifierInventory, DocumentError>& a, const MainPartScan& a_scan,
                       const Result<IdentifierInventory, DocumentError>& b, const MainPartScan& b_scan,
                       const std::string& where) {
  EXPECT_EQ(a.ok(), b.ok()) << where;
  if (a && b) {
    EXPECT_TRUE(*a == *b) << where;
  } else if (!a && !b) {
    EXPECT_EQ(error_text(a.error()), error_text(b.error())) << where;
  }
  EXPECT_EQ(a_scan.read_whole, b_scan.read_whole) << where;
  EXPECT_EQ(a_scan.paragraph_section_tags, b_scan.paragraph_section_tags) << where;
}

// The inventory built as an open builds it, with the view of the main part that the body
// reader accepted (and with the main part's pass made ahead, as the early reads make
// it), against the exact pass over every story part. Returns whether the main part
// took the shortcut, so that a table can say which rows exercise it.
bool expect_same_as_exact_pass(const opc::Package& p, const std::string& where) {
  auto main = resolve_main_document_part(p);
  if (!main) return false;
  const std::string_view bytes = *opc::part_data(p, main->name);
  const bool body_reads = oxml::read_document_part(bytes).ok();
  const std::string_view hint = body_reads ? bytes : std::string_view();
  MainPartScan exact_scan;
  MainPartScan quick_scan;
  MainPartScan ahead_scan;
  auto exact = build_story_identifier_inventory(p, &exact_scan);
  expect_same_build(exact, exact_scan, build_story_identifier_inventory(p, &quick_scan, hint), quick_scan, where);
  const StoryPartPass ahead[] = {search_or_pass_over_main_part(bytes)};
  expect_same_build(exact, exact_scan, build_story_identifier_inventory(p, &ahead_scan, hint, ahead), ahead_scan,
                    where + " (made ahead)");
  const std::string_view names[] = {"bookmarkStart", "docPr"};
  return body_reads && main_part_quick_scan_applies(bytes, names);
}

TEST(IdentifierInventory, MainPartShortcutAgreesWithTheExactPass) {
  const std::string w = str_cat({"xmlns:w=\"", testing::kW, "\""});
  const std::string wp = str_cat({"xmlns:wp=\"", kWp, "\""});
  const struct {
    const char* name;
    std::string main;
    bool shortcut;  // whether the main part takes it
  } cases[] = {
      {"plain paragraphs", main_part_xml("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p><w:sectPr/>"), true},
      {"'>' inside a value", main_part_xml("<w:p w:rsidR=\"a>b\"><w:r><w:t>x</w:t></w:r></w:p><w:sectPr/>"), true},
      {"default namespace",
       str_cat({"<document xmlns=\"", testing::kW, "\"><body><p><pPr/></p><sectPr/></body></document>"}), true},
      {"references in text", main_part_xml("<w:p><w:r><w:t>&lt;w:p&gt; &amp;</w:t></w:r></w:p>"), true},
      {"ids in a comment", main_part_xml("<!-- <w:bookmarkStart w:id=\"x\"/> --><w:p/>"), false},
      {"ids in CDATA",
       main_part_xml(str_cat({"<w:p><w:r><w:t><![CDATA[<wp:docPr ", wp, " id=\"1\"/>]]></w:t></w:r></w:p>"})), false},
      {"prefix rebound on an inner tag",
       main_part_xml("<w:p xmlns:w=\"urn:other\"><w:bookmarkStart w:id=\"x\"/></w:p>"), false},
      {"invalid id", main_part_xml("<w:p><w:bookmarkStart w:id=\"1x\"/></w:p>"), false},
      {"duplicate id", main_part_xml("<w:p><w:bookmarkStart w:id=\"2\"/><w:bookmarkStart w:id=\"2\"/></w:p>"), false},
      {"drawing ids", main_part_xml(str_cat({"<w:p><w:r>", docpr("4"), docpr("5"), "</w:r></w:p>"})), false},
      {"breaks off", main_part_xml("<w:p><w:bookmarkStart w:id=\"3\"/>").substr(0, 150), false},
      {"breaks off after the ids", main_part_xml("<w:p><w:bookmarkStart w:id=\"3\"/></w:p><w:p"), false},
      {"section under paragraph properties", main_part_xml("<w:p><w:pPr><w:sectPr/></w:pPr></w:p><w:sectPr/>"), false},
      {"section under paragraph properties under a rebound prefix",
       main_part_xml(str_cat({"<x:p xmlns:x=\"", testing::kW, "\"><x:pPr><x:sectPr/></x:pPr></x:p>"})), false},
      {"a section after the body's own", main_part_xml("<w:sectPr/><w:p><w:pPr><w:sectPr/></w:pPr></w:p>"), false},
      {"xml prefix rebound on an inner tag", main_part_xml("<w:p xmlns:xml=\"urn:bad\"/>"), false},
      {"xml prefix rebound on the root",
       str_cat({"<w:document ", w, " xmlns:xml=\"urn:bad\"><w:body><w:p/></w:body></w:document>"}), false},
      {"unbalanced end tag", main_part_xml("<w:p></w:r>"), false},
  };
  for (const auto& c : cases) {
    opc::Package p = minimal_word_package(c.main);
    add_main_related_part(p, "rId1", kHeaderRelationshipType, "header1.xml",
                          word_part_xml("hdr", "<w:p><w:bookmarkStart w:id=\"9\"/></w:p>"));
    EXPECT_EQ(expect_same_as_exact_pass(p, c.name), c.shortcut) << c.name;
  }
}

// A pass as a string, to compare the unchecked pass with the exact one.
std::string pass_dump(const StoryPartPass& pass) {
  std::string out = str_cat({pass.reads_whole ? "whole" : "broken", " sections=", std::to_string(pass.sections)});
  for (const StoryPartPass::IdTag& tag : pass.tags)
    out += str_cat({" [", std::to_string(tag.kind), tag.in_fallback ? " fallback" : "", tag.failed ? " failed" : "",
                    " ", tag.value, " after ", std::to_string(tag.sections_before), "]"});
  return out;
}

// What the pass over a part finds, tag by tag: each tag's local name decides what the
// pass looks at, whatever its prefix, and only names equal to the ones it compares
// with count (neither longer, shorter, nor of the same length).
TEST(IdentifierInventory, PassLooksAtTheComparedNamesOnly) {
  const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
  const auto part = [&](std::string_view content) {
    return str_cat({"<w:document xmlns:w=\"", testing::kW, "\" xmlns:wp=\"", kWp, "\" ", mc, ">", content,
                    "</w:document>"});
  };
  const struct {
    const char* name;
    std::string xml;
    const char* dump;
  } cases[] = {
      {"each kind",
       part("<w:bookmarkStart w:id=\"1\"/><w:comment w:id=\"2\"/><wp:docPr id=\"3\"/>"
            "<w:abstractNum w:abstractNumId=\"4\"/><w:num w:numId=\"5\"></w:num>"),
       "whole sections=0 [0 1 after 0] [1 2 after 0] [2 3 after 0] [3 4 after 0] [4 5 after 0]"},
      {"names near the compared ones",
       part("<w:nu w:numId=\"1\"/><w:nums w:numId=\"2\"/><w:mun w:numId=\"3\"/><w:numPr w:numId=\"4\"/>"
            "<w:bookmarkEnd w:id=\"5\"/><w:commentReference w:id=\"6\"/><w:docPR id=\"7\"/>"
            "<w:abstractNumId w:abstractNumId=\"8\"/><w:a:num w:numId=\"9\"/>"),
       "whole sections=0"},
      // A name is told from the compared ones of its length by its first byte, then whole.
      {"names of a compared length and first byte",
       part("<w:nuM w:numId=\"1\"/><w:Num w:numId=\"2\"/><w:abstractNuM w:abstractNumId=\"3\"/>"
            "<w:bookmarkStarT w:id=\"4\"/><w:bookmarkStarts w:id=\"5\"/><w:commenT w:id=\"6\"/>"
            "<w:cOmment w:id=\"7\"/><wp:dOcPr id=\"8\"/><mc:FallbacK><w:bookmarkStart w:id=\"9\"/></mc:FallbacK>"
            "<w:pPR><w:sectPr/></w:pPR><w:qPr><w:sectPr/></w:qPr><w:pPr><w:sectPR/><w:sectPx/><w:strike/></w:pPr>"),
       "whole sections=0 [0 9 after 0]"},
      {"other prefixes and namespaces",
       part(str_cat({"<q:num xmlns:q=\"", testing::kW, "\" q:numId=\"1\"/><wp:num w:numId=\"2\"/>",
                     "<num w:numId=\"3\"/><w:num numId=\"4\"/><w:docPr id=\"5\"/>"})),
       "whole sections=0 [4 1 after 0]"},
      {"sections under paragraph properties",
       part("<w:p><w:pPr><w:ind/><w:sectPr/></w:pPr></w:p><w:p><w:pPx><w:sectPr/></w:pPx><w:pPrX><w:sectPr/>"
            "</w:pPrX><x:pPr><w:sectP/><w:SectPr/><y:sectPr/></x:pPr></w:p><w:bookmarkStart w:id=\"1\"/>"
            "<w:pPr><w:rPr/><w:sectPr><w:sectPr/></w:sectPr></w:pPr>"),
       "whole sections=3 [0 1 after 2]"},
      {"sections under nested paragraph properties",
       part("<w:pPr><w:pPr><w:sectPr/></w:pPr><w:sectPr/></w:pPr><w:pPr><w:x><w:pPr/><w:sectPr/></w:x></w:pPr>"
            "<w:bookmarkStart w:id=\"1\"/><w:pPr><w:x><w:pPr></w:pPr></w:x><w:sectPr/></w:pPr>"),
       "whole sections=3 [0 1 after 2]"},
      {"fallback content",
       part("<mc:Fallback><w:bookmarkStart w:id=\"1\"/></mc:Fallback><w:Fallback><w:bookmarkStart w:id=\"2\"/>"
            "</w:Fallback><mc:FallbackX><w:bookmarkStart w:id=\"3\"/></mc:FallbackX><mc:Fallback/>"
            "<w:bookmarkStart w:id=\"4\"/>"),
       "whole sections=0 [0 fallback 1 after 0] [0 2 after 0] [0 3 after 0] [0 4 after 0]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pass_dump(pass_over_story_part(c.xml, /*count_sections=*/true)), c.dump) << c.name;
}

// The pass without the reader, for main parts that the body reader accepts, against the
// exact pass: it either declines or finds the same tags, sections and failures, and
// the inventory built either way is the same. `walks` pins which rows it takes.
TEST(IdentifierInventory, UncheckedMainPartPassAgreesWithTheExactPass) {
  const std::string w = str_cat({"xmlns:w=\"", testing::kW, "\""});
  const std::string wp = str_cat({"xmlns:wp=\"", kWp, "\""});
  const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
  // A root that declares the drawing and markup-compatibility prefixes too, as
  // producers write it.
  const auto main = [&](std::string_view body) {
    return str_cat({"<?xml version=\"1.0\"?>\n<w:document ", w, " ", wp, " ", mc, "><w:body>", body,
                    "</w:body></w:document>"});
  };
  const auto drawing = [](std::string_view id) { return str_cat({"<wp:docPr id=\"", id, "\" name=\"x\"/>"}); };
  const auto alternate = [&](std::string_view choice, std::string_view fallback) {
    return str_cat({"<mc:AlternateContent><mc:Choice Requires=\"wps\">", choice, "</mc:Choice><mc:Fallback>", fallback,
                    "</mc:Fallback></mc:AlternateContent>"});
  };
  const struct {
    const char* name;
    std::string main;
    bool walks;  // the unchecked pass does not decline
  } cases[] = {
      // Ids, and their failures in document order.
      {"bookmarks and drawings",
       main(str_cat({"<w:p><w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/><w:r>", drawing("1"), drawing("2"),
                     "</w:r><w:bookmarkEnd w:id=\"0\"/></w:p>"})),
       true},
      {"invalid id", main("<w:p><w:bookmarkStart w:id=\"1x\"/><w:bookmarkStart w:id=\"y\"/></w:p>"), true},
      {"duplicate id", main("<w:p><w:bookmarkStart w:id=\"2\"/><w:bookmarkStart w:id=\"2\"/></w:p>"), true},
      {"duplicate drawing id", main(str_cat({"<w:p><w:r>", drawing("3"), drawing("+3"), "</w:r></w:p>"})), true},
      {"escaped id", main("<w:p><w:bookmarkStart w:id=\"&#52;&#50;\"/></w:p>"), true},
      {"unknown entity in the id", main("<w:p><w:bookmarkStart w:id=\"&bad;\"/></w:p>"), true},
      // The body reader passes over what a fallback holds, malformed attributes and all.
      {"id without a value",
       main(alternate("", "<w:p><w:bookmarkStart w:name=\"a\" w:id/></w:p><w:bookmarkStart w:id=\"1\"/>")), true},
      {"id attribute twice", main(alternate("", "<w:p><w:bookmarkStart w:id=\"4\" w:id=\"5\"/></w:p>")), true},
      {"no id", main("<w:p><w:bookmarkStart w:name=\"a\"/>" + drawing("") + "</w:p>"), true},
      {"id in another namespace", main("<w:p><w:bookmarkStart id=\"6\" r:id=\"7\"/></w:p>"), true},
      {"names inside values and text",
       main("<w:p w:rsidR=\"a>&lt;w:bookmarkStart w:id='1'/>\"><w:r><w:t>wp:docPr id=\"9\" &gt; "
            "w:bookmarkStart</w:t></w:r></w:p>"),
       true},
      {"'<' inside a value", main("<w:p w:x=\"<w:bookmarkStart w:id='1'/>\"><w:bookmarkStart w:id='2'/></w:p>"),
       true},
      {"local names of a compared length and first byte",
       main("<w:p><w:pPr><w:sectPR/></w:pPr><w:pPR><w:sectPr/></w:pPR><w:bookmarkStarT w:id=\"x\"/>"
            "<wp:dOcPr id=\"y\"/><w:nuM w:numId=\"z\"/><w:pPr><w:pPr><w:sectPr/></w:pPr><w:sectPr/></w:pPr></w:p>"),
       true},
      {"longer and shorter local names",
       main("<w:p><w:bookmarkStartX w:id=\"x\"/><w:xbookmarkStart w:id=\"y\"/><w:bookmarkStart\nw:id=\"8\"/></w:p>"),
       true},
      // Prefixes and declarations.
      {"other prefixes on the root",
       str_cat({"<x:document xmlns:x=\"", testing::kW, "\" xmlns:d=\"", kWp, "\"><x:body><x:p><x:bookmarkStart x:id=\"1\"/>",
                "<d:docPr id=\"2\"/><w:bookmarkStart w:id=\"3\"/></x:p></x:body></x:document>"}),
       true},
      {"default namespace", str_cat({"<document xmlns=\"", testing::kW, "\"><body><p><bookmarkStart id=\"1\"/>",
                                     "<bookmarkStart w:id=\"2\"/></p></body></document>"}),
       true},
      {"prefix bound to the main namespace on an id tag",
       main(str_cat({"<w:p><bookmarkStart xmlns:q=\"", testing::kW, "\" q:id=\"2\"/></w:p>"})), false},
      {"inner declarations of other namespaces",
       main(str_cat({"<w:p><w:r><a:graphic xmlns:a=\"urn:drawing\"><a:x xmlns=\"urn:any\"/></a:graphic>", drawing("5"),
                     "</w:r></w:p>"})),
       true},
      {"inner declaration of the same namespace",
       main(str_cat({"<w:p ", w, "><w:bookmarkStart w:id=\"1\"/></w:p>", "<wp:docPr ", wp, " id=\"2\"/>"})), true},
      {"prefix rebound on an inner tag", main("<w:p xmlns:w=\"urn:other\"><w:bookmarkStart w:id=\"1\"/></w:p>"),
       false},
      {"prefix bound to the main namespace on an inner tag",
       main(str_cat({"<w:p xmlns:v=\"", testing::kW, "\"><v:bookmarkStart v:id=\"5\"/></w:p>"})), false},
      {"drawing prefix declared on the drawing",
       str_cat({"<w:document ", w, "><w:body><w:p>", docpr("4"), "</w:p></w:body></w:document>"}), false},
      {"drawing with a prefixed id", main("<w:p><wp:docPr r:id=\"1\" id=\"2\"/></w:p>"), false},
      {"xml prefix rebound on an inner tag", main("<w:p xmlns:xml=\"urn:bad\"/>"), false},
      // Fallback content.
      {"ids inside mc:Fallback", main(str_cat({"<w:p><w:r>", alternate(drawing("1"), drawing("1") +
                                               "<w:bookmarkStart w:id=\"3\"/>"), "</w:r></w:p>"})),
       true},
      {"nested fallbacks",
       main(str_cat({"<w:p>", alternate("", alternate("", drawing("2")) + drawing("2")), drawing("2"), "</w:p>"})), true},
      {"empty fallback and one in another namespace",
       main(str_cat({"<w:p><mc:Fallback/>", drawing("6"), "<w:Fallback>", drawing("7"), "</w:Fallback>", drawing("7"),
                     "</w:p>"})),
       true},
      // Sections under paragraph properties.
      {"sections", main("<w:p><w:pPr><w:rPr><w:b/></w:rPr><w:sectPr><w:cols/></w:sectPr></w:pPr></w:p>"
                        "<w:p><w:pPr><w:sectPr/></w:pPr><w:bookmarkStart w:id=\"z\"/></w:p><w:sectPr/>"),
       true},
      {"sections not under paragraph properties",
       main("<w:p><w:pPr><w:x><w:sectPr/></w:x><w:sectPr><w:sectPr/></w:sectPr></w:pPr></w:p><w:pPr/><w:sectPr/>"),
       true},
      {"paragraph properties under another prefix",
       main(str_cat({"<x:p xmlns:x=\"urn:x\"><x:pPr><x:sectPr/></x:pPr></x:p>"})), true},
      // Markup that may hold '<' itself.
      {"ids in a comment", main("<!-- <w:bookmarkStart w:id=\"x\"/> --><w:p/>"), false},
      {"ids in CDATA",
       main(str_cat({"<w:p><w:r><w:t><![CDATA[", drawing("1"), "]]></w:t></w:r></w:p>"})), false},
      {"processing instruction", main("<?pi <w:bookmarkStart w:id=\"1\"/>?><w:p/>"), false},
      {"comment before the root", "<!-- <w:bookmarkStart w:id=\"x\"/> -->" + main("<w:p/>"), true},
  };
  for (const auto& c : cases) {
    opc::Package p = minimal_word_package(c.main);
    expect_same_as_exact_pass(p, c.name);
    const std::optional<StoryPartPass> unchecked = pass_over_main_part_unchecked(c.main);
    EXPECT_EQ(unchecked.has_value(), c.walks) << c.name;
    if (!unchecked) continue;
    EXPECT_TRUE(oxml::read_document_part(c.main).ok()) << c.name;
    EXPECT_EQ(pass_dump(*unchecked), pass_dump(pass_over_story_part(c.main, /*count_sections=*/true)))
        << c.name;
  }
}

// Over the corpus, the unchecked pass over every main part the body reader accepts
// finds what the exact pass finds wherever it does not decline; most do not.
TEST(IdentifierInventory, CorpusUncheckedMainPartPassAgreesWithTheExactPass) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t accepted = 0;
  size_t walked = 0;
  for (const ::tavro::testing::CorpusPackage& corpus : ::tavro::testing::corpus_packages()) {
    auto main = resolve_main_document_part(corpus.package);
    if (!main) continue;
    const std::string_view bytes = *opc::part_data(corpus.package, main->name);
    if (!oxml::read_document_part(bytes)) continue;
    ++accepted;
    const std::optional<StoryPartPass> unchecked = pass_over_main_part_unchecked(bytes);
    if (!unchecked) continue;
    ++walked;
    EXPECT_EQ(pass_dump(*unchecked), pass_dump(pass_over_story_part(bytes, /*count_sections=*/true)))
        << corpus.file.filename().string();
  }
  EXPECT_GT(walked, accepted * 3 / 4);
}

// The pass made ahead over a numbering part, first and then again from other bytes
// equal to them (copied from what the first kept), against the exact pass.
// With the model the numbering read made of the bytes, the pass may be cut without the
// reader, or found from the model's records: the same pass all the same. Returns whether
// it was found so.
bool expect_numbering_pass_as_exact(const std::string& part, const std::string& where) {
  const std::string exact = pass_dump(pass_over_story_part(part, /*count_sections=*/false));
  const Result<oxml::CT_Numbering, xml::OxmlError> read = oxml::read_numbering_part(part);
  const oxml::CT_Numbering* model = read.ok() ? &*read : nullptr;
  bool found_from_model = false;
  if (model != nullptr) {
    if (const std::optional<StoryPartPass> unchecked = pass_over_numbering_part_unchecked(part)) {
      EXPECT_TRUE(unchecked->made && !unchecked->counts_sections && !unchecked->read_whole_assumed) << where;
      EXPECT_EQ(pass_dump(*unchecked), exact) << where;
    }
    if (const std::optional<StoryPartPass> found = pass_over_numbering_part_read(part, *model)) {
      found_from_model = true;
      EXPECT_TRUE(found->made && !found->counts_sections && !found->read_whole_assumed) << where;
      EXPECT_EQ(pass_dump(*found), exact) << where;
    }
  }
  const std::string again = part;  // equal bytes elsewhere
  for (const std::string* bytes : {&part, &again, &part}) {
    const StoryPartPass ahead = pass_over_story_part_ahead(*bytes, /*numbering=*/true, model);
    EXPECT_TRUE(ahead.made && !ahead.counts_sections && !ahead.read_whole_assumed) << where;
    EXPECT_TRUE(ahead.bytes.data() == bytes->data() && ahead.bytes.size() == bytes->size()) << where;
    EXPECT_EQ(pass_dump(ahead), exact) << where;
  }
  return found_from_model;
}

// What the pass over a numbering part keeps does not depend on whether it was copied:
// parts alike but for one byte, ids in fallback content, ids that do not read, parts
// that do not read whole, inner declarations, repeats, a part too long to be kept.
TEST(IdentifierInventory, NumberingPassMadeAheadAgreesWithTheExactPass) {
  const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
  const auto part = [&](std::string_view content) {
    return str_cat({"<w:numbering xmlns:w=\"", testing::kW, "\" ", mc, ">", content, "</w:numbering>"});
  };
  const struct {
    const char* name;
    std::string xml;
  } cases[] = {
      {"one", part("<w:abstractNum w:abstractNumId=\"1\"/><w:num w:numId=\"6\"/>")},
      {"one byte apart", part("<w:abstractNum w:abstractNumId=\"1\"/><w:num w:numId=\"7\"/>")},
      {"repeats", part("<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"/></w:abstractNum>"
                       "<w:abstractNum w:abstractNumId=\"1\"/><w:num w:numId=\"2\"/><w:num w:numId=\"2\"/>")},
      {"fallback", part("<mc:AlternateContent><mc:Choice Requires=\"x\"><w:num w:numId=\"3\"/></mc:Choice>"
                        "<mc:Fallback><w:num w:numId=\"3\"/><w:abstractNum w:abstractNumId=\"3\"/>"
                        "</mc:Fallback></mc:AlternateContent><w:num w:numId=\"3\"/>")},
      {"ids that do not read", part("<w:num w:numId=\"x\"/><w:num w:numId=\"&bad;\"/><w:num w:numId=\"-1\"/>"
                                    "<w:abstractNum w:abstractNumId=\"99999999999\"/><w:num/>")},
      {"inner declarations",
       part(str_cat({"<q:num xmlns:q=\"", testing::kW, "\" q:numId=\"4\"/><w:num xmlns:w=\"urn:x\" w:numId=\"5\"/>",
                     "<w:num xmlns:w=\"\" w:numId=\"8\"/><num xmlns=\"", testing::kW, "\" numId=\"9\"/>"}))},
      // the root's end tag falls inside an attribute value that never ends
      {"cut off", part("<w:num w:numId=\"1\"/><w:p w:x=\"")},
      {"bad markup after an id", part("<w:num w:numId=\"1\"/><w:x a=\"1\" a=\"2\"/></w:y>")},
      {"bad declaration", part("<w:num w:numId=\"1\"/><w:x xmlns:xml=\"urn:x\"/>")},
      {"too long to keep", part(str_cat({"<w:num w:numId=\"10\"/>", std::string(size_t{300} << 10, ' ')}))},
      {"empty", ""},
  };
  for (const auto& c : cases) expect_numbering_pass_as_exact(c.xml, c.name);
}

// The pass without the reader over numbering parts that the numbering reader accepts,
// against the exact pass over all kinds: it either declines or finds the same tags and
// failures. The rows hold what the numbering reader lets through and xml::NsReader
// refuses (declarations that misuse the reserved prefixes), ids that do not read, and
// markup the walk cannot cut; `walks` pins which rows it takes.
TEST(IdentifierInventory, UncheckedNumberingPassAgreesWithTheExactPass) {
  const std::string w = str_cat({"xmlns:w=\"", testing::kW, "\""});
  const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
  const std::string wp = str_cat({"xmlns:wp=\"", kWp, "\""});
  const auto part = [&](std::string_view content) {
    return str_cat({"<?xml version=\"1.0\"?>\n<w:numbering ", w, " ", wp, " ", mc, ">", content, "</w:numbering>"});
  };
  const auto kept = [](std::string_view content) { return str_cat({"<w:extra>", content, "</w:extra>"}); };
  const auto level = [](std::string_view inside) {
    return str_cat({"<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>", inside,
                    "</w:lvl></w:abstractNum>"});
  };
  const std::string picture =
      "<w:numPicBullet w:numPicBulletId=\"0\"><w:drawing><wp:inline><wp:docPr id=\"7\" name=\"p\"/></wp:inline>"
      "</w:drawing></w:numPicBullet>";
  const struct {
    const char* name;
    std::string xml;
    bool walks;  // the unchecked pass does not decline
    bool found;  // nor the one that finds the records' tags by the model's counts
  } cases[] = {
      {"ids", part(level("") + "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num><w:num w:numId=\"3\"/>"),
       true, true},
      // The numbering reader keeps an unknown child unread, so its ids may be anything.
      {"ids that do not read",
       part(kept("<w:abstractNum w:abstractNumId=\"x\"/><w:num w:numId=\"&#51;\"/><w:num w:numId=\"-1\"/>"
                 "<w:num w:numId=\"99999999999\"/><w:num/><w:num w:numId=\"\"/>")),
       true, false},
      {"unknown entity in an id", part(kept("<w:num w:numId=\"&bad;\"/>") + "<w:num w:numId=\"4\"/>"), true, false},
      {"id attribute twice", part(kept("<w:num w:numId=\"4\" w:numId=\"5\"/>")), true, false},
      {"ids inside fallback content",
       part("<mc:AlternateContent><mc:Choice Requires=\"x\"><w:num w:numId=\"3\"/></mc:Choice><mc:Fallback>"
            "<w:num w:numId=\"3\"/></mc:Fallback></mc:AlternateContent><w:num w:numId=\"3\"/>"),
       true, false},
      {"ids of other kinds", part(picture + "<w:bookmarkStart w:id=\"5\"/><w:comment w:id=\"6\"/>"), true, false},
      {"drawing with a prefixed id",
       part("<w:numPicBullet w:numPicBulletId=\"0\"><wp:docPr w:id=\"1\" id=\"2\"/></w:numPicBullet>"), false, false},
      {"drawing prefix declared again on the drawing", part(kept(docpr("3"))), true, false},
      {"drawing prefix first declared on the drawing",
       str_cat({"<w:numbering ", w, ">", kept(docpr("3")), "</w:numbering>"}), false, false},
      {"names inside values", part("<w:num w:numId=\"1\" w:x=\"<w:num w:numId='2'/>\"/>"), true, false},
      {"\"xmlns\" in a value", part("<w:num w:numId=\"1\" w:x=\"xmlns:w='urn:x'\"/>"), true, false},
      {"default namespace",
       str_cat({"<numbering xmlns=\"", testing::kW, "\" xmlns:w=\"", testing::kW, "\">",
                "<abstractNum abstractNumId=\"1\" w:abstractNumId=\"2\"/><num w:numId=\"3\"/></numbering>"}),
       true, true},
      {"prefix first bound on an id tag",
       str_cat({"<numbering xmlns=\"", testing::kW, "\"><num xmlns:w=\"", testing::kW, "\" w:numId=\"3\"/>",
                "</numbering>"}),
       false, false},
      {"inner declaration of another namespace", part(level("<w:rPr><x:y xmlns:x=\"urn:x\"/></w:rPr>")), true, false},
      {"inner declaration of the same namespace", part(str_cat({"<w:num ", w, " w:numId=\"2\"/>"})), true, false},
      {"prefix rebound on an id tag", part("<w:num w:numId=\"1\"/><w:num xmlns:w=\"urn:x\" w:numId=\"5\"/>"),
       false, false},
      {"prefix bound to the main namespace on an id tag",
       part(str_cat({"<q:num xmlns:q=\"", testing::kW, "\" q:numId=\"4\"/>"})), false, false},
      {"xml prefix rebound", part("<w:num w:numId=\"1\"/><w:x xmlns:xml=\"urn:x\"/>"), false, false},
      {"xml prefix rebound inside a level", part(level("<w:pPr xmlns:xml=\"urn:x\"/>")), false, false},
      {"xmlns prefix declared", part("<w:num w:numId=\"1\"/><w:x xmlns:xmlns=\"urn:x\"/>"), false, false},
      {"prefix bound to the xml namespace",
       part("<w:num w:numId=\"1\"/><w:x xmlns:q=\"http://www.w3.org/XML/1998/namespace\"/>"), false, false},
      {"malformed attribute beside a declaration",
       part("<w:num w:numId=\"1\"/>" + kept("<w:x xmlns:q=\"urn:q\" b/>")), false, false},
      {"declaration that does not decode", part("<w:num w:numId=\"1\"/>" + kept("<w:x xmlns:q=\"&bad;\"/>")),
       false, false},
      {"comment", part("<!-- <w:num w:numId=\"9\"/> --><w:num w:numId=\"1\"/>"), false, false},
      {"processing instruction", part("<?pi <w:num w:numId=\"9\"/>?><w:num w:numId=\"1\"/>"), false, false},
      {"comment before the root", "<!-- <w:num w:numId=\"9\"/> -->" + part("<w:num w:numId=\"1\"/>"), true, false},
      {"records written otherwise",
       part("<w:abstractNum/><w:abstractNum w:x=\"a>b\" w:abstractNumId=\"+1\"/><w:num\nw:numId=\"007\"/><w:num/>"
            "<w:num w:numId=\"2\"></w:num><w:num w:numId=\"2\"/><w:numPicBullet w:numPicBulletId=\"0\"/>"),
       true, true},
      {"records of an inner numbering",
       part("<w:numbering><w:num w:numId=\"5\"/></w:numbering><w:num w:numId=\"6\"/>"), true, true},
      {"record as the root", str_cat({"<w:num ", w, " w:numId=\"3\"/>"}), true, true},
      {"local name after a colon in a value", part("<w:num w:numId=\"1\" w:x=\"a:num b\"/>"), true, true},
      {"prefix of other bytes",
       str_cat({"<w:numbering ", w, " xmlns:\xc3\xa9=\"", testing::kW, "\"><\xc3\xa9:num \xc3\xa9:numId=\"4\"/>",
                "</w:numbering>"}),
       true, false},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(oxml::read_numbering_part(c.xml).ok()) << c.name;
    const std::optional<StoryPartPass> unchecked = pass_over_numbering_part_unchecked(c.xml);
    EXPECT_EQ(unchecked.has_value(), c.walks) << c.name;
    EXPECT_EQ(expect_numbering_pass_as_exact(c.xml, c.name), c.found) << c.name;
  }
}

// Over the corpus, the pass made ahead over each numbering part equals the exact one.
TEST(IdentifierInventory, CorpusNumberingPassMadeAheadAgreesWithTheExactPass) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t parts = 0;
  size_t walked = 0;
  size_t found = 0;
  for (const ::tavro::testing::CorpusPackage& corpus : ::tavro::testing::corpus_packages()) {
    auto main = resolve_main_document_part(corpus.package);
    if (!main) continue;
    const opc::RelationshipSet* set = opc::part_relationships(corpus.package, main->name);
    if (set == nullptr) continue;
    for (const opc::Relationship& r : set->relationships) {
      if (!is_internal_relationship(r) || !is_relationship_type(r.rel_type, kNumberingRelationshipType)) continue;
      const std::optional<std::string_view> bytes =
          opc::part_data(corpus.package, opc::resolve_relationship_target(main->name, r.target));
      if (!bytes) continue;
      ++parts;
      if (expect_numbering_pass_as_exact(std::string(*bytes), corpus.file.filename().string())) ++found;
      if (oxml::read_numbering_part(*bytes).ok() && pass_over_numbering_part_unchecked(*bytes)) ++walked;
    }
  }
  EXPECT_GT(parts, 0u);
  EXPECT_GT(walked, parts * 3 / 4);  // the walk does not decline at what producers write
  EXPECT_GT(found, parts * 3 / 4);   // nor, as a rule, the search for the records' names
}

// Over the corpus, the inventory an open builds equals the exact pass's.
TEST(IdentifierInventory, CorpusMainPartShortcutAgreesWithTheExactPass) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  for (const ::tavro::testing::CorpusPackage& corpus : ::tavro::testing::corpus_packages())
    expect_same_as_exact_pass(corpus.package, corpus.file.filename().string());
}

}  // namespace identifier_inventory_test
}  // namespace tavro::document

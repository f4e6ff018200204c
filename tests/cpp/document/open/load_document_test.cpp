/*
 * Exercises how a Word package becomes a document model, and which packages are refused. Nearly
 * every test builds a small valid package in memory, bends one aspect of its parts, relationships
 * or content types, and moves it into load_document_from_package. The result is then judged by
 * error text, by the model's fields, or by comparing stored part bytes with what went in. Some
 * tests go on to save the document, since what the open marks as unreadable, strict or deferred
 * decides what a save may write. The closing tests start from a path or zip bytes instead, and
 * there the part model memos are state that carries over from one open to the next.
 */
#include "document/open/load_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <variant>
#include <string>

#include "document/integrity/package_signature.h"
#include "document/open/detail/early_part_reads.h"
#include "document/save/serialize_document.h"
#include "document/word_package_fixture.h"
#include "drawing/default_theme.h"
#include "opc/package_writer.h"
#include "oxml/styles/default_styles.h"

namespace tavro::document {
namespace load_document_test {

using testing::add_main_related_part;
using testing::add_main_relationship;
using testing::add_part;
using testing::main_part_xml;
using testing::minimal_word_package;
using testing::relationship;
using testing::word_part_xml;

// A main-part type that the tests place in an Override and in a Default in turn, so that the
// resolved kind, MacroEnabledTemplate, proves which entry was consulted.
constexpr std::string_view kTemplateMacro = "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";

// Gives every outcome as a string so that table rows can compare text alone. The success check has
// to come first because a result that holds a document has no error to read. A package that opens
// by mistake yields "(opened)", which then appears in the failure message of the assertion.
std::string open_failure(opc::Package package) {
  auto doc = load_document_from_package(std::move(package));
  if (doc) return "(opened)";
  return error_text(doc.error());
}

// Works on the first package relationship, which in the minimal package is the officeDocument one,
// so the list must not be empty. The mode is overwritten on each call as well: leaving the
// argument out resets it to no mode rather than keeping an earlier value.
void set_main_target(opc::Package& p, std::string target, std::optional<std::string> mode = std::nullopt) {
  p.package_relationships.relationships[0].target = std::move(target);
  p.package_relationships.relationships[0].target_mode = std::move(mode);
}

// The stored part name and the relationship target are separate arguments. A test can therefore
// pass a bad target while a well-formed glossary part still exists under its usual name, which
// leaves the target as the only cause of failure. The relationship is owned by the main part, so
// relative targets start from /word/.
void add_glossary(opc::Package& p, std::string id, std::string target,
                  std::string part = "/word/glossary/document.xml") {
  const std::string_view entry = "<w:docParts><w:docPart><w:docPartBody><w:p/></w:docPartBody></w:docPart></w:docParts>";
  add_part(p, part, word_part_xml("glossaryDocument", entry), std::string(kGlossaryContentType));
  add_main_relationship(p, relationship(std::move(id), kGlossaryRelationshipType, std::move(target)));
}

// Each row changes a valid package in one respect and names the exact error expected. A null text
// marks a row whose message includes words from the XML reader; for those only the refusal is
// checked here, and the next test checks the fixed beginning of several of them.
TEST(LoadDocument, FailureTable) {
  const struct {
    const char* name;
    std::function<void(opc::Package&)> mutate;
    const char* text;
  } cases[] = {
      {"no officeDocument relationship", [](opc::Package& p) { p.package_relationships.relationships.clear(); },
       "document has no main document part"},
      {"main part missing", [](opc::Package& p) { p.parts.clear(); }, "document has no main document part"},
      {"two officeDocument relationships",
       [](opc::Package& p) {
         // The second relationship leads to the same part as the first, so there is no doubt about
         // which part is meant. It is refused all the same: the rule counts relationships, not
         // distinct targets.
         p.package_relationships.relationships.push_back(
             relationship("rId2", kOfficeDocumentRelationshipType, "word/document.xml"));
       },
       "Word package has multiple officeDocument relationships"},
      {"external main", [](opc::Package& p) { set_main_target(p, "word/document.xml", "External"); },
       "Word package officeDocument relationship must be internal"},
      {"lower-case internal mode", [](opc::Package& p) { set_main_target(p, "word/document.xml", "internal"); },
       "Word package officeDocument relationship must be internal"},
      {"dot-dot main target that stays inside",
       [](opc::Package& p) { set_main_target(p, "word/../word/document.xml"); },
       "Word package officeDocument relationship has an unsafe target"},
      {"main target with a query", [](opc::Package& p) { set_main_target(p, "word/document.xml?x"); },
       "Word package officeDocument relationship has an unsafe target"},
      {"main part typed by neither an Override nor a Default",
       [](opc::Package& p) {
         // Both sources of a type must go to reach this error. With only the overrides cleared,
         // the lookup falls back to the Default for "xml" and reports application/xml as
         // unsupported, which is what the next row expects.
         p.content_types.overrides.clear();
         p.content_types.defaults.erase("xml");
       },
       "Word main part requires an exact content-type override"},
      {"main part typed by a Default of another type", [](opc::Package& p) { p.content_types.overrides.clear(); },
       "unsupported Word main-part content type: application/xml"},
      {"a theme package: its officeDocument relationship leads to the theme manager",
       [](opc::Package& p) {
         // The relationship here resolves to a part that does exist, with a type of its own. The
         // refusal therefore comes from the content type and quotes it, instead of claiming that
         // there is no main part.
         p.parts.clear();
         p.content_types.overrides.clear();
         add_part(p, "/theme/theme/themeManager.xml",
                  "<a:themeManager xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>",
                  "application/vnd.openxmlformats-officedocument.themeManager+xml");
         set_main_target(p, "theme/theme/themeManager.xml");
       },
       "unsupported Word main-part content type: application/vnd.openxmlformats-officedocument.themeManager+xml"},
      {"main part override of another type",
       [](opc::Package& p) { p.content_types.overrides["/word/document.xml"] = "application/xml"; },
       "unsupported Word main-part content type: application/xml"},
      {"main part unreadable", [](opc::Package& p) { p.parts["/word/document.xml"] = word_part_xml("document"); },
       "OXML parsing error: /word/document.xml: missing required element: w:body"},
      {"styles unreadable",
       [](opc::Package& p) {
         // The end tag does not match the open element. Styles, comments and commentsExtended are
         // parsed during the open, so damage like this stops it, while the same kind of damage in
         // a theme or font table does not.
         add_main_related_part(p, "rId1", kStylesRelationshipType, "styles.xml", "<w:styles xmlns:w=\"x\"><a></b>");
       },
       nullptr},
      {"comments unreadable",
       [](opc::Package& p) {
         add_main_related_part(p, "rId1", kCommentsRelationshipType, "comments.xml",
             word_part_xml("comments", "<w:comment w:id=\"1\"><w:p></w:x></w:comment>"));
       },
       nullptr},
      {"commentsExtended unreadable",
       [](opc::Package& p) {
         add_main_related_part(p, "rId1", kCommentsExtendedRelationshipType, "commentsExtended.xml",
             "<w15:commentsEx xmlns:w15=\"x\"><a></b>");
       },
       nullptr},
      {"footnotes with only a declaration",
       [](opc::Package& p) {
         // For footnotes the open depends on the root element, whose namespace declarations it
         // keeps. This row and the next two spoil the root in different ways: no element at all,
         // an unterminated comment in front of it, and an undefined entity inside its xmlns value.
         // Damage further inside the part is treated differently and only marks the notes as
         // unreadable.
         add_main_related_part(p, "rId1", kFootnotesRelationshipType, "footnotes.xml", "<?xml version=\"1.0\"?>");
       },
       "XML part has no root namespace owner"},
      {"footnotes unreadable before the root",
       [](opc::Package& p) {
         add_main_related_part(p, "rId1", kFootnotesRelationshipType, "footnotes.xml", "<!-- x");
       },
       nullptr},
      {"malformed declaration on the footnotes root",
       [](opc::Package& p) {
         add_main_related_part(p, "rId1", kFootnotesRelationshipType, "footnotes.xml",
             "<w:footnotes xmlns:w=\"a&bogus;\"/>");
       },
       nullptr},
      {"two internal glossary relationships",
       [](opc::Package& p) {
         // The ids differ, so the rule on unique ids cannot be what fails; two internal glossary
         // relationships are too many even when both name one part.
         add_glossary(p, "rId1", "glossary/document.xml");
         add_glossary(p, "rId2", "glossary/document.xml");
       },
       "the main document must own at most one glossary relationship"},
      {"repeated main-part relationship id with a glossary",
       [](opc::Package& p) {
         // Compare with the row after next-door ids: when a glossary is present, a repeated id is
         // reported by the glossary check in its own words. Without a glossary the same mistake
         // gets the general message, which names the id and the owning part.
         add_glossary(p, "rId1", "glossary/document.xml");
         add_main_relationship(p, relationship("rId1", kThemeRelationshipType, "theme/theme1.xml"));
       },
       "the main document relationship ids must be unique"},
      {"repeated main-part relationship id without a glossary",
       [](opc::Package& p) {
         add_main_relationship(p, relationship("rId7", kThemeRelationshipType, "theme/theme1.xml"));
         add_main_relationship(p, relationship("rId7", kFontTableRelationshipType, "fontTable.xml"));
       },
       "duplicate relationship id rId7 in owner /word/document.xml"},
      {"unsafe glossary target", [](opc::Package& p) { add_glossary(p, "rId1", "glossary/doc%41.xml"); },
       "the glossary target is not a safe part URI"},
      {"glossary target above the root", [](opc::Package& p) { add_glossary(p, "rId1", "../../glossary.xml"); },
       "the glossary target escapes the package root"},
      {"glossary part missing",
       [](opc::Package& p) {
         // Adds the relationship alone, with no part behind it. A styles relationship in the same
         // state opens with default styles, but a glossary one is an error.
         add_main_relationship(p, relationship("rId1", kGlossaryRelationshipType, "glossary/document.xml"));
       },
       "the glossary relationship target is missing"},
      {"glossary typed by its extension only",
       [](opc::Package& p) {
         // Removing the override leaves the Default for "xml", application/xml, as the only type
         // of this part. That is not the glossary type, so the relationship is refused even though
         // its target exists.
         add_glossary(p, "rId1", "glossary/document.xml");
         p.content_types.overrides.erase("/word/glossary/document.xml");
       },
       "the glossary relationship target has the wrong content type"},
      {"identifier inventory rejects the package",
       [](opc::Package& p) {
         // Both bookmarks are well-formed XML and have different names; the shared id 1 is what
         // the identifier scan rejects. The row shows that a body which parses can still fail the
         // open at this later step.
         p.parts["/word/document.xml"] =
             main_part_xml("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"a\"/><w:bookmarkStart w:id=\"1\" "
                           "w:name=\"b\"/></w:p>");
       },
       "cannot scan identifiers in XML part /word/document.xml: duplicate bookmark id 1 in imported or preserved "
       "XML"},
  };
  for (const auto& c : cases) {
    // Every row starts from a new package, because the mutations are destructive and the package
    // is moved away by open_failure.
    opc::Package package = minimal_word_package();
    c.mutate(package);
    const std::string text = open_failure(std::move(package));
    if (c.text != nullptr) {
      EXPECT_EQ(text, c.text) << c.name;
    } else {
      EXPECT_NE(text, "(opened)") << c.name;
    }
  }
}

// Rows whose text carries a reader message: the fixed part is checked.
TEST(LoadDocument, ReaderFailuresNameTheirPart) {
  // Searching with rfind from position 0 can match only at the very start, so a result of 0 means
  // "begins with this prefix". Any other text, including "(opened)", gives npos and fails the
  // check. The reader's own wording after the prefix stays free to change.
  opc::Package styles = minimal_word_package();
  add_main_related_part(styles, "rId1", kStylesRelationshipType, "styles.xml", "<w:styles xmlns:w=\"x\"><a></b>");
  EXPECT_EQ(open_failure(std::move(styles)).rfind("OXML parsing error: /word/styles.xml: XML error: ", 0), 0u);

  opc::Package footnotes = minimal_word_package();
  // The unterminated comment hides the root, so this failure comes from the scan for the root and
  // has a different prefix from the parsing errors around it.
  add_main_related_part(footnotes, "rId1", kFootnotesRelationshipType, "footnotes.xml", "<!-- x");
  EXPECT_EQ(open_failure(std::move(footnotes)).rfind("invalid XML root: ", 0), 0u);

  opc::Package comments = minimal_word_package();
  add_main_related_part(comments, "rId1", kCommentsRelationshipType, "comments.xml",
      word_part_xml("comments", "<w:comment w:id=\"1\"><w:p></w:x></w:comment>"));
  EXPECT_EQ(open_failure(std::move(comments)).rfind("OXML parsing error: /word/comments.xml: ", 0), 0u);

  // The readers' nesting limit holds at open: a hostile depth is an error, not a crash.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<x>";
  opc::Package nested = minimal_word_package(main_part_xml(deep));
  EXPECT_EQ(open_failure(std::move(nested)).rfind("OXML parsing error: /word/document.xml: ", 0), 0u);
}

TEST(LoadDocument, MainPartNamesAndKinds) {
  // A target with or without the leading slash resolves to one part name, since package
  // relationships are relative to the package root.
  for (const char* target : {"word/document.xml", "/word/document.xml"}) {
    opc::Package package = minimal_word_package();
    set_main_target(package, target);
    auto doc = load_document_from_package(std::move(package));
    ASSERT_TRUE(doc) << error_text(doc.error());
    EXPECT_EQ(doc->main_part_name, "/word/document.xml");
  }
  opc::Package case_differs = minimal_word_package();
  case_differs.content_types.overrides.clear();
  // The exact entry is cleared first, so only a lookup that ignores case can connect this override
  // with the stored part /word/document.xml.
  case_differs.content_types.overrides["/WORD/Document.XML"] = std::string(kTemplateMacro);
  auto main = resolve_main_document_part(case_differs);
  ASSERT_TRUE(main);
  EXPECT_EQ(main->kind, MainPartKind::MacroEnabledTemplate);
  EXPECT_TRUE(load_document_from_package(std::move(case_differs)));

  // Former bug: a main part typed by the Default of its extension was refused.
  opc::Package by_default = minimal_word_package();
  by_default.content_types.overrides.clear();
  // The keys "XML" and "xml" are separate entries in the map: erasing the lower-case one leaves
  // the new one in place. The part's extension is "xml", so finding the type depends on comparing
  // extensions without regard to case.
  by_default.content_types.defaults["XML"] = std::string(kTemplateMacro);
  by_default.content_types.defaults.erase("xml");
  main = resolve_main_document_part(by_default);
  ASSERT_TRUE(main) << error_text(main.error());
  EXPECT_EQ(main->kind, MainPartKind::MacroEnabledTemplate);
  EXPECT_TRUE(load_document_from_package(std::move(by_default)));
}

TEST(LoadDocument, RelatedPartsAndTheirAbsence) {
  opc::Package none = minimal_word_package();
  auto bare = load_document_from_package(std::move(none));
  ASSERT_TRUE(bare) << error_text(bare.error());
  EXPECT_FALSE(bare->styles_part_name);
  // Styles are the exception among the related parts: the model is present even when the package
  // has none, filled from the defaults, whereas the others below are simply empty. The unset part
  // name is what tells the two situations apart.
  EXPECT_FALSE(bare->styles->styles.empty());  // the default style set
  EXPECT_FALSE(bare->numbering || bare->settings || bare->theme || bare->font_table || bare->glossary ||
               bare->comments || bare->comments_extended);
  EXPECT_FALSE(bare->package_signature_invalidated);

  // A relationship whose part is missing: defaults, and the resolved name recorded.
  opc::Package missing = minimal_word_package();
  add_main_relationship(missing, relationship("rId1", kStylesRelationshipType, "styles.xml"));
  auto doc = load_document_from_package(std::move(missing));
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->styles_part_name, "/word/styles.xml");
  EXPECT_FALSE(doc->styles->styles.empty());

  // An external styles relationship is invisible; the internal one after it counts.
  opc::Package external = minimal_word_package();
  // The style count of 1 checked at the end corresponds to the single style in this part, so it
  // shows that s2.xml was read and that the external relationship did not lead to the defaults.
  add_main_related_part(external, "rId2", kStylesRelationshipType, "s2.xml",
      word_part_xml("styles", "<w:style w:styleId=\"Mine\"/>"));
  add_main_relationship(external, relationship("rId1", kStylesRelationshipType, "http://x/s.xml", "External"));
  auto read = load_document_from_package(std::move(external));
  ASSERT_TRUE(read) << error_text(read.error());
  EXPECT_EQ(read->styles_part_name, "/word/s2.xml");
  ASSERT_EQ(read->styles->styles.size(), 1u);
}

// The open finds a part by its key as opc::part_data does, the smallest stored name of
// a key winning, whatever other names sort around it.
TEST(LoadDocument, FindsAPartAsThePackageLookupDoes) {
  // Names in a row differ by case, by empty, "." or ".." segments, or by a stray last character or
  // slash. Each row includes /word/styles.xml itself, so the lookup below has something to find.
  // In plain byte order capitals come first: "/word/Styles.xml" sorts before "/word/styles.xml".
  const std::vector<std::vector<std::string>> cases = {
      {"/word/styles.xml"},
      {"/word/Styles.xml", "/word/styles.xml"},
      {"/word/styles.xml", "/WORD/STYLES.XML", "/word/Styles.xml"},
      {"/word//styles.xml", "/word/styles.xml"},
      {"/word/./Styles.xml", "/word/styles.xml", "/word/styles.xm", "/word/styles.xmll"},
      {"/word/styles.xml", "/a/../word/styles.xml", "/Word/styles.xml", "/word/styles.xml/"},
  };
  for (const auto& names : cases) {
    opc::Package package = minimal_word_package();
    add_main_relationship(package, relationship("rId1", kStylesRelationshipType, "styles.xml"));
    for (size_t i = 0; i < names.size(); ++i)
      package.parts.emplace(names[i], word_part_xml("styles", "<w:style w:styleId=\"S" + std::to_string(i) + "\"/>"));
    // The expected answer is taken from part_data rather than written out, so the test pins
    // agreement between the two lookups. It is copied into a string because part_data returns a
    // view into the package, and the package is moved on the next line.
    const std::string expected(*opc::part_data(package, "/word/styles.xml"));
    auto doc = load_document_from_package(std::move(package));
    ASSERT_TRUE(doc) << error_text(doc.error());
    ASSERT_EQ(doc->styles->styles.size(), 1u);
    // Each part carries its index as a style id, S0, S1 and so on, so the loaded id reveals which
    // part was read. Searching for it with the quotes included demands the whole attribute value.
    EXPECT_NE(expected.find("\"" + doc->styles->styles[0].style_id + "\""), std::string::npos)
        << names.size() << " names, from " << names.front();
  }
}

TEST(LoadDocument, UnreadableOptionalPartsKeepTheirBytes) {
  // Three malformed parts that the open tolerates. Each is reported as absent from the model,
  // while its resolved name stays recorded, so a caller can still tell that the package has such a
  // part.
  opc::Package package = minimal_word_package();
  const std::string broken = "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><x></y>";
  add_main_related_part(package, "rId1", kThemeRelationshipType, "theme/theme1.xml", broken);
  add_main_related_part(package, "rId2", kFontTableRelationshipType, "fontTable.xml", "<w:fonts><");
  add_part(package, "/docProps/core.xml", "not xml <");
  package.package_relationships.relationships.push_back(
      relationship("rId2", kCorePropertiesRelationshipType, "docProps/core.xml"));
  auto doc = load_document_from_package(std::move(package));
  ASSERT_TRUE(doc) << error_text(doc.error());
  // Read when first asked for: absent then, as an unreadable part always was.
  EXPECT_TRUE(doc->theme.is_deferred());
  EXPECT_TRUE(doc->font_table.is_deferred());
  // Testing the value is what asks for it and triggers the read, which is why the is_deferred
  // checks have to come before this line. The failed read turns into an empty value, not an error.
  EXPECT_FALSE(doc->theme);
  EXPECT_FALSE(doc->font_table);
  EXPECT_FALSE(doc->core_properties);
  EXPECT_EQ(doc->theme_part_name, "/word/theme/theme1.xml");
  EXPECT_EQ(doc->core_properties_part_name, "/docProps/core.xml");
  EXPECT_EQ(*opc::part_data(doc->package, "/word/theme/theme1.xml"), broken);
}

// The theme and the font table are read from their stored bytes when first asked for,
// into the models their readers make of those bytes; a save does not ask.
TEST(LoadDocument, ThemeAndFontTableAreReadWhenFirstAskedFor) {
  opc::Package package = minimal_word_package();
  const std::string fonts = word_part_xml("fonts", "<w:font w:name=\"Arial\"><w:family w:val=\"swiss\"/></w:font>");
  add_main_related_part(package, "rId1", kThemeRelationshipType, "theme/theme1.xml", std::string(drawing::kBuiltInThemeXml));
  add_main_related_part(package, "rId2", kFontTableRelationshipType, "fontTable.xml", fonts);
  auto doc = load_document_from_package(std::move(package));
  ASSERT_TRUE(doc) << error_text(doc.error());
  // The save runs before anything touches the theme or font table, and the deferred flags are
  // checked after it. Moving either access above the save would make the flags say nothing about
  // what the save does.
  auto saved = serialize_document_to_bytes(*doc);
  ASSERT_TRUE(saved) << error_text(saved.error());
  EXPECT_TRUE(doc->theme.is_deferred());
  EXPECT_TRUE(doc->font_table.is_deferred());
  // Parses the same bytes independently of the document, giving a reference for the models that
  // the deferred read produces.
  auto theme = drawing::read_theme_part(drawing::kBuiltInThemeXml);
  auto font_table = oxml::read_font_table_part(fonts);
  ASSERT_TRUE(theme && font_table);
  ASSERT_TRUE(doc->theme);
  EXPECT_TRUE(*doc->theme == *theme);
  ASSERT_TRUE(doc->font_table);
  EXPECT_TRUE(*doc->font_table == *font_table);
  ASSERT_EQ(doc->font_table->fonts.size(), 1u);
}

// Former bug: unreadable notes were dropped at open and the save then failed on them.
// Now the part is marked: the document opens, the bytes stay, an edit is refused.
TEST(LoadDocument, UnreadableFootnotesAreMarkedNotLost) {
  opc::Package package = minimal_word_package();
  // The root tag is intact and the mismatch lies inside the note's text. This is the side of the
  // line on which the open succeeds: the declarations can still be collected from the root, though
  // no note can be modelled.
  const std::string notes = word_part_xml("footnotes", "<w:footnote w:id=\"1\"><w:p><w:r><w:t>a</w:x></w:r></w:p></w:footnote>");
  add_main_related_part(package, "rId1", kFootnotesRelationshipType, "footnotes.xml", notes);
  auto doc = load_document_from_package(std::move(package));
  ASSERT_TRUE(doc) << error_text(doc.error());
  EXPECT_TRUE(doc->footnotes.empty());
  ASSERT_EQ(doc->footnotes_namespace_declarations.size(), 1u);
  EXPECT_EQ(doc->footnotes_namespace_declarations[0].name, "xmlns:w");
  EXPECT_EQ(*opc::part_data(doc->package, "/word/footnotes.xml"), notes);
  // The empty footnotes list alone would look like a document without notes. This check is what
  // distinguishes the two, and its message adds the reader's reason after the part name. The
  // readable part below passes it.
  auto edit = check_footnotes_editable(*doc);
  ASSERT_FALSE(edit);
  EXPECT_EQ(error_text(edit.error()).rfind("footnotes part /word/footnotes.xml could not be read, so its notes "
                                           "cannot be edited: ", 0),
            0u);

  opc::Package good = minimal_word_package();
  add_main_related_part(good, "rId1", kFootnotesRelationshipType, "footnotes.xml",
      word_part_xml("footnotes", "<w:footnote w:id=\"1\"><w:p/></w:footnote>"));
  auto read = load_document_from_package(std::move(good));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->footnotes.size(), 1u);
  EXPECT_TRUE(check_footnotes_editable(*read));
}

TEST(LoadDocument, Comments) {
  opc::Package package = minimal_word_package();
  add_part(package, "/word/comments.xml",
           word_part_xml("comments", "<w:comment w:id=\"3\" w:author=\"a\"><w:p/></w:comment>"));
  add_main_relationship(package, relationship("rId1", kCommentsRelationshipType, "comments.xml"));
  auto doc = load_document_from_package(std::move(package));
  ASSERT_TRUE(doc) << error_text(doc.error());
  ASSERT_TRUE(doc->comments);
  ASSERT_EQ(doc->comments->comments.size(), 1u);
  EXPECT_EQ(doc->comments->comments[0].id, 3);
  // Id 3 must show up in the inventory as well as in the model, so comment ids are gathered from
  // the comments part and not just from the main body.
  EXPECT_EQ(doc->identifier_inventory.comment_ids, (IdSet32{3}));
}

TEST(LoadDocument, Glossary) {
  // One internal and one external: the internal one is read.
  opc::Package package = minimal_word_package();
  add_glossary(package, "rId1", "glossary/document.xml");
  // The limit of one glossary relationship counts internal ones, so this external one neither
  // breaks the limit nor competes with the part that is read.
  add_main_relationship(package, relationship("rId2", kGlossaryRelationshipType, "http://x/g.xml", "External"));
  auto doc = load_document_from_package(std::move(package));
  ASSERT_TRUE(doc) << error_text(doc.error());
  EXPECT_TRUE(doc->glossary);
  EXPECT_EQ(doc->glossary_part_name, "/word/glossary/document.xml");

  // Relative targets start in the folder of the main part. From /word/, one ".." reaches the root
  // and gives /glossary.xml, which is accepted; a second one would climb past the root. A target
  // with a leading slash starts at the root already, so there a single ".." is too many.
  EXPECT_TRUE(check_glossary_target("/word/document.xml", "../glossary.xml"));
  EXPECT_FALSE(check_glossary_target("/word/document.xml", "../../glossary.xml"));
  EXPECT_FALSE(check_glossary_target("/word/document.xml", "/../glossary.xml"));
  EXPECT_TRUE(check_glossary_target("/word/document.xml", "/glossary/document.xml"));
}

// Former bug: a glossary its reader cannot model failed the open. It is kept as read,
// and only an edit of it is refused.
TEST(LoadDocument, UnmodelledGlossaryIsKeptAsRead) {
  const struct {
    const char* name;
    std::string xml;
    // Null when the reason comes from the XML reader and its wording is not checked. Otherwise the
    // same text must appear twice: alone in unmodelled_parts and as the tail of the refusal
    // message.
    const char* reason;
  } cases[] = {
      {"empty root", "<w:glossaryDocument xmlns:w=\"" + std::string(testing::kW) + "\"/>",
       "missing required element: nonempty w:glossaryDocument root"},
      {"no w:docParts", word_part_xml("glossaryDocument", "<w:docPart/>"),
       "missing required element: w:glossaryDocument root with one direct w:docParts"},
      {"not XML", "<w:glossaryDocument xmlns:w=\"x\"><a></b>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    opc::Package package = minimal_word_package();
    add_glossary(package, "rId1", "glossary/document.xml");
    package.parts["/word/glossary/document.xml"] = c.xml;
    auto doc = load_document_from_package(std::move(package));
    ASSERT_TRUE(doc) << error_text(doc.error());
    EXPECT_FALSE(doc->glossary);
    EXPECT_EQ(doc->glossary_part_name, "/word/glossary/document.xml");
    EXPECT_EQ(opc::part_data(doc->package, "/word/glossary/document.xml"), std::optional<std::string_view>(c.xml));
    ASSERT_EQ(doc->unmodelled_parts.size(), 1u);
    if (c.reason != nullptr) {
      EXPECT_EQ(doc->unmodelled_parts[0].reason, c.reason);
      // The query uses /WORD/ but the message shows the stored spelling, so the name is matched
      // without regard to case and then reported as the package has it.
      EXPECT_EQ(error_text(check_part_editable(*doc, "/WORD/glossary/document.xml").error()),
                std::string("part /word/glossary/document.xml could not be modelled, so it is kept as read and "
                            "cannot be edited: ") + c.reason);
    }
    // The refusal applies to the one part. The main part stays editable, and the save below
    // succeeds because the glossary has not been edited.
    EXPECT_TRUE(check_part_editable(*doc, doc->main_part_name));
    auto saved = serialize_document_to_bytes(*doc);
    ASSERT_TRUE(saved) << error_text(saved.error());
  }
}

TEST(LoadDocument, SignatureMarkerSetsTheFlag) {
  // Only the relationship is added, with no part at its target: the relationship type by itself
  // sets the flag. The bare package in an earlier test shows the flag unset.
  opc::Package package = minimal_word_package();
  package.package_relationships.relationships.push_back(
      relationship("rId9", kInvalidatedSignatureMarkerRelationshipType, "_xmlsignatures/origin.sigs"));
  auto doc = load_document_from_package(std::move(package));
  ASSERT_TRUE(doc) << error_text(doc.error());
  EXPECT_TRUE(doc->package_signature_invalidated);
}

// A package in the strict vocabulary: strict relationship types lead to its parts, and
// every strict part is kept as read rather than modelled half-way; the main part's
// body is still read, as a view that a save never writes.
TEST(LoadDocument, StrictVocabularyPartsAreFoundAndKeptAsRead) {
  constexpr std::string_view kStrictW = "http://purl.oclc.org/ooxml/wordprocessingml/main";
  constexpr std::string_view kStrictRel = "http://purl.oclc.org/ooxml/officeDocument/relationships/";
  // Binds the usual prefix w to the strict namespace, so the element names look the same as in the
  // transitional parts and only the namespace URI tells them apart.
  const auto strict_part = [&](std::string_view root, std::string_view content) {
    return str_cat({"<w:", root, " xmlns:w=\"", kStrictW, "\">", content, "</w:", root, ">"});
  };
  opc::Package package = minimal_word_package(
      strict_part("document", "<w:body><w:p/><w:sectPr><w:pgSz w:w=\"612pt\"/></w:sectPr></w:body>"));
  package.package_relationships.relationships[0].rel_type = str_cat({kStrictRel, "officeDocument"});
  add_main_related_part(package, "rId1", str_cat({kStrictRel, "styles"}), "styles.xml",
                        strict_part("styles", "<w:style w:styleId=\"S\"/>"));
  add_main_related_part(package, "rId2", str_cat({kStrictRel, "settings"}), "settings.xml",
                        strict_part("settings", ""));
  add_main_related_part(package, "rId3", str_cat({kStrictRel, "footnotes"}), "footnotes.xml",
                        strict_part("footnotes", "<w:footnote w:id=\"1\"/>"));
  // A transitional part reached by a strict type is still modelled.
  add_main_related_part(package, "rId4", str_cat({kStrictRel, "numbering"}), "numbering.xml",
                        word_part_xml("numbering", "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"));
  add_part(package, "/docProps/app.xml",
           "<Properties xmlns=\"http://purl.oclc.org/ooxml/officeDocument/extendedProperties\"/>");
  package.package_relationships.relationships.push_back(
      relationship("rId2", str_cat({kStrictRel, "extendedProperties"}), "docProps/app.xml"));
  // The package is moved into the loader, so this copy is the baseline for both byte comparisons:
  // right after the open and again after a save.
  const opc::Package as_read = package;

  auto doc = load_document_from_package(std::move(package));
  ASSERT_TRUE(doc) << error_text(doc.error());
  EXPECT_EQ(doc->main_part_name, "/word/document.xml");
  // The body is read through the transitional names, for reading and layout only.
  ASSERT_EQ(doc->body->body.items.size(), 1u);
  // One item, although the body has two children: the paragraph is counted and w:sectPr is not
  // part of the list.
  EXPECT_TRUE(std::holds_alternative<oxml::CT_P>(doc->body->body.items[0]));
  // The strict part defines a style "S", but it is not modelled. The defaults stand in for it,
  // while the part name still points at the stored part.
  EXPECT_EQ(doc->styles, oxml::build_default_styles());
  EXPECT_EQ(doc->styles_part_name, "/word/styles.xml");
  EXPECT_FALSE(doc->settings);
  EXPECT_EQ(doc->settings_part_name, "/word/settings.xml");
  EXPECT_TRUE(doc->numbering);
  EXPECT_EQ(doc->app_properties_part_name, "/docProps/app.xml");
  // This compares a vector, so the order counts too, and it is not the order in which the
  // relationships were added: footnotes come last. The numbering part is left out despite its
  // strict relationship type, because what matters is the namespace of the part itself.
  EXPECT_EQ(doc->strict_vocabulary_parts,
            (std::vector<std::string>{"/word/document.xml", "/word/styles.xml", "/word/settings.xml",
                                      "/docProps/app.xml", "/word/footnotes.xml"}));
  EXPECT_TRUE(doc->footnotes.empty());
  EXPECT_EQ(doc->footnotes_namespace_declarations.size(), 1u);
  EXPECT_FALSE(check_footnotes_editable(*doc));
  EXPECT_EQ(doc->package.parts, as_read.parts);

  auto edit = check_part_editable(*doc, "/WORD/document.xml");
  ASSERT_FALSE(edit);
  EXPECT_EQ(error_text(edit.error()),
            "part /word/document.xml is in the strict vocabulary, which is kept as read and cannot be edited");
  EXPECT_TRUE(check_part_editable(*doc, "/word/numbering.xml"));

  // A save keeps every strict part as read; an edit of one fails rather than writing
  // the empty body or the default styles over it.
  WordDocument saved = *doc;
  // The save is given a copy, whose package is then compared with the baseline. Further copies are
  // taken from doc for the two edits, so no case sees the effects of another.
  auto plain = serialize_document_to_package(saved);
  ASSERT_TRUE(plain) << error_text(plain.error());
  for (const std::string_view name : {"/word/document.xml", "/word/styles.xml", "/word/settings.xml",
                                      "/docProps/app.xml", "/word/footnotes.xml"})
    EXPECT_EQ(opc::part_data(saved.package, name), opc::part_data(as_read, name)) << name;
  WordDocument edited = *doc;
  // Going through edit() changes the body, so the save would have to write the main part. It must
  // return the refusal at that point, with the same text that check_part_editable gives.
  edited.body.edit().body.items.push_back(oxml::BodyItem{oxml::CT_P{}});
  auto refused = serialize_document_to_package(edited);
  ASSERT_FALSE(refused);
  EXPECT_EQ(error_text(refused.error()),
            "part /word/document.xml is in the strict vocabulary, which is kept as read and cannot be edited");
  WordDocument restyled = *doc;
  restyled.styles.edit().styles.clear();
  EXPECT_FALSE(serialize_document_to_package(restyled));
}

// Failures below the Word level, a file that cannot be read or bytes that are not a zip, share the
// kind Opc. Only the beginning of the I/O message is compared, leaving the detail after it open.
TEST(OpenDocument, FromPathAndBytes) {
  auto missing = open_document_from_path("/nonexistent/tavro/a.docx");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), DocumentErrorKind::Opc);
  EXPECT_EQ(error_text(missing.error()).rfind("OPC package error: I/O error: ", 0), 0u);

  auto junk = open_document_from_bytes("not a zip");
  ASSERT_FALSE(junk);
  EXPECT_EQ(junk.error().kind(), DocumentErrorKind::Opc);
}

// Documents opened from equal styles, numbering and settings parts share the models
// the memos keep of them (from the third sighting of the bytes on), and an edit stays in
// the document that made it: the others and a later open still hold the parts as read,
// and save what the first open saves.
TEST(OpenDocument, RepeatedPartsShareTheirModelsUntilOneIsEdited) {
  // Whether models are shared depends on how often the same part bytes have been seen, and the
  // memos outlive any one document. Clearing them starts the count at zero here; the clearing at
  // the end keeps these parts from affecting tests that run later.
  detail::clear_part_model_memos();
  opc::Package package = minimal_word_package();
  add_main_related_part(package, "rId1", kStylesRelationshipType, "styles.xml",
                        word_part_xml("styles", "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:name w:val=\"A\"/>"
                                                "<w:pPr><w:jc w:val=\"center\"/></w:pPr></w:style>"));
  add_main_related_part(package, "rId2", kNumberingRelationshipType, "numbering.xml",
                        word_part_xml("numbering", "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\">"
                                                   "<w:start w:val=\"1\"/></w:lvl></w:abstractNum>"
                                                   "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"));
  add_main_related_part(package, "rId3", kSettingsRelationshipType, "settings.xml",
                        word_part_xml("settings", "<w:defaultTabStop w:val=\"720\"/>"));
  std::string zip;
  // The package is zipped once and the same bytes are opened each time, so every open meets
  // identical parts.
  ASSERT_TRUE(opc::write_package_to_zip_bytes(package, zip));
  std::vector<WordDocument> docs;
  for (int i = 0; i < 4; ++i) {
    auto doc = open_document_from_bytes(zip);
    ASSERT_TRUE(doc) << error_text(doc.error());
    // The lambda below dereferences both optionals without checking, so they must be known to be
    // present before a document joins the list.
    ASSERT_TRUE(doc->numbering && doc->settings);
    docs.push_back(std::move(*doc));
  }
  // Reports styles, numbering and settings in that order, one flag each, so a mismatch shows which
  // of the three behaves differently.
  const auto shared = [&](size_t a, size_t b) {
    return std::vector<bool>{docs[a].styles.shares_value_with(docs[b].styles),
                             docs[a].numbering->shares_value_with(*docs[b].numbering),
                             docs[a].settings->shares_value_with(*docs[b].settings)};
  };
  const std::vector<bool> none(3, false);
  const std::vector<bool> all(3, true);
  EXPECT_EQ(shared(0, 1), none);  // the first sighting keeps only the bytes
  EXPECT_EQ(shared(1, 2), all);   // the second the model
  EXPECT_EQ(shared(2, 3), all);
  // Document 3 shares all three models with document 2 at this point. Each edit() must give it a
  // value of its own first; if it wrote through the shared one, documents 1 and 2 and the memo
  // would change as well.
  docs[3].styles.edit().styles[0].name = "changed";
  docs[3].numbering->edit().nums.clear();
  docs[3].settings->edit() = oxml::CT_Settings{};
  EXPECT_EQ(shared(2, 3), none);
  auto again = open_document_from_bytes(zip);
  ASSERT_TRUE(again) << error_text(again.error());
  docs.push_back(std::move(*again));
  // The fifth open comes after the edits and still shares with document 2, so the memo holds the
  // models as they were read.
  EXPECT_EQ(shared(2, 4), all);
  const auto first_save = serialize_document_to_bytes(docs[0]);
  ASSERT_TRUE(first_save);
  // Index 3 is left out because it was edited, and 0 is the reference. Document 0 has models of
  // its own while 1, 2 and 4 share theirs, so the loop compares a private model with shared ones,
  // both by value and by the bytes saved.
  for (const size_t i : {1, 2, 4}) {
    EXPECT_FALSE(docs[i].styles.touched() || docs[i].numbering->touched() || docs[i].settings->touched()) << i;
    // Numbering and settings need two dereferences, one for the optional and one for the shared
    // handle inside it; styles have no optional around them.
    EXPECT_TRUE(*docs[i].styles == *docs[0].styles && **docs[i].numbering == **docs[0].numbering &&
                **docs[i].settings == **docs[0].settings)
        << i;
    const auto saved = serialize_document_to_bytes(docs[i]);
    ASSERT_TRUE(saved) << i;
    EXPECT_EQ(*saved, *first_save) << i;
  }
  // The edits are still in document 3 after another open and several saves, so isolation holds in
  // both directions.
  EXPECT_TRUE(docs[3].styles->styles[0].name == "changed");
  EXPECT_TRUE(docs[3].numbering->get().nums.empty());
  EXPECT_FALSE(docs[3].settings->get() == docs[0].settings->get());
  detail::clear_part_model_memos();
}

}  // namespace load_document_test
}  // namespace tavro::document

#include "document/open/detail/early_part_reads.h"

#include <gtest/gtest.h>

#include <string>

#include "document/ids/identifier_inventory.h"
#include "document/ids/relationship_types.h"
#include "document/open/load_document.h"
#include "document/word_package_fixture.h"
#include "opc/package_reader.h"
#include "opc/package_writer.h"
#include "oxml/styles/styles_writer.h"

namespace tavro::document {
namespace early_part_reads_test {

using testing::add_main_related_part;
using testing::main_part_xml;
using testing::minimal_word_package;
using testing::word_part_xml;

// Parts large enough together that the open reads them on several threads.
std::string long_body() {
  std::string body;
  for (int i = 0; i < 3000; ++i) body += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
  return main_part_xml(body);
}

std::string many_styles() {
  std::string styles;
  for (int i = 0; i < 800; ++i)
    styles += "<w:style w:type=\"paragraph\" w:styleId=\"S" + std::to_string(i) + "\"><w:name w:val=\"Style " +
              std::to_string(i) + "\"/><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:style>";
  return word_part_xml("styles", styles);
}

constexpr std::string_view kBadJc = "<w:p><w:pPr><w:jc w:val=\"sideways\"/></w:pPr></w:p>";
// Reads as a body; only the identifier inventory refuses it.
constexpr std::string_view kRepeatedBookmarks =
    "<w:p><w:bookmarkStart w:id=\"4\" w:name=\"a\"/><w:bookmarkStart w:id=\"4\" w:name=\"b\"/></w:p>";

// Which part's failure an open reports when several parts fail at once: always the
// first in the open's order, however the reads made on other threads came out.
// Parts that begin alike up to the end of the root's start tag share its declarations;
// the errors stay those of the scan.
TEST(EarlyPartReads, RootDeclarationsAreSharedByPartsBegunAlike) {
  const std::string root = "<w:footnotes xmlns:w=\"urn:w\" xmlns:f=\"urn:shared-root\">";
  auto first = detail::root_start_tag_declarations(root + "<w:footnote/></w:footnotes>");
  auto second = detail::root_start_tag_declarations(root + "</w:footnotes>");
  ASSERT_TRUE(first.ok() && second.ok());
  ASSERT_EQ(first->size(), 2u);
  EXPECT_EQ((*first)[1].value, "urn:shared-root");
  EXPECT_TRUE(first->shares_list_with(*second));
  auto other = detail::root_start_tag_declarations("<w:footnotes xmlns:w=\"urn:w\"/>");
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(other->size(), 1u);
  EXPECT_EQ(error_text(detail::root_start_tag_declarations("  ").error()), "XML part has no root namespace owner");
}

TEST(EarlyPartReads, TheOpenReportsTheFirstFailingPartInItsOrder) {
  const std::string body = long_body();
  const std::string bad_body = main_part_xml(std::string(kBadJc) + body.substr(body.find("<w:body>") + 8));
  const std::string styles = many_styles();
  const std::string bad_styles = styles.substr(0, styles.size() / 2);
  const std::string bad_numbering = word_part_xml("numbering", "<w:abstractNum w:abstractNumId=\"x\"/>");
  const std::string bad_settings = word_part_xml("settings", "<w:zoom>");
  std::string repeated_ids = body;
  repeated_ids.insert(repeated_ids.find("<w:body>") + 8, kRepeatedBookmarks);
  const struct {
    const char* what;
    const std::string* main;
    const std::string* styles;
    bool numbering_bad;
    bool settings_bad;
  } cases[] = {
      {"nothing fails", &body, &styles, false, false},
      {"the body and the styles", &bad_body, &bad_styles, true, true},
      {"the styles and what follows", &body, &bad_styles, true, true},
      {"numbering and settings", &body, &styles, true, true},
      {"settings alone", &body, &styles, false, true},
      {"settings and the identifiers", &repeated_ids, &styles, false, true},
      {"the identifiers alone", &repeated_ids, &styles, false, false},
  };
  std::vector<std::string> outcomes;
  for (const auto& c : cases) {
    opc::Package package = minimal_word_package(*c.main);
    add_main_related_part(package, "rId10", kStylesRelationshipType, "styles.xml", *c.styles);
    add_main_related_part(package, "rId11", kNumberingRelationshipType, "numbering.xml",
                          c.numbering_bad ? bad_numbering : word_part_xml("numbering"));
    add_main_related_part(package, "rId12", kSettingsRelationshipType, "settings.xml",
                          c.settings_bad ? bad_settings : word_part_xml("settings"));
    auto doc = load_document_from_package(std::move(package));
    if (doc) {
      outcomes.push_back("opened, " + std::to_string(doc->body->body.items.size()) + " blocks");
    } else {
      const std::string text = error_text(doc.error());
      outcomes.push_back(text.substr(text.find("/word/")));
    }
  }
  const std::vector<std::string> expected = {
      "opened, 3000 blocks",
      "/word/document.xml",
      "/word/styles.xml",
      "/word/numbering.xml",
      "/word/settings.xml",
      "/word/settings.xml",
      "/word/document.xml: duplicate bookmark id 4",
  };
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(outcomes[i].substr(0, expected[i].size()), expected[i]) << cases[i].what << ": " << outcomes[i];
}

// A result read early is the reader's own, and is handed over only for the bytes it was
// read from; other bytes are read then.
TEST(EarlyPartReads, AResultIsTakenOnlyForItsOwnBytes) {
  const std::string body = long_body();
  const std::string styles = many_styles();
  detail::EarlyPartReads reads;
  reads.body.bytes = body;
  reads.styles.bytes = styles;
  detail::read_parts_early(reads);
  ASSERT_TRUE(reads.styles.result);
  const auto direct = oxml::read_styles_part(styles);
  ASSERT_TRUE(direct);
  auto early = reads.styles.take(styles, detail::read_styles);
  ASSERT_TRUE(early && early->has_value());
  EXPECT_EQ(*oxml::write_styles_part(**early), *oxml::write_styles_part(*direct));
  EXPECT_FALSE(reads.styles.result);  // handed over once
  // Equal bytes elsewhere are read anew, and the early result stays.
  const std::string copy = body;
  const auto read_body = [](std::string_view b) { return oxml::read_document_part(b); };
  auto anew = reads.body.take(copy, read_body);
  ASSERT_TRUE(anew);
  EXPECT_TRUE(reads.body.result);
  auto early_body = reads.body.take(body, read_body);
  ASSERT_TRUE(early_body);
  EXPECT_EQ(early_body->body, anew->body);
}

// A body long enough to be read in chunks among the other reads gives the model of the
// whole read, and, where it fails in two places, the earlier failure.
TEST(EarlyPartReads, ALongBodyReadInChunksIsTheWholeRead) {
  std::string paragraphs;
  for (int i = 0; paragraphs.size() < 3 * oxml::kBodyChunkBytes; ++i)
    paragraphs += "<w:p><w:pPr><w:spacing w:after=\"" + std::to_string(i % 50) + "\"/></w:pPr><w:r><w:t>paragraph " +
                  std::to_string(i) + "</w:t></w:r></w:p>";
  const size_t third = paragraphs.find("<w:p>", paragraphs.size() / 3);
  const std::string failing = paragraphs.substr(0, third) + std::string(kBadJc) + paragraphs.substr(third) +
                              "<w:p><w:r><w:t a=b/></w:r></w:p>";
  const std::string styles = many_styles();
  for (const std::string& body : {main_part_xml(paragraphs), main_part_xml(failing)}) {
    ASSERT_GE(body.size(), oxml::kBodyChunkMinimum);
    const auto whole = oxml::read_document_part(body);
    detail::EarlyPartReads reads;
    reads.body.bytes = body;
    reads.styles.bytes = styles;
    detail::read_parts_early(reads);
    ASSERT_TRUE(reads.body.result);
    ASSERT_EQ(reads.body.result->ok(), whole.ok());
    if (whole) {
      EXPECT_TRUE(**reads.body.result == *whole);
    } else {
      EXPECT_EQ(reads.body.result->error(), whole.error());
    }
  }
}

std::string inventory_outcome(const Result<IdentifierInventory, DocumentError>& inventory, const MainPartScan& scan) {
  if (!inventory) return "error: " + error_text(inventory.error());
  return "bookmarks " + std::to_string(inventory->bookmark_ids.size()) + ", abstract numberings " +
         std::to_string(inventory->abstract_numbering_ids.size()) + ", instances " +
         std::to_string(inventory->numbering_instance_ids.size()) + ", read whole " +
         std::to_string(scan.read_whole) + ", paragraph sections " + std::to_string(scan.paragraph_section_tags);
}

// The inventory made beside the reads, on any number of threads, is the one made after
// them, error included; it is handed over once, and only for its own package and hint.
TEST(EarlyPartReads, TheInventoryMadeBesideTheReadsIsTheOneMadeAfter) {
  std::string paragraphs;
  for (int i = 0; i < 2000; ++i)
    paragraphs += "<w:p><w:bookmarkStart w:id=\"" + std::to_string(i) + "\" w:name=\"b" + std::to_string(i) +
                  "\"/><w:r><w:t>paragraph</w:t></w:r><w:bookmarkEnd w:id=\"" + std::to_string(i) + "\"/></w:p>";
  const std::string numbering = word_part_xml(
      "numbering",
      "<w:abstractNum w:abstractNumId=\"3\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"3\"/></w:num>");
  const std::string mains[] = {
      main_part_xml(paragraphs + "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>"),
      main_part_xml(paragraphs),
      main_part_xml(std::string(kRepeatedBookmarks) + paragraphs),
  };
  const std::string styles = many_styles();
  for (const std::string& main : mains) {
    opc::Package package = minimal_word_package(main);
    add_main_related_part(package, "rId10", kStylesRelationshipType, "styles.xml", styles);
    add_main_related_part(package, "rId11", kNumberingRelationshipType, "numbering.xml", numbering);
    const std::string_view hint = *opc::part_data(package, "/word/document.xml");
    MainPartScan after_scan;
    const auto after = build_story_identifier_inventory(package, &after_scan, hint);
    const std::string expected = inventory_outcome(after, after_scan);
    for (const unsigned threads : {1u, 2u, 4u, 0u}) {
      SCOPED_TRACE(std::to_string(threads) + " threads: " + expected);
      detail::EarlyPartReads reads;
      reads.body.bytes = hint;
      reads.styles.bytes = styles;
      reads.inventory.package = &package;
      reads.inventory.main_part_read_as_document = hint;
      detail::read_parts_early(reads, threads);
      ASSERT_TRUE(reads.inventory.result);
      MainPartScan scan;
      // Another hint, or another package, is made anew and leaves the early one.
      const opc::Package copy = package;
      EXPECT_EQ(inventory_outcome(reads.inventory.take(copy, &scan, hint), scan), expected);
      EXPECT_EQ(inventory_outcome(reads.inventory.take(package, &scan, {}), scan), expected);
      ASSERT_TRUE(reads.inventory.result);
      scan = MainPartScan{};
      const auto early = reads.inventory.take(package, &scan, hint);
      EXPECT_FALSE(reads.inventory.result);
      EXPECT_EQ(inventory_outcome(early, scan), expected);
      if (after) {
        EXPECT_TRUE(*early == *after);
      }
    }
  }
}

// The inventory that enters the passes made as the parts were inflated is the one that
// makes its own, on any number of threads: ids, failures (which part, which id), the
// main part's sections, parts that do not read whole, fallbacks, a guess under a usual
// name that is no story part, and a story part under another name.
TEST(EarlyPartReads, TheInventoryOfPassesMadeAsPartsAreInflatedIsTheOneItMakes) {
  const auto header = [](std::string_view content) { return word_part_xml("hdr", content); };
  const std::string bookmark4 = "<w:p><w:bookmarkStart w:id=\"4\" w:name=\"a\"/></w:p>";
  const std::string fallback4 =
      "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice Requires=\"wps\">" + bookmark4 + "</mc:Choice><mc:Fallback>" + bookmark4 +
      "</mc:Fallback></mc:AlternateContent>";
  const std::string numbering = word_part_xml(
      "numbering", "<w:abstractNum w:abstractNumId=\"3\"/><w:num w:numId=\"5\"><w:abstractNumId w:val=\"3\"/></w:num>");
  const std::string bad_numbering = word_part_xml("numbering", "<w:num w:numId=\"x\"/>");
  const std::string sections = "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>";
  const struct {
    const char* what;
    std::string main;
    std::string header1;   // word/header1.xml, related
    std::string header2;   // word/header2.xml, related under another name when `other_name`
    std::string numbering;
    bool other_name;
  } cases[] = {
      {"no ids", main_part_xml(sections), header(""), header(""), numbering, false},
      {"ids everywhere", main_part_xml(bookmark4 + sections), header("<w:p><w:bookmarkStart w:id=\"5\"/></w:p>"),
       header(fallback4), numbering, false},
      {"a bookmark repeated across parts", main_part_xml(sections + bookmark4), header(""), header(bookmark4),
       numbering, false},
      {"a bookmark repeated in the main part", main_part_xml(sections + bookmark4 + sections + bookmark4 + sections),
       header(""), header(""), numbering, false},
      {"the numbering fails", main_part_xml(bookmark4), header(bookmark4), header(""), bad_numbering, false},
      {"a header does not read whole", main_part_xml(bookmark4), header(bookmark4).substr(0, 60), header(bookmark4),
       numbering, false},
      {"the main part does not read whole", main_part_xml(sections + bookmark4).substr(0, 400), header(""),
       header(""), numbering, false},
      {"an attribute does not read", main_part_xml("<w:bookmarkStart w:id=\"4&bad;\"/>"), header(""), header(""),
       numbering, false},
      {"a story part under another name", main_part_xml(bookmark4), header(""), header(bookmark4), numbering, true},
  };
  for (const auto& c : cases) {
    opc::Package package = minimal_word_package(c.main);
    add_main_related_part(package, "rId10", kHeaderRelationshipType, "header1.xml", c.header1);
    add_main_related_part(package, "rId11", kHeaderRelationshipType, c.other_name ? "page2.xml" : "header2.xml",
                          c.header2);
    // Under the usual name of a header, related as nothing.
    if (c.other_name) testing::add_part(package, "/word/header2.xml", c.header2);
    add_main_related_part(package, "rId12", kNumberingRelationshipType, "numbering.xml", c.numbering);
    // Enough to read on several threads.
    add_main_related_part(package, "rId13", kStylesRelationshipType, "styles.xml", many_styles());
    std::string zip;
    ASSERT_TRUE(opc::write_package_to_zip_bytes(package, zip));
    auto read_after = opc::read_package_from_bytes(zip);
    ASSERT_TRUE(read_after);
    const std::string_view main_after = *opc::part_data(*read_after, "/word/document.xml");
    MainPartScan after_scan;
    const auto after = build_story_identifier_inventory(*read_after, &after_scan, main_after);
    const std::string expected = inventory_outcome(after, after_scan);
    for (const unsigned threads : {1u, 2u, 4u, 0u}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads: " + expected);
      detail::GuessedPartReads guesses;
      const auto guessed = opc::read_package_from_bytes(zip, {&guesses, threads});
      ASSERT_TRUE(guessed);
      size_t made = 0;
      for (const StoryPartPass& pass : guesses.passes) made += pass.bytes.empty() ? 0 : 1;
      EXPECT_EQ(made, 4u);  // the main part, both header names and the numbering
      const std::string_view main = *opc::part_data(*guessed, "/word/document.xml");
      ASSERT_TRUE(guesses.inventory_start);  // made as soon as the package was
      MainPartScan started_scan;
      const auto started = finish_story_identifier_inventory(std::move(*guesses.inventory_start), *guessed,
                                                             &started_scan, main, guesses.passes);
      EXPECT_EQ(inventory_outcome(started, started_scan), expected);
      // With the hint, and without (the main part is then passed over, not searched).
      for (const bool hinted : {true, false}) {
        MainPartScan scan;
        const auto entered = build_story_identifier_inventory(*guessed, &scan, hinted ? main : std::string_view(),
                                                              guesses.passes);
        MainPartScan own_scan;
        const auto own = build_story_identifier_inventory(*guessed, &own_scan, hinted ? main : std::string_view());
        EXPECT_EQ(inventory_outcome(entered, scan), inventory_outcome(own, own_scan));
        if (hinted) {
          EXPECT_EQ(inventory_outcome(entered, scan), expected);
        }
        if (entered && own) {
          EXPECT_TRUE(*entered == *own);
        }
      }
    }
  }
}

// What of a document the open's reads make, or the open's error.
std::string open_outcome(const Result<WordDocument, DocumentError>& doc) {
  if (!doc) return "error: " + error_text(doc.error());
  std::string out = "opened, " + std::to_string(doc->body->body.items.size()) + " blocks, " +
                    std::to_string(doc->styles->styles.size()) + " styles, " +
                    std::to_string(doc->footnotes.size()) + " notes, strict:";
  for (const std::string& name : doc->strict_vocabulary_parts) out += " " + name;
  return out;
}

// An open from bytes reads the parts under their usual names as they are inflated; it
// gives the document of an open that reads them afterwards, on any number of threads,
// whether the guesses were right, were parts under other names, failed where the real
// parts read, or read where the real parts fail.
TEST(EarlyPartReads, PartsReadAsTheyAreInflatedGiveTheDocumentOfReadingThemAfter) {
  const std::string styles = many_styles();
  std::string other_styles = styles;
  other_styles.replace(other_styles.find("Style 0"), 7, "Style X");
  const std::string bad_styles = styles.substr(0, styles.size() / 2);
  const std::string strict_styles =
      "<w:styles xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:style w:styleId=\"A\"/></w:styles>";
  const std::string numbering = word_part_xml(
      "numbering",
      "<w:abstractNum w:abstractNumId=\"3\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"3\"/></w:num>");
  const std::string footnotes = word_part_xml(
      "footnotes", "<w:footnote w:id=\"1\"><w:p><w:r><w:t>note</w:t></w:r></w:p></w:footnote>");
  const std::string comments =
      word_part_xml("comments", "<w:comment w:id=\"0\" w:author=\"a\"><w:p><w:r><w:t>c</w:t></w:r></w:p></w:comment>");
  const std::string core =
      "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>T</dc:title></cp:coreProperties>";
  const struct {
    const char* what;
    std::string main;
    std::string usual_styles;  // at word/styles.xml
    std::string related_name;  // the styles relationship's target
    std::string related_styles;  // when the target is another part
  } cases[] = {
      {"usual names", long_body(), styles, "styles.xml", ""},
      {"another name", long_body(), styles, "styles2.xml", other_styles},
      {"the guess reads, the related part fails", long_body(), styles, "styles2.xml", bad_styles},
      {"the guess fails, the related part reads", long_body(), bad_styles, "styles2.xml", styles},
      {"the guess is strict", long_body(), strict_styles, "styles.xml", ""},
      {"the body fails", main_part_xml(std::string(kBadJc)), styles, "styles.xml", ""},
      {"a short body", main_part_xml(), styles, "styles.xml", ""},
  };
  for (const auto& c : cases) {
    opc::Package package = minimal_word_package(c.main);
    testing::add_part(package, "/word/styles.xml", c.usual_styles);
    add_main_related_part(package, "rId10", kStylesRelationshipType, c.related_name, c.related_styles);
    if (c.related_styles.empty()) package.parts["/word/styles.xml"] = c.usual_styles;
    add_main_related_part(package, "rId11", kNumberingRelationshipType, "numbering.xml", numbering);
    add_main_related_part(package, "rId12", kSettingsRelationshipType, "settings.xml", word_part_xml("settings"));
    add_main_related_part(package, "rId13", kFootnotesRelationshipType, "footnotes.xml", footnotes);
    add_main_related_part(package, "rId14", kCommentsRelationshipType, "comments.xml", comments);
    testing::add_part(package, "/docProps/core.xml", core);
    package.package_relationships.relationships.push_back(
        testing::relationship("rId2", kCorePropertiesRelationshipType, "docProps/core.xml"));
    std::string zip;
    ASSERT_TRUE(opc::write_package_to_zip_bytes(package, zip));
    auto read_after = opc::read_package_from_bytes(zip);
    ASSERT_TRUE(read_after);
    const auto after = load_document_from_package(std::move(*read_after));
    const std::string expected = open_outcome(after);
    for (const unsigned threads : {1u, 2u, 4u, 0u}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads: " + expected);
      // The guesses are made, from the package's own bytes.
      detail::GuessedPartReads guesses;
      const auto guessed = opc::read_package_from_bytes(zip, {&guesses, threads});
      ASSERT_TRUE(guessed);
      const std::string_view usual = *opc::part_data(*guessed, "/word/styles.xml");
      const bool strict = c.usual_styles == strict_styles;
      EXPECT_EQ(guesses.reads.styles.result != nullptr, !strict);  // a strict part is not read
      if (!strict) {
        EXPECT_EQ(guesses.reads.styles.bytes.data(), usual.data());
      }
      size_t looked = 0;
      for (const auto& root : guesses.roots) {
        if (root.bytes.data() != usual.data()) continue;
        ++looked;
        EXPECT_TRUE(root.seen && root.strict == strict);
      }
      EXPECT_EQ(looked, 1u);
      EXPECT_TRUE(guesses.reads.body.result);
      size_t passes = 0;  // the main part, the numbering, the notes and the comments
      for (const StoryPartPass& pass : guesses.passes) passes += pass.bytes.empty() ? 0 : 1;
      EXPECT_EQ(passes, 4u);
      detail::clear_part_model_memos();
      const auto doc = open_document_from_bytes(zip, threads);
      EXPECT_EQ(open_outcome(doc), expected);
      if (!doc || !after) continue;
      EXPECT_TRUE(*doc->body == *after->body);
      EXPECT_TRUE(*doc->styles == *after->styles);
      ASSERT_TRUE(doc->numbering && after->numbering);
      EXPECT_TRUE(**doc->numbering == **after->numbering);
      ASSERT_TRUE(doc->settings && after->settings);
      EXPECT_TRUE(**doc->settings == **after->settings);
      EXPECT_TRUE(doc->footnotes == after->footnotes);
      EXPECT_TRUE(doc->comments == after->comments);
      EXPECT_TRUE(doc->core_properties == after->core_properties);
      EXPECT_TRUE(doc->identifier_inventory == after->identifier_inventory);
      EXPECT_EQ(doc->body_as_read.no_paragraph_sections, after->body_as_read.no_paragraph_sections);
      // Equality of documents leaves the fingerprints out; those of the open with
      // guesses are those of the open without.
      ASSERT_TRUE(doc->fingerprints.comments && doc->fingerprints.core_properties);
      EXPECT_TRUE(doc->fingerprints.comments == after->fingerprints.comments);
      EXPECT_TRUE(doc->fingerprints.core_properties == after->fingerprints.core_properties);
    }
  }
}

}  // namespace early_part_reads_test
}  // namespace tavro::document

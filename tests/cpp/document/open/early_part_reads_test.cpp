#include "document/open/detail/early_part_reads.h"

#include <gtest/gtest.h>

#include <string>

#include "document/word_package_fixture.h"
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

// Which part's failure an open reports when several parts fail at once: always the
// first in the open's order, however the reads made on other threads came out.
TEST(EarlyPartReads, TheOpenReportsTheFirstFailingPartInItsOrder) {
  const std::string body = long_body();
  const std::string bad_body = main_part_xml(std::string(kBadJc) + body.substr(body.find("<w:body>") + 8));
  const std::string styles = many_styles();
  const std::string bad_styles = styles.substr(0, styles.size() / 2);
  const std::string bad_numbering = word_part_xml("numbering", "<w:abstractNum w:abstractNumId=\"x\"/>");
  const std::string bad_settings = word_part_xml("settings", "<w:zoom>");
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
  auto early = reads.styles.take(styles, oxml::read_styles_part);
  ASSERT_TRUE(early);
  EXPECT_EQ(*oxml::write_styles_part(*early), *oxml::write_styles_part(*direct));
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

}  // namespace early_part_reads_test
}  // namespace tavro::document

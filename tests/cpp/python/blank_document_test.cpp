/*
 * Checks the package that build_blank_document makes: its parts, content types and relationships,
 * and the model that goes with it. The package is then written to a zip and opened again to see
 * that the meaning survives. The last test damages copies of a good package one at a time and
 * expects check_blank_package_profile to answer with the message for that rule.
 */
#include "python/blank_document.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/open/load_document.h"
#include "opc/package_writer.h"
#include "support/model_dump.h"

namespace tavro::python {
namespace blank_document_test {

// Gives one "id target" string per relationship in stored order, so comparing the lists also pins
// their order.
std::vector<std::string> ids_and_targets(const opc::RelationshipSet& set) {
  std::vector<std::string> out;
  for (const opc::Relationship& r : set.relationships) out.push_back(r.id + " " + r.target);
  return out;
}

TEST(BlankDocumentTest, HoldsTheSevenPartsWithTheirRelationships) {
  auto blank = build_blank_document();
  ASSERT_TRUE(blank.ok()) << blank.error();
  const opc::Package& package = blank->package;

  std::vector<std::string> parts;
  for (const auto& [name, bytes] : package.parts) parts.push_back(name);
  EXPECT_EQ(parts, (std::vector<std::string>{"/docProps/app.xml", "/docProps/core.xml", "/word/document.xml",
                                             "/word/fontTable.xml", "/word/settings.xml", "/word/styles.xml",
                                             "/word/theme/theme1.xml"}));
  // There are as many overrides as parts, so a part added to the blank document has to raise this
  // number along with the list above.
  EXPECT_EQ(package.content_types.overrides.size(), 7u);
  EXPECT_EQ(package.content_types.defaults.size(), 2u);
  EXPECT_FALSE(package.content_types_as_read.has_value());
  EXPECT_EQ(ids_and_targets(package.package_relationships),
            (std::vector<std::string>{"rId1 word/document.xml", "rId2 docProps/core.xml", "rId3 docProps/app.xml"}));
  const opc::RelationshipSet* main = opc::part_relationships(package, "/word/document.xml");
  ASSERT_NE(main, nullptr);
  // These targets are relative to /word, where the main part lies, while the package relationships
  // above start from the root.
  EXPECT_EQ(ids_and_targets(*main),
            (std::vector<std::string>{"rId0 styles.xml", "tavroSettings settings.xml", "tavroTheme theme/theme1.xml",
                                      "tavroFontTable fontTable.xml"}));

  // Pins the length of the constant as well, because the next check compares the part with that
  // same constant and would not notice an edit to it.
  EXPECT_EQ(kBlankFontTableXml.size(), 205u);
  EXPECT_EQ(package.parts.at("/word/fontTable.xml"), kBlankFontTableXml);
  ASSERT_TRUE(blank->font_table.has_value());
  ASSERT_TRUE(blank->app_properties.has_value());
  EXPECT_EQ(blank->app_properties->application, "tavro");
  EXPECT_EQ(blank->app_properties->app_version, "0.13.1");
  ASSERT_TRUE(blank->body->body.section_properties.has_value());
  // 12240 twips are 8.5 inches at 1440 twips to the inch.
  EXPECT_EQ(blank->body->body.section_properties->page_width, oxml::Twips{12240});
  EXPECT_TRUE(blank->body->body.items.empty());
}

TEST(BlankDocumentTest, ItsPackageWritesAndReopens) {
  auto blank = build_blank_document();
  ASSERT_TRUE(blank.ok()) << blank.error();
  std::string zip;
  ASSERT_TRUE(opc::write_package_to_zip_bytes(blank->package, zip).ok());
  auto reopened = document::open_document_from_bytes(zip);
  ASSERT_TRUE(reopened.ok()) << document::error_text(reopened.error());
  // The reader records more of the root than the fresh model holds; what it means is
  // the same: no items and the one final section.
  EXPECT_TRUE(reopened->body->body.items.empty());
  ASSERT_TRUE(reopened->body->body.section_properties.has_value());
  // Comparing text dumps shows which property differs when the section does not survive the round
  // trip.
  EXPECT_EQ(oxml::testing::dump_section_properties(*reopened->body->body.section_properties),
            oxml::testing::dump_section_properties(*blank->body->body.section_properties));
  EXPECT_EQ(reopened->styles_part_name, blank->styles_part_name);
}

// Each case breaks one rule of the profile and names the message the check gives.
TEST(BlankDocumentTest, TheProfileCheckNamesTheFirstBrokenRule) {
  // The message is compared in full, so rewording it in the check means changing it here too.
  struct Case {
    const char* name;
    std::function<void(opc::Package&)> damage;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"main part removed",
       [](opc::Package& p) { opc::remove_part(p, "/word/document.xml"); },
       "fresh Word package class does not match its profile"},
      {"override changed",
       [](opc::Package& p) { opc::set_override_content_type(p.content_types, "/word/settings.xml", "text/plain"); },
       "fresh Word package is missing required part /word/settings.xml"},
      {"extra part",
       [](opc::Package& p) {
         // The extra part also gets a content type, so it is complete in itself and what remains
         // wrong is that the profile does not know it.
         opc::put_part(p, "/word/extra.xml", "<x/>");
         opc::set_override_content_type(p.content_types, "/word/extra.xml", "application/xml");
       },
       "fresh Word package contains an unexpected owned part"},
      {"main relationships gone",
       [](opc::Package& p) { opc::remove_part_relationships(p, "/word/document.xml"); },
       "fresh Word package has no main relationships"},
      {"relationship retargeted",
       [](opc::Package& p) {
         // The id stays and the new target is a part that exists, so the relationship does not
         // dangle; it merely leads to another part than the profile expects.
         opc::replace_relationship_with_id(*opc::part_relationships_mut(p, "/word/document.xml"), "tavroTheme",
                                           "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme",
                                           "settings.xml");
       },
       "fresh Word package relationship tavroTheme is invalid"},
      {"extra package relationship",
       [](opc::Package& p) {
         // One relationship too many gives the same "incomplete" message: the wording covers a
         // surplus as well.
         opc::add_relationship(p.package_relationships, "urn:other", "x.xml");
       },
       "fresh Word package relationship inventory is incomplete"},
  };
  auto blank = build_blank_document();
  ASSERT_TRUE(blank.ok()) << blank.error();
  // The undamaged package has to pass first; otherwise a failure below could not be put down to
  // the damage.
  ASSERT_TRUE(check_blank_package_profile(blank->package).ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case works on its own copy, so damage from one does not carry over and hide the rule
    // the next one breaks.
    opc::Package package = blank->package;
    c.damage(package);
    auto checked = check_blank_package_profile(package);
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(document::error_text(checked.error()), c.message);
  }
}

}  // namespace blank_document_test
}  // namespace tavro::python

// The settings part writer: a blank model, the source as read, and edits spliced into
// the source with everything else kept.
#include "oxml/settings/settings_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "xml/well_formedness.h"

namespace tavro::oxml {
namespace {

constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr std::string_view kRoot =
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";

TEST(SettingsWriter, FromTheModel) {
  auto blank = write_settings_part(CT_Settings{});
  ASSERT_TRUE(blank.ok());
  EXPECT_EQ(*blank, std::string(kDecl) + std::string(kRoot) + "</w:settings>");

  CT_Settings s;
  CT_DocProtect p;
  p.edit = ST_DocProtect::TrackedChanges;
  p.enforcement = true;
  p.formatting = false;
  s.document_protection = p;
  s.auto_hyphenation = false;
  s.even_and_odd_headers = true;
  s.compat_settings = {{"a", "u", "1"}, {"b", "u", "2"}};
  auto out = write_settings_part(s);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(*out, std::string(kDecl) + std::string(kRoot) +
                      "<w:documentProtection w:edit=\"trackedChanges\" w:formatting=\"0\" w:enforcement=\"1\"/>"
                      "<w:autoHyphenation w:val=\"false\"/><w:evenAndOddHeaders/>"
                      "<w:compat><w:compatSetting w:name=\"a\" w:uri=\"u\" w:val=\"1\"/>"
                      "<w:compatSetting w:name=\"b\" w:uri=\"u\" w:val=\"2\"/></w:compat></w:settings>");
}

// Former bug: with the source kept, edits to the typed settings were not written.
TEST(SettingsWriter, EditsAreSplicedIntoTheSource) {
  const std::string source = std::string(kDecl) + std::string(kRoot) +
                             "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/>"
                             "<w:characterSpacingControl w:val=\"doNotCompress\"/>"
                             "<w:compat><w:useFELayout/><w:compatSetting w:name=\"a\" w:uri=\"u\" w:val=\"1\"/></w:compat>"
                             "<w:rsids><w:rsidRoot w:val=\"00\"/></w:rsids><w:themeFontLang w:val=\"en-US\"/>"
                             "<w15:x xmlns:w15=\"urn:w15\"/></w:settings>";
  struct Case {
    void (*edit)(CT_Settings&);
    std::string from, to;  // the part of the source that changes, and what replaces it
  };
  const Case cases[] = {
      {[](CT_Settings&) {}, "", ""},
      {[](CT_Settings& s) { s.default_tab_stop = 360; }, "<w:defaultTabStop w:val=\"720\"/>",
       "<w:defaultTabStop w:val=\"360\"/>"},
      {[](CT_Settings& s) { s.default_tab_stop.reset(); }, "<w:defaultTabStop w:val=\"720\"/>", ""},
      {[](CT_Settings& s) { s.auto_hyphenation = true; }, "<w:characterSpacingControl",
       "<w:autoHyphenation/><w:characterSpacingControl"},
      {[](CT_Settings& s) { s.document_protection = CT_DocProtect{}; }, "<w:defaultTabStop",
       "<w:documentProtection w:edit=\"readOnly\"/><w:defaultTabStop"},
      {[](CT_Settings& s) { s.compat_settings.clear(); },
       "<w:compat><w:useFELayout/><w:compatSetting w:name=\"a\" w:uri=\"u\" w:val=\"1\"/></w:compat>",
       "<w:compat><w:useFELayout/></w:compat>"},
      {[](CT_Settings& s) { s.doc_vars = {{"n", "v"}}; }, "<w:rsids>",
       "<w:docVars><w:docVar w:name=\"n\" w:val=\"v\"/></w:docVars><w:rsids>"},
      {[](CT_Settings& s) { s.theme_font_lang->east_asia = "ja-JP"; }, "<w:themeFontLang w:val=\"en-US\"/>",
       "<w:themeFontLang w:val=\"en-US\" w:eastAsia=\"ja-JP\"/>"},
      {[](CT_Settings& s) { s.even_and_odd_headers = false; }, "<w:characterSpacingControl",
       "<w:evenAndOddHeaders w:val=\"false\"/><w:characterSpacingControl"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    auto s = read_settings_part(source);
    ASSERT_TRUE(s.ok()) << s.error().to_string();
    cases[i].edit(*s);
    auto out = write_settings_part(*s);
    ASSERT_TRUE(out.ok()) << out.error().to_string();
    std::string want = source;
    if (!cases[i].from.empty()) want.replace(want.find(cases[i].from), cases[i].from.size(), cases[i].to);
    EXPECT_EQ(*out, want);
    EXPECT_TRUE(xml::check_xml_well_formed(*out).ok());
    auto back = read_settings_part(*out);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(static_cast<const SettingsFields&>(*back), static_cast<const SettingsFields&>(*s));
  }
}

// Former bug (found by fuzzing): an edit of a part whose root was an empty element
// was dropped.
TEST(SettingsWriter, EditOfAnEmptyRoot) {
  const std::string source = std::string(kDecl) + std::string(kRoot.substr(0, kRoot.size() - 1)) + "/>";
  auto s = read_settings_part(source);
  ASSERT_TRUE(s.ok());
  s->default_tab_stop = 1;
  auto out = write_settings_part(*s);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(*out, std::string(kDecl) + std::string(kRoot) + "<w:defaultTabStop w:val=\"1\"/></w:settings>");
}

}  // namespace
}  // namespace tavro::oxml

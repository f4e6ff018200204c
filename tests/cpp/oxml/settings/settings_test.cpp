// The settings part reader: the root, each typed setting with its invalid forms, the
// exactly-once rule, document variables and compatibility settings.
#include "oxml/settings/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavro::oxml {
namespace settings_test {

std::string part(std::string_view body) {
  return "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
         "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">" +
         std::string(body) + "</w:settings>";
}

CT_Settings read(std::string_view body) {
  auto s = read_settings_part(part(body));
  EXPECT_TRUE(s.ok()) << s.error().to_string();
  return s.ok() ? *s : CT_Settings{};
}

TEST(SettingsReader, EmptyRootKeepsSource) {
  const std::string bytes = "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";
  auto s = read_settings_part(bytes);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(static_cast<const SettingsFields&>(*s), SettingsFields{});
  EXPECT_EQ(s->source, bytes);
}

// What a model was read as stays what its source reads as, whatever is edited since;
// a model made otherwise was read as nothing.
TEST(SettingsReader, AsReadIsWhatTheSourceReadsAs) {
  CT_Settings s = read(
      "<w:defaultTabStop w:val=\"720\"/><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
      "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"
      "<m:mathPr><m:mathFont m:val=\"Cambria Math\"/></m:mathPr>");
  const SettingsFields fields = s;
  ASSERT_TRUE(settings_as_read(s));
  EXPECT_EQ(*settings_as_read(s), fields);
  s.default_tab_stop = 360;
  s.compat_settings.clear();
  s.math_properties.reset();
  EXPECT_EQ(*settings_as_read(s), fields);
  EXPECT_FALSE(settings_as_read(CT_Settings{}));
}

TEST(SettingsReader, RootErrors) {
  for (std::string_view bytes : {std::string_view(""), std::string_view("<x:settings xmlns:x=\"urn:x\"/>"),
                                 std::string_view("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>")}) {
    SCOPED_TRACE(bytes);
    auto s = read_settings_part(bytes);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().to_string(), "missing required element: settings root");
  }
  EXPECT_FALSE(read_settings_part(part("<w:autoHyphenation w:val=\"1\" w:val=\"2\"/>")).ok());
}

TEST(SettingsReader, DocumentProtection) {
  struct Case {
    std::string_view tag;
    std::optional<CT_DocProtect> want;
  };
  CT_DocProtect forms;
  forms.edit = ST_DocProtect::Forms;
  forms.enforcement = true;
  forms.crypt_spin_count = 100000;
  CT_DocProtect full;
  full.edit = ST_DocProtect::ReadOnly;
  full.formatting = false;
  full.crypt_provider_type = ST_CryptProv::RsaAes;
  full.crypt_algorithm_class = ST_AlgClass::Hash;
  full.crypt_algorithm_type = ST_AlgType::TypeAny;
  full.crypt_algorithm_sid = 14;
  full.hash = "aGFzaA==";
  full.salt = "c2FsdA==";
  const Case cases[] = {
      {"<w:documentProtection w:edit=\"none\"/>", std::nullopt},
      {"<w:documentProtection w:enforcement=\"1\"/>", std::nullopt},
      {"<w:documentProtection w:edit=\"forms\" w:enforcement=\"1\" w:cryptSpinCount=\"100000\"/>", forms},
      {"<w:documentProtection w:edit=\"forms\" w:cryptSpinCount=\"-1\"/>", std::nullopt},
      {"<w:documentProtection w:edit=\"forms\" w:enforcement=\"yes\"/>", std::nullopt},
      {"<w:documentProtection w:edit=\"readOnly\" w:formatting=\"off\" w:cryptProviderType=\"rsaAES\" "
       "w:cryptAlgorithmClass=\"hash\" w:cryptAlgorithmType=\"typeAny\" w:cryptAlgorithmSid=\"+14\" "
       "w:hash=\"aGFzaA==\" w:salt=\"c2FsdA==\"/>",
       full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(read(c.tag).document_protection, c.want);
  }
}

TEST(SettingsReader, ScalarSettings) {
  EXPECT_EQ(read("<w:autoHyphenation/>").auto_hyphenation, true);
  EXPECT_EQ(read("<w:autoHyphenation w:val=\"off\"/>").auto_hyphenation, false);
  EXPECT_EQ(read("<w:autoHyphenation w:val=\"maybe\"/>").auto_hyphenation, std::nullopt);
  EXPECT_EQ(read("<w:evenAndOddHeaders w:val=\"true\"/>").even_and_odd_headers, true);
  EXPECT_EQ(read("<w:defaultTabStop w:val=\"-720\"/>").default_tab_stop, -720);
  EXPECT_EQ(read("<w:defaultTabStop w:val=\"720.5\"/>").default_tab_stop, std::nullopt);
  EXPECT_EQ(read("<w:defaultTabStop w:val=\"720\"/><w:defaultTabStop w:val=\"720\"/>").default_tab_stop,
            std::nullopt);
  EXPECT_EQ(read("<w:characterSpacingControl w:val=\"compressPunctuation\"/>").character_spacing_control,
            ST_CharacterSpacing::CompressPunctuation);
  EXPECT_EQ(read("<w:characterSpacingControl w:val=\"x\"/>").character_spacing_control, std::nullopt);
  EXPECT_EQ(read("<w:themeFontLang w:val=\"en-US\" w:bidi=\"ar-SA\"/>").theme_font_lang,
            (ThemeFontLanguages{"en-US", std::nullopt, "ar-SA"}));
  const CT_Settings math = read("<m:mathPr><m:mathFont m:val=\"Cambria Math\"/></m:mathPr>");
  ASSERT_TRUE(math.math_properties);
  EXPECT_EQ(math.math_properties->math_font, "Cambria Math");
  EXPECT_TRUE(read("<m:mathPr/>").math_properties);
  EXPECT_FALSE(read("<w:mathPr/>").math_properties);
  // m bound elsewhere inside: counted, not modelled, and left to the source.
  EXPECT_FALSE(read("<m:mathPr><m:x xmlns:m=\"urn:other\"/></m:mathPr>").math_properties);
}

TEST(SettingsReader, RepeatedMathPropertiesReadAsAFreshThreadReadsThem) {
  // The thread keeps the last m:mathPr it modelled: parts met again, alone or between
  // others, under the same or other root bindings, read as on a thread that met none.
  const std::string math =
      "<m:mathPr><m:mathFont m:val=\"Cambria Math\"/><m:brkBin m:val=\"before\"/><m:smallFrac m:val=\"0\"/>"
      "<m:dispDef/><m:lMargin m:val=\"0\"/><m:defJc m:val=\"centerGroup\"/><m:wrapIndent m:val=\"1440\"/>"
      "<m:intLim m:val=\"subSup\"/></m:mathPr>";
  const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  const std::string m = "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"";
  const std::string extra = "<w:settings " + w + " " + m + " xmlns:x=\"urn:x\">" + math + "</w:settings>";
  const std::string twice = "<w:settings " + w + " xmlns:mm=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" " +
                            m + ">" + math + "</w:settings>";
  const std::vector<std::string> parts = {
      part(math),
      part(math),
      extra,
      part(math),
      twice,
      part("<m:mathPr><m:x xmlns:m=\"urn:other\"/></m:mathPr>"),
      part("<m:mathPr><m:x xmlns:m=\"urn:other\"/></m:mathPr>"),
      part("<m:mathPr><m:mathFont m:val=\"Cambria Math\"/></m:mathPr>"),
      part(math),
      part(math + "<w:autoHyphenation/>"),
      // A repeat is told by its bytes in the part: the same element written otherwise,
      // repeated, followed by a fault, or holding what could end it early.
      part(math.substr(0, math.size() - 1) + " >"),
      part(math + math),
      part(math + "<w:x></w:y>"),
      part("<m:mathPr><!-- </m:mathPr> --><m:dispDef/></m:mathPr>"),
      part("<m:mathPr><!-- </m:mathPr> --><m:dispDef/></m:mathPr>"),
      part("<m:mathPr><![CDATA[</m:mathPr>]]>\n <m:dispDef/></m:mathPr>"),
      part("<m:mathPr><![CDATA[</m:mathPr>]]>\n <m:dispDef/></m:mathPr>"),
      part("<m:mathPr><m:dispDef></m:x></m:mathPr>"),
      part("<m:mathPr><m:mathFont m:val=\"Cambria Math\"/></m:mathPr>"),
      part("<m:mathPr><m:mathFont m:val=\"Cambria Math\"/></m:mathPr ><m:mathPr/>"),
      part("<m:mathPr><m:mathFont m:val=\"Cambria Math\"/></m:mathPr>"),
      part("<m:mathPr><m:mathFont m:val=\"a</m:mathPr>b\"/></m:mathPr>"),
      part("<m:mathPr><m:mathFont m:val=\"a</m:mathPr>b\"/></m:mathPr>"),
  };
  for (const std::string& bytes : parts) {
    SCOPED_TRACE(bytes);
    std::optional<Result<CT_Settings, xml::OxmlError>> fresh;
    std::thread([&] { fresh = read_settings_part(bytes); }).join();
    auto here = read_settings_part(bytes);
    ASSERT_EQ(here.ok(), fresh->ok());
    if (here.ok()) {
      EXPECT_EQ(*here, **fresh);
    } else {
      EXPECT_EQ(here.error().to_string(), fresh->error().to_string());
    }
  }
}

TEST(SettingsReader, ListsAndSkippedContent) {
  const CT_Settings s = read(
      "<w:docVars><w:docVar w:name=\"a\"/><w:docVar w:name=\"b\" w:val=\"2\"/></w:docVars>"
      "<w:rsids><w:rsidRoot w:val=\"00\"/><w:defaultTabStop w:val=\"1\"/></w:rsids>"
      "<w:compat><w:useFELayout/><w:compatSetting w:name=\"compatibilityMode\" "
      "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/><w:compatSetting w:name=\"x\"/></w:compat>"
      "<w:docVars><w:docVar w:name=\"c\" w:val=\"3\"/></w:docVars>");
  EXPECT_EQ(s.doc_vars, (std::vector<CT_DocVar>{{"b", "2"}, {"c", "3"}}));
  ASSERT_EQ(s.compat_settings.size(), 1u);
  EXPECT_EQ(s.compat_settings[0].val, "15");
  EXPECT_FALSE(s.default_tab_stop);  // only a root child counts
}

// Each attribute of a document variable or compatibility setting is the first Word
// attribute of its name, wherever it stands, decoded; an entry missing one, or with one
// that does not decode, is left out.
TEST(SettingsReader, ListEntryAttributes) {
  const std::string ww = "xmlns:ww=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  const CT_Settings s = read(
      "<w:docVars><w:docVar w:val=\"1\" w:name=\"a\"/><w:docVar w:name=\"b\" w:val=\"x&amp;y\" w:valx=\"z\"/>"
      "<w:docVar " + ww + " ww:name=\"c\" w:name=\"d\" w:val=\"3\"/>"
      "<w:docVar o:name=\"e\" w:val=\"4\" xmlns:o=\"urn:o\"/><w:docVar w:name=\"&bad;\" w:val=\"5\"/>"
      "<w:docVar w:name=\"f\" w:val=\"&#54;\"></w:docVar><w:docVar w:name=\"g\"/></w:docVars>"
      "<w:compat><w:compatSetting w:uri=\"u\" w:val=\"v\" w:name=\"n\"/>"
      "<w:compatSetting w:name=\"n2\" w:uri=\"&bad;\" w:val=\"v\"/>"
      "<w:compatSetting " + ww + " ww:val=\"1\" w:name=\"n3\" w:uri=\"u\" w:val=\"2\"/>"
      "<w:compatSetting w:name=\"n4\" w:uri=\"u\"/></w:compat>");
  EXPECT_EQ(s.doc_vars, (std::vector<CT_DocVar>{{"a", "1"}, {"b", "x&y"}, {"c", "3"}, {"f", "6"}}));
  EXPECT_EQ(s.compat_settings, (std::vector<CT_CompatSetting>{{"n", "u", "v"}, {"n3", "u", "1"}}));
}

// A root child of empty tags in the usual forms (w:rsids above all) is passed over
// whole, and one with anything else in it is read through: either way nothing inside
// it is taken, what follows it is, and a fault inside it is the reader's.
TEST(SettingsReader, RootChildrenOfUsualEmptyTags) {
  const std::string_view children[] = {
      "<w:rsids/>",
      "<w:rsids></w:rsids>",
      "<w:rsids><w:rsidRoot w:val=\"00A1B2C3\"/><w:rsid w:val=\"00A1B2C3\"/><w:rsid w:val=\"00D4E5F6\" />\n "
      "<w:rsid w:val=\"a value of more than sixteen bytes > its quote\"/><w:rsid w:val=\"\"/><w:x/><w:x />"
      "<w:defaultTabStop w:val=\"1\"/><w:autoHyphenation/></w:rsids>",
      "<w:rsids>t<w:rsid w:val='1'/><w:rsid\tw:val=\"2\"/><w:rsid w:val=\"&#49;\"/><!-- c --><w:x><w:y/></w:x>"
      "<w:rsid w:val=\"\xC3\xA9\"/><w:defaultTabStop w:val=\"1\"/></w:rsids >",
      "<w:rsids><w:rsid w:val=\"1\" w:x=\"2\"/></w:rsids><w:rsids><w:rsid w:val=\"1\"/></w:rsids>",
  };
  for (std::string_view child : children) {
    SCOPED_TRACE(child);
    const CT_Settings s = read(std::string(child) + "<w:defaultTabStop w:val=\"720\"/>");
    EXPECT_EQ(s.default_tab_stop, 720);
    EXPECT_FALSE(s.auto_hyphenation);
  }
  struct Fault {
    std::string_view child;
    std::string_view at;  // where in the child the reader fails
    std::string_view text;
  };
  const Fault faults[] = {
      {"<w:rsids><w:rsid w:val=\"1\"/></w:rsidz>", "</w:rsidz>",
       "XML error: mismatched end tag: expected </w:rsids>, found </w:rsidz>"},
      {"<w:rsids><w:rsid w:val=\"1\"/><w:rsid w:val=\"2/></w:rsids>", "<w:rsid w:val=\"2", "XML error: unclosed quoted value"},
      {"<w:rsids><w:rsid w:val=\"1\"/>&x</w:rsids>", "&x", "XML error: reference without ';'"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.child);
    const std::string bytes = part(fault.child);
    auto s = read_settings_part(bytes);
    ASSERT_FALSE(s.ok());
    const size_t at = part("").find("</w:settings>") + fault.child.find(fault.at);
    EXPECT_EQ(s.error().to_string(), std::string(fault.text) + " at byte " + std::to_string(at));
  }
}

// Tags in the usual forms (a name alone, or a name and w:val="V") read by the prefixes in
// force, and a nested tag outside them still has its attributes checked.
TEST(SettingsReader, UsualTagFormsAndNestedTagErrors) {
  const CT_Settings s = read(
      "<w:rsids><w:rsidRoot w:val=\"00A1\"/><w:rsid w:val=\"00B2\" /></w:rsids><w:autoHyphenation w:val=\"0\"/>"
      "<w:evenAndOddHeaders/><w:defaultTabStop w:val=\"720\" />");
  EXPECT_EQ(s.auto_hyphenation, false);
  EXPECT_EQ(s.even_and_odd_headers, true);
  EXPECT_EQ(s.default_tab_stop, 720);
  auto other = read_settings_part(
      "<x:settings xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:w=\"urn:o\">"
      "<x:autoHyphenation w:val=\"0\"/><x:defaultTabStop w:val=\"720\"/></x:settings>");
  ASSERT_TRUE(other.ok()) << other.error().to_string();
  EXPECT_EQ(other->auto_hyphenation, true);  // w:val is no Word attribute there
  EXPECT_FALSE(other->default_tab_stop);
  for (std::string_view nested : {"<w:rsids><w:rsid w:val=\"1\" w:val=\"2\"/></w:rsids>",
                                  "<w:rsids><w:rsid w:val=\"1\" w:val/></w:rsids>"})
    EXPECT_FALSE(read_settings_part(part(nested)).ok()) << nested;
}

}  // namespace settings_test
}  // namespace tavro::oxml

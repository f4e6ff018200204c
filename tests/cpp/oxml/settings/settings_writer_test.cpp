// The settings part writer: a blank model, the source as read, and edits spliced into
// the source with everything else kept.
#include "oxml/settings/settings_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "xml/well_formedness.h"

namespace tavro::oxml {
namespace settings_writer_test {

// The tests compare whole parts byte for byte, so the writer must put out exactly this
// declaration, with no line break between it and the root tag.
constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
// Ends in ">", so a test that needs an empty root or further attributes cuts the last character
// off and appends its own ending.
constexpr std::string_view kRoot =
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";

TEST(SettingsWriter, SerializedChildren) {
  EXPECT_EQ(serialize_val_element("w:defaultTabStop", "720").value(), "<w:defaultTabStop w:val=\"720\"/>");
  // The value is given as plain text; the ampersand and the quote are escaped on the way into the
  // attribute.
  EXPECT_EQ(serialize_val_element("w:x", "a&\"b").value(), "<w:x w:val=\"a&amp;&quot;b\"/>");
  // XML 1.0 has no way to write U+0001, not even as a character reference, so the result is an
  // error instead of text.
  EXPECT_FALSE(serialize_val_element("w:x", std::string("a\x01", 2)).ok());
  // Members left unset write no attribute, but the element itself is still written.
  EXPECT_EQ(serialize_theme_font_lang(ThemeFontLanguages{}).value(), "<w:themeFontLang/>");
  ThemeFontLanguages all;
  // Set in another order than they are written: the output always goes val, eastAsia, bidi.
  all.bidi = "ar-SA";
  all.val = "en-US";
  all.east_asia = "zh-CN";
  EXPECT_EQ(serialize_theme_font_lang(all).value(),
            "<w:themeFontLang w:val=\"en-US\" w:eastAsia=\"zh-CN\" w:bidi=\"ar-SA\"/>");
  // One bad attribute fails the whole element, though the other two values are fine.
  all.east_asia = std::string("\x02");
  EXPECT_FALSE(serialize_theme_font_lang(all).ok());
}

TEST(SettingsWriter, FromTheModel) {
  auto blank = write_settings_part(CT_Settings{});
  ASSERT_TRUE(blank.ok());
  // With nothing set, the root still gets a separate start and end tag and is not closed as an
  // empty element.
  EXPECT_EQ(*blank, std::string(kDecl) + std::string(kRoot) + "</w:settings>");

  CT_Settings s;
  CT_DocProtect p;
  p.edit = ST_DocProtect::TrackedChanges;
  p.enforcement = true;
  // Set to false is not the same as unset: it is written as w:formatting="0".
  p.formatting = false;
  s.document_protection = p;
  s.auto_hyphenation = false;
  s.even_and_odd_headers = true;
  // Both entries go into a single w:compat, in the order of the list.
  s.compat_settings = {{"a", "u", "1"}, {"b", "u", "2"}};
  auto out = write_settings_part(s);
  ASSERT_TRUE(out.ok());
  // On/off values have two spellings here: attributes take "1" or "0", while elements are bare for
  // true and carry w:val="false" for false. The children also come in a fixed order, whatever
  // order the members were set in.
  EXPECT_EQ(*out, std::string(kDecl) + std::string(kRoot) +
                      "<w:documentProtection w:edit=\"trackedChanges\" w:formatting=\"0\" w:enforcement=\"1\"/>"
                      "<w:autoHyphenation w:val=\"false\"/><w:evenAndOddHeaders/>"
                      "<w:compat><w:compatSetting w:name=\"a\" w:uri=\"u\" w:val=\"1\"/>"
                      "<w:compatSetting w:name=\"b\" w:uri=\"u\" w:val=\"2\"/></w:compat></w:settings>");
}

// Former bug: with the source kept, edits to the typed settings were not written.
TEST(SettingsWriter, EditsAreSplicedIntoTheSource) {
  // Children that no case edits, among them w:zoom, w:rsids and w15:x with its own namespace
  // declaration, have to come out byte for byte.
  const std::string source = std::string(kDecl) + std::string(kRoot) +
                             "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"720\"/>"
                             "<w:characterSpacingControl w:val=\"doNotCompress\"/>"
                             "<w:compat><w:useFELayout/><w:compatSetting w:name=\"a\" w:uri=\"u\" w:val=\"1\"/></w:compat>"
                             "<w:rsids><w:rsidRoot w:val=\"00\"/></w:rsids><w:themeFontLang w:val=\"en-US\"/>"
                             "<w15:x xmlns:w15=\"urn:w15\"/></w:settings>";
  // An insertion is told as a replacement: "from" is the start of the tag that follows the new
  // element, and "to" repeats it after the new text. An empty "from" means the output equals the
  // source.
  struct Case {
    void (*edit)(CT_Settings&);
    std::string from, to;  // the part of the source that changes, and what replaces it
  };
  // New elements land at their place in the sequence, not at the end: w:documentProtection goes
  // between w:zoom and w:defaultTabStop, w:docVars between w:compat and w:rsids. Clearing the
  // compat settings keeps w:compat because w:useFELayout is still inside it. Resetting a member
  // removes its element, while setting it to false writes one.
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
    // Read afresh for each case, since the edit changes the model and must not carry over into the
    // next one.
    auto s = read_settings_part(source);
    ASSERT_TRUE(s.ok()) << s.error().to_string();
    cases[i].edit(*s);
    auto out = write_settings_part(*s);
    ASSERT_TRUE(out.ok()) << out.error().to_string();
    std::string want = source;
    // Only the first match is replaced, and "from" has to occur in the source: a failed find gives
    // npos, on which replace throws.
    if (!cases[i].from.empty()) want.replace(want.find(cases[i].from), cases[i].from.size(), cases[i].to);
    EXPECT_EQ(*out, want);
    EXPECT_TRUE(xml::check_xml_well_formed(*out).ok());
    auto back = read_settings_part(*out);
    ASSERT_TRUE(back.ok());
    // The casts limit the comparison to the SettingsFields base, so whatever CT_Settings adds to
    // it takes no part.
    EXPECT_EQ(static_cast<const SettingsFields&>(*back), static_cast<const SettingsFields&>(*s));
  }
}

// Former bug (found by fuzzing): an edit of a part whose root was an empty element
// was dropped.
TEST(SettingsWriter, EditOfAnEmptyRoot) {
  // Dropping the final ">" of kRoot and adding "/>" gives a root with no end tag to insert before.
  const std::string source = std::string(kDecl) + std::string(kRoot.substr(0, kRoot.size() - 1)) + "/>";
  auto s = read_settings_part(source);
  ASSERT_TRUE(s.ok());
  s->default_tab_stop = 1;
  auto out = write_settings_part(*s);
  ASSERT_TRUE(out.ok());
  // To hold the new child, the empty tag has to be opened into a start and an end tag.
  EXPECT_EQ(*out, std::string(kDecl) + std::string(kRoot) + "<w:defaultTabStop w:val=\"1\"/></w:settings>");
}


TEST(SettingsWriter, MathPropertiesEditedInPlace) {
  const std::string m = "http://schemas.openxmlformats.org/officeDocument/2006/math";
  // Here m is bound on the root, so m:mathPr in the source carries no declaration of its own.
  const std::string source = std::string(kDecl) + std::string(kRoot.substr(0, kRoot.size() - 1)) + " xmlns:m=\"" +
                             m + "\"><w:rsids/><m:mathPr><m:brkBin m:val=\"before\"/><m:defJc m:val=\"left\"/>"
                             "</m:mathPr><w:themeFontLang w:val=\"en-US\"/></w:settings>";
  auto s = read_settings_part(source);
  ASSERT_TRUE(s.ok()) << s.error().to_string();
  ASSERT_TRUE(s->math_properties);
  EXPECT_EQ(s->math_properties->def_jc, MathJustification::Left);
  s->math_properties->def_jc = MathJustification::Right;
  // Not in the source, so the writer has to add it; it belongs between m:brkBin and m:defJc.
  s->math_properties->small_frac = true;
  auto out = write_settings_part(*s);
  ASSERT_TRUE(out.ok()) << out.error().to_string();
  // The element declares m itself and the bindings it inherited; the rest is as read.
  std::string want = source;
  const std::string from = "<m:mathPr><m:brkBin m:val=\"before\"/><m:defJc m:val=\"left\"/></m:mathPr>";
  // The whole element is replaced, yet the unedited m:brkBin keeps its value. True is spelled out
  // as m:val="1", unlike the bare on/off elements of the w namespace.
  want.replace(want.find(from), from.size(),
               "<m:mathPr xmlns:m=\"" + m +
                   "\" xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                   "<m:brkBin m:val=\"before\"/><m:smallFrac m:val=\"1\"/><m:defJc m:val=\"right\"/></m:mathPr>");
  EXPECT_EQ(*out, want);
  auto back = read_settings_part(*out);
  ASSERT_TRUE(back.ok()) << back.error().to_string();
  ASSERT_TRUE(back->math_properties);
  EXPECT_EQ(back->math_properties->def_jc, MathJustification::Right);
  EXPECT_EQ(back->math_properties->small_frac, true);

  // Without a source the root binds only w, so m:mathPr has to declare m itself, and there is no
  // inherited w to repeat on it.
  CT_Settings blank;
  blank.math_properties = CT_MathPr{};
  blank.math_properties->nary_lim = MathLimitLocation::UnderOver;
  auto fresh = write_settings_part(blank);
  ASSERT_TRUE(fresh.ok());
  EXPECT_EQ(*fresh, std::string(kDecl) + std::string(kRoot) + "<m:mathPr xmlns:m=\"" + m +
                        "\"><m:naryLim m:val=\"undOvr\"/></m:mathPr></w:settings>");
}

// Former bug: an edited value holding a character XML 1.0 forbids was left out of the
// part without a word.
TEST(SettingsWriter, RefusesForbiddenCharacters) {
  CT_Settings s;
  // The literal is split because a hex escape takes every hex digit after it: "\x01b" would be the
  // single character U+001B, not U+0001 followed by b.
  s.doc_vars = {{"name", std::string("a\x01" "b")}};
  auto out = write_settings_part(s);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().to_string(), "invalid value: text holds U+0001, a character XML 1.0 does not allow");
  // The same value must also be refused when the model came from a part and the edit is spliced
  // into its source.
  auto read = read_settings_part(std::string(kDecl) + std::string(kRoot) + "</w:settings>");
  ASSERT_TRUE(read.ok());
  read->doc_vars = s.doc_vars;
  EXPECT_FALSE(write_settings_part(*read).ok());
}

}  // namespace settings_writer_test
}  // namespace tavro::oxml

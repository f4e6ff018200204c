// Tests src/oxml/numbering/numbering_writer.cpp and src/oxml/numbering/numbering_level_writer.cpp.
#include "oxml/numbering/numbering_writer.h"

#include <gtest/gtest.h>

#include "xml/well_formedness.h"

#include <string>

#include "oxml/numbering/numbering_level_writer.h"
#include "oxml/numbering/numbering.h"
#include "oxml/common/prefix_bookkeeping.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace numbering_writer_test {

// Used both in the parts handed to the reader and in the expected output, so the two sides agree
// on the binding of w.
const std::string kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
// The trailing newline counts, because several tests compare the whole written text.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The root also binds x to "urn:x", so test fragments can use foreign x: markup without declaring
// it. A failed read is recorded and yields an empty model, so the calling test carries on to its
// own checks.
CT_Numbering read_ok(std::string_view children) {
  const std::string bytes = "<w:numbering " + kW + " xmlns:x=\"urn:x\">" + std::string(children) + "</w:numbering>";
  auto n = read_numbering_part(bytes);
  EXPECT_TRUE(n.ok()) << n.error().to_string();
  return n.ok() ? *n : CT_Numbering{};
}

// A failed write gives an empty string. A later search for expected text then finds nothing and
// fails as well.
std::string write_ok(const CT_Numbering& n) {
  auto out = write_numbering_part(n);
  EXPECT_TRUE(out.ok()) << out.error().to_string();
  return out.ok() ? *out : std::string();
}

// The level written alone, without indentation.
std::string level_xml(const CT_Lvl& lvl) {
  // The buffer is declared before the writer that refers to it. It is read while the writer still
  // exists, so the text must already be in it at that point.
  std::string out;
  xml::Writer w(out);
  auto r = write_numbering_level(w, lvl, "w", PreserveContext{});
  EXPECT_TRUE(r.ok()) << r.error().to_string();
  return out;
}

// Wraps the children in an abstractNum and a level with w:ilvl 0. If the read failed, the checked
// at() calls throw and gtest reports the exception, where operator[] would index an empty vector.
CT_Lvl level(std::string_view children) {
  CT_Numbering n = read_ok("<w:abstractNum><w:lvl w:ilvl=\"0\">" + std::string(children) + "</w:lvl></w:abstractNum>");
  return n.abstract_nums.at(0).levels.at(0);
}

// Even an empty model declares both w and r, and the root is written as a separate start and end
// tag with a newline between them.
TEST(NumberingPartWriter, EmptyModel) {
  EXPECT_EQ(write_ok(CT_Numbering{}),
            kHead + "<w:numbering " + kW +
                " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\n</w:numbering>");
}

// w:numPicBullet stands last in the input but must come out first, ahead of x:first, since the
// schema places it before w:abstractNum. Typed children are indented two spaces per depth, while
// retained ones go out without added whitespace. The x binding on the root has to survive because
// x:first depends on it.
TEST(NumberingPartWriter, LayoutAndRetainedRootChildren) {
  const CT_Numbering n = read_ok(
      "<x:first/><w:abstractNum w:abstractNumId=\"0\"><w:nsid w:val=\"A\"/></w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num><w:numPicBullet w:numPicBulletId=\"0\"/>");
  EXPECT_EQ(write_ok(n), kHead + "<w:numbering " + kW +
                             " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                             " xmlns:x=\"urn:x\"><w:numPicBullet w:numPicBulletId=\"0\"/><x:first/>\n"
                             "  <w:abstractNum w:abstractNumId=\"0\">\n"
                             "    <w:nsid w:val=\"A\"/>\n"
                             "  </w:abstractNum>\n"
                             "  <w:num w:numId=\"1\">\n"
                             "    <w:abstractNumId w:val=\"0\"/>\n"
                             "  </w:num>\n"
                             "</w:numbering>");
}

// A retained fragment that rebinds w to another namespace makes w unusable for the root, so the
// writer moves to w1. With w and w1 both taken it goes on to w2.
TEST(NumberingPartWriter, PrefixesAvoidRetainedBindings) {
  CT_Numbering n = read_ok("<x:a xmlns:w=\"urn:other\"/><w:abstractNum/>");
  std::string out = write_ok(n);
  EXPECT_NE(out.find("<w1:numbering xmlns:w1=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""),
            std::string::npos)
      << out;
  // The w:abstractNum read here has no id, and it is written with the id 0.
  EXPECT_NE(out.find("<w1:abstractNum w1:abstractNumId=\"0\">\n  </w1:abstractNum>"), std::string::npos) << out;
  n = read_ok("<x:a xmlns:w=\"urn:other\" xmlns:w1=\"urn:other\"/>");
  EXPECT_NE(write_ok(n).find("<w2:numbering"), std::string::npos);

  // Here w is bound elsewhere but w1 already names the Word namespace, so the existing w1 is
  // reused and no new prefix is made up.
  const std::vector<NamespaceBinding> d{{"w", "urn:o"}, {"w1", std::string(kWordMainNamespace)}};
  EXPECT_EQ(choose_canonical_prefix(d, "w", kWordMainNamespace), "w1");
  // A number is appended just when the wanted name is taken: tavroPreserve becomes tavroPreserve1,
  // while mc stays as it is because x alone is in use.
  EXPECT_EQ(allocate_fresh_prefix({{"tavroPreserve", "urn:any"}}, "tavroPreserve"), "tavroPreserve1");
  EXPECT_EQ(allocate_fresh_prefix({{"x", "urn:any"}}, "mc"), "mc");
}

// The model carries its own xmlns:w next to the one the writer puts on the root. Repeating it
// would give the tag a duplicate attribute, which is not well-formed XML.
TEST(NumberingPartWriter, RootKeepsOneWordDeclaration) {
  CT_Numbering n;
  n.extra_attributes = {{"xmlns:w", std::string(kWordMainNamespace)}};
  const std::string out = write_ok(n);
  // The first and the last match are at the same position, so there is no second declaration.
  EXPECT_EQ(out.find("xmlns:w="), out.rfind("xmlns:w="));
  EXPECT_TRUE(has_namespace_declaration(n.extra_attributes, "w", kWordMainNamespace));
  // Both prefix and namespace must match. The same namespace asked for under w1 does not count as
  // declared.
  EXPECT_FALSE(has_namespace_declaration(n.extra_attributes, "w1", kWordMainNamespace));
}

TEST(NumberingPartWriter, MalformedRetainedFragmentFails) {
  CT_Numbering n;
  // x:a closes while x:b is still open. The writer has to notice this in the retained text and
  // return an Xml error, as copying it through would break the whole part.
  n.extra_xml.push_back({1, "<x:a><x:b></x:a>"});
  auto out = write_numbering_part(n);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().kind(), xml::OxmlError::Kind::Xml);
}

// The foreign x:k lives in the retained source and not in a typed field. A changed id must
// therefore replace the w:val inside that source, keeping the other attribute and the attribute
// order.
TEST(NumberingPartWriter, ChangedAbstractNumIdIsWrittenIntoItsSource) {
  CT_Numbering n = read_ok("<w:num w:numId=\"1\"><w:abstractNumId x:k=\"q\" w:val=\"3\"/></w:num>");
  EXPECT_NE(write_ok(n).find("<w:abstractNumId x:k=\"q\" w:val=\"3\"/>"), std::string::npos);
  n.nums[0].abstract_num_id = 5;
  EXPECT_NE(write_ok(n).find("<w:abstractNumId x:k=\"q\" w:val=\"5\"/>"), std::string::npos);
}

TEST(NumberingPartWriter, OverridesComeBackVerbatimUntilEdited) {
  // The double space and the single quotes are deliberate: they come back only if the original
  // text is copied, not if the element is generated again.
  const std::string override_xml = "<w:lvlOverride  w:ilvl='1'><w:startOverride w:val=\"2\"/><x:k/></w:lvlOverride>";
  CT_Numbering n = read_ok("<w:num w:numId=\"1\">" + override_xml + "</w:num>");
  EXPECT_NE(write_ok(n).find(override_xml), std::string::npos);
  n.nums[0].lvl_overrides[0].start_override = 7;
  // After the edit the start tag is generated, so spacing and quotes become regular, yet the x:k
  // child still follows w:startOverride.
  const std::string out = write_ok(n);
  EXPECT_NE(out.find("<w:lvlOverride w:ilvl=\"1\">"), std::string::npos) << out;
  EXPECT_NE(out.find("<w:startOverride w:val=\"7\"/><x:k/>"), std::string::npos) << out;
}

// Steps through a typed child that has a source. While the value matches, the captured text is
// written; when it differs, the tag is rebuilt with the new w:val and the foreign attributes.
TEST(NumberingLevelWriter, TypedChildRule) {
  CT_Lvl l = level("<w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/>");
  EXPECT_EQ(level_xml(l), "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
                          "<w:lvlText w:val=\"%1.\"/></w:lvl>");
  l.start = 3;
  EXPECT_NE(level_xml(l).find("<w:start w:val=\"3\"/>"), std::string::npos);

  l = level("<w:start x:a='b'  w:val='1'/>");
  EXPECT_NE(level_xml(l).find("<w:start x:a='b'  w:val='1'/>"), std::string::npos);  // as captured
  l.start = 2;
  EXPECT_NE(level_xml(l).find("<w:start x:a=\"b\" w:val=\"2\"/>"), std::string::npos) << level_xml(l);
  // Clearing the value drops w:val but not the element, because x:a would otherwise be lost.
  l.start.reset();
  EXPECT_NE(level_xml(l).find("<w:start x:a=\"b\"/>"), std::string::npos) << level_xml(l);

  // &#x25; is the percent sign, so the value read is "%1&". Writing it from the model would lose
  // the character reference and the separate end tag; both must stay while the value is unchanged.
  l = level("<w:lvlText w:val=\"&#x25;1&amp;\"></w:lvlText>");
  EXPECT_NE(level_xml(l).find("<w:lvlText w:val=\"&#x25;1&amp;\"></w:lvlText>"), std::string::npos);
}

// These levels have no sources, so everything is generated. The children come out in schema order,
// whatever order the fields were set in.
TEST(NumberingLevelWriter, FreshValues) {
  CT_Lvl l;
  l.is_lgl = true;
  l.lvl_jc = ST_Jc::Both;
  l.suffix = LevelSuffix::Space;
  l.num_fmt = parse_number_format("Custom");
  EXPECT_EQ(level_xml(l), "<w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"Custom\"/><w:isLgl/><w:suff w:val=\"space\"/>"
                          "<w:lvlJc w:val=\"both\"/></w:lvl>");
  // An on/off child has three states: true writes the bare element, false writes w:val="false",
  // and an unset one writes nothing.
  l = CT_Lvl{};
  l.is_lgl = false;
  EXPECT_EQ(level_xml(l), "<w:lvl w:ilvl=\"0\"><w:isLgl w:val=\"false\"/></w:lvl>");
  // "justify" is read as the same value as "both". The bare element is written with the model's
  // spelling, but a foreign attribute makes the source worth keeping, and the old spelling stays
  // with it.
  EXPECT_NE(level_xml(level("<w:lvlJc w:val=\"justify\"/>")).find("<w:lvlJc w:val=\"both\"/>"), std::string::npos);
  EXPECT_NE(level_xml(level("<w:lvlJc w:val=\"justify\" x:a=\"1\"/>")).find("justify"), std::string::npos);
}

TEST(NumberingLevelWriter, StartTagAttributes) {
  CT_Lvl l = level("");
  l.tplc = "0409000F";
  l.tentative = true;
  // The ampersand shows that extra attributes are held unescaped in the model and escaped on
  // writing. They follow the typed attributes.
  l.extra_attributes = {{"x:q", "a&b"}};
  EXPECT_EQ(level_xml(l), "<w:lvl w:ilvl=\"0\" w:tplc=\"0409000F\" w:tentative=\"true\" x:q=\"a&amp;b\"></w:lvl>");
  // A flag set in code is written as "true", but one read as "1" must keep that spelling.
  CT_Numbering n = read_ok("<w:abstractNum><w:lvl w:ilvl=\"0\" w:tentative=\"1\"/></w:abstractNum>");
  EXPECT_NE(level_xml(n.abstract_nums[0].levels[0]).find("w:tentative=\"1\""), std::string::npos);
}

// The second w:start is not a typed value, so it is retained and must come back right behind the
// first. The other retained children likewise return to their places between the typed ones.
TEST(NumberingLevelWriter, RetainedChildrenAtTheirSlots) {
  const CT_Lvl l = level(
      "<w:start w:val=\"1\"/><w:start w:val=\"5\"/><w:lvlText w:val=\"a\"/><w:lvlPicBulletId w:val=\"0\"/>"
      "<w:legacy w:legacy=\"1\"/><w:lvlJc w:val=\"left\"/><x:tail/>");
  EXPECT_EQ(level_xml(l), "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:start w:val=\"5\"/><w:lvlText w:val=\"a\"/>"
                          "<w:lvlPicBulletId w:val=\"0\"/><w:legacy w:legacy=\"1\"/><w:lvlJc w:val=\"left\"/>"
                          "<x:tail/></w:lvl>");
}

// A typed attribute and a retained one with the same local name cannot both be written. The prefix
// does not matter: x:tplc and an unprefixed tentative both clash, and a flag set to false clashes
// too.
TEST(NumberingLevelWriter, Failures) {
  struct Case {
    CT_Lvl lvl;
    std::string_view text;
  };
  CT_Lvl tplc;
  tplc.tplc = "0409000F";
  tplc.extra_attributes = {{"x:tplc", "1"}};
  CT_Lvl tentative;
  tentative.tentative = false;
  tentative.extra_attributes = {{"tentative", "1"}};
  Case cases[] = {
      {tplc, "invalid value: typed numbering template code conflicts with a retained attribute"},
      {tentative, "invalid value: typed numbering tentative flag conflicts with a retained attribute"},
  };
  for (const Case& c : cases) {
    std::string out;
    xml::Writer w(out);
    auto r = write_numbering_level(w, c.lvl, "w", PreserveContext{});
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().to_string(), c.text);
    // The conflict must be found before the start tag goes out, so a failed call leaves no partial
    // element in the buffer.
    EXPECT_TRUE(out.empty());
  }
}

// x:z, w:framePr and w:hint come back in place as long as the typed properties are untouched.
TEST(NumberingLevelWriter, UnchangedPropertiesComeBackAsRead) {
  const std::string ppr = "<w:pPr x:z=\"1\"><w:framePr w:w=\"5\"/><w:ind w:left=\"720\"/></w:pPr>";
  const std::string rpr = "<w:rPr><w:rFonts w:hint=\"default\"/></w:rPr>";
  const CT_Lvl l = level(ppr + rpr);
  EXPECT_EQ(level_xml(l), "<w:lvl w:ilvl=\"0\">" + ppr + rpr + "</w:lvl>");
}

TEST(NumberingLevelWriter, UndeclaredPrefixInAChangedSourceFails) {
  CT_Lvl l = level("<w:start w:val=\"1\" x:a=\"b\"/>");
  // The recorded scope is what gives the source's prefixes a meaning. With x missing from it, the
  // x:a attribute can no longer be resolved.
  l.start_source->bindings = {make_binding_record("w", kWordMainNamespace), "w"};  // x is gone
  // The new value forces the tag to be rebuilt, and that is where the missing binding has to end
  // in an error.
  l.start = 2;
  std::string out;
  xml::Writer w(out);
  auto r = write_numbering_level(w, l, "w", PreserveContext{});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().to_string(), "invalid value: typed numbering metadata uses undeclared prefix `x`");
}

}  // namespace numbering_writer_test
}  // namespace tavro::oxml

namespace tavro::oxml {
namespace numbering_writer_test {

// Former bugs.
TEST(NumberingPartWriter, SourcesUnderTheRootsWordPrefixSurviveAMovedPrefix) {
  // A fragment rebinds w, so the writer moves to w1; the source of w:abstractNumId was
  // read under the root's w and must stay bound to the Word namespace.
  const std::string bytes = "<w:numbering " + kW +
                            "><w:num w:numId=\"2\"><w:abstractNumId w:val=\"4\"></w:abstractNumId></w:num>"
                            "<x:a xmlns:w=\"urn:other\" xmlns:x=\"urn:x\"/></w:numbering>";
  auto n = read_numbering_part(bytes);
  ASSERT_TRUE(n.ok());
  const std::string out = write_ok(*n);
  // The root now uses w1, so a declaration of w for the Word namespace must appear with the
  // retained element that still uses w.
  EXPECT_NE(out.find(" xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""),
            std::string::npos)
      << out;
  auto again = read_numbering_part(out);
  ASSERT_TRUE(again.ok());
  ASSERT_EQ(again->nums.size(), 1u);
  // Had w been left bound to "urn:other", the element would be read as a foreign child: the id
  // would be missing and extra_xml would not be empty.
  EXPECT_EQ(again->nums[0].abstract_num_id, 4u);
  EXPECT_TRUE(again->nums[0].extra_xml.empty());
}

// The reader takes the first of two equal children as the typed value and retains the second. If
// the writer put the retained one first, the next read would yield 5 for the level's start, where
// the model had 1.
TEST(NumberingPartWriter, RepeatedTypedChildrenDoNotSwapOnARoundTrip) {
  const std::string bytes =
      "<w:numbering " + kW +
      "><w:abstractNum><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:start w:val=\"5\"/></w:lvl></w:abstractNum>"
      "<w:num><w:lvlOverride><w:startOverride w:val=\"2\"/><w:startOverride w:val=\"3\"/>"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"7\"/></w:lvl><w:lvl w:ilvl=\"0\"><w:start w:val=\"8\"/></w:lvl>"
      "</w:lvlOverride></w:num></w:numbering>";
  auto n = read_numbering_part(bytes);
  ASSERT_TRUE(n.ok());
  CT_Numbering model = *n;
  // With as_read in place the override's original text would be copied, and the order chosen by
  // the writer would not be tested.
  model.nums[0].lvl_overrides[0].as_read.reset();  // write the override from its fields
  auto again = read_numbering_part(write_ok(model));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->abstract_nums[0].levels[0].start, 1u);
  const CT_NumLvl& o = again->nums[0].lvl_overrides[0];
  EXPECT_EQ(o.start_override, 2u);
  ASSERT_TRUE(o.lvl);
  EXPECT_EQ(o.lvl->start, 7u);
}

// Former bug: a level whose properties were edited could not be written at all.
TEST(NumberingLevelWriter, EditedPropertiesAreWritten) {
  // Mixes children that have typed fields, such as w:ind, with w:framePr, w:hint and others that
  // must survive an edit to a neighbour.
  const std::string ppr =
      "<w:pPr><w:keepNext/><w:framePr w:w=\"5\"/><w:tabs><w:tab w:val=\"num\" w:pos=\"720\"/></w:tabs>"
      "<w:shd w:val=\"clear\" w:fill=\"FF0000\"/><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr>";
  const std::string rpr = "<w:rPr><w:rFonts w:ascii=\"Symbol\" w:hint=\"default\"/><w:emboss/></w:rPr>";
  struct Case {
    std::string_view what;
    void (*edit)(CT_Lvl&);
    void (*check)(const CT_Lvl&);
  };
  // Each case changes one thing in a freshly read model, and its check runs on the part after it
  // was written and read back.
  const Case cases[] = {
      {"indent", [](CT_Lvl& l) { l.p_pr->ind_left = Twips{1440}; },
       [](const CT_Lvl& l) { EXPECT_EQ(l.p_pr->ind_left, Twips{1440}); }},
      {"font", [](CT_Lvl& l) { l.r_pr->font_ascii = "Wingdings"; },
       [](const CT_Lvl& l) { EXPECT_EQ(l.r_pr->font_ascii, "Wingdings"); }},
      {"number format", [](CT_Lvl& l) { l.num_fmt = parse_number_format("lowerRoman"); },
       [](const CT_Lvl& l) { EXPECT_EQ(l.num_fmt, parse_number_format("lowerRoman")); }},
      // What the model never carried stays behind the removed record: the unlisted
      // child, and the font's foreign attribute as a preserved property.
      {"removed", [](CT_Lvl& l) { l.r_pr.reset(); },
       [](const CT_Lvl& l) {
         // The record is present again after its removal because the leftovers need a w:rPr to
         // hold them.
         ASSERT_TRUE(l.r_pr);
         EXPECT_FALSE(l.r_pr->font_ascii);
         ASSERT_TRUE(l.r_pr_source);
         EXPECT_NE(l.r_pr_source->raw.find("<tavroPreserve:preservedProperty w:hint=\"default\"/>"),
                   std::string::npos);
       }},
      {"new", [](CT_Lvl& l) { l.p_pr->jc = ST_Jc::Center; },
       [](const CT_Lvl& l) { EXPECT_EQ(l.p_pr->jc, ST_Jc::Center); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CT_Numbering n = read_ok("<w:abstractNum><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/>" + ppr + rpr +
                             "</w:lvl></w:abstractNum>");
    c.edit(n.abstract_nums[0].levels[0]);
    const std::string out = write_ok(n);
    EXPECT_TRUE(xml::check_xml_well_formed(out).ok()) << out;
    auto back = read_numbering_part(out);
    ASSERT_TRUE(back.ok()) << back.error().to_string();
    const CT_Lvl& l = back->abstract_nums[0].levels[0];
    c.check(l);
    // Nothing is lost and nothing is written twice: each child the source held once.
    for (std::string_view child : {"<w:keepNext", "<w:framePr", "<w:tab ", "<w:shd", "<w:ind", "<w:emboss"}) {
      // Counts matches in the whole part. The space in "<w:tab " keeps the enclosing w:tabs from
      // being counted.
      size_t count = 0;
      for (size_t at = out.find(child); at != std::string::npos; at = out.find(child, at + 1)) ++count;
      EXPECT_EQ(count, 1u) << child << " in " << out;
    }
    const CT_Lvl& edited = n.abstract_nums[0].levels[0];
    if (edited.p_pr) {
      // No case touches keep_next, so it must come through every edit.
      EXPECT_EQ(l.p_pr->keep_next, true);
    }
  }
  // Without any source, only the fields that are set produce elements, and a true bold needs no
  // w:val.
  CT_Lvl fresh;
  fresh.p_pr = CT_PPr{};
  fresh.p_pr->ind_left = Twips{360};
  fresh.r_pr = CT_RPr{};
  fresh.r_pr->bold = true;
  EXPECT_EQ(level_xml(fresh), "<w:lvl w:ilvl=\"0\"><w:pPr><w:ind w:left=\"360\"/></w:pPr><w:rPr><w:b/></w:rPr></w:lvl>");
}

// The part writer declares its Word prefix on the root; generated properties take it.
TEST(NumberingLevelWriter, EditedPropertiesTakeThePartsWordPrefix) {
  // The prefix passed in must reach the nested property elements and their attributes too. The
  // level itself declares no namespace; that is left to the root.
  CT_Lvl l;
  l.r_pr = CT_RPr{};
  l.r_pr->bold = true;
  l.r_pr->color = "FF0000";
  std::string out;
  xml::Writer w(out);
  ASSERT_TRUE(write_numbering_level(w, l, "p", PreserveContext{}).ok());
  EXPECT_EQ(out, "<p:lvl p:ilvl=\"0\"><p:rPr><p:b/><p:color p:val=\"FF0000\"/></p:rPr></p:lvl>");
}

// Former bug: an edited value holding a character XML 1.0 forbids lost it without a word.
TEST(NumberingPartWriter, RefusesForbiddenCharacters) {
  CT_Numbering n = read_ok("<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:lvlText w:val=\"%1.\"/>"
                           "</w:lvl></w:abstractNum>");
  // Below U+0020, XML 1.0 admits just tab, line feed and carriage return, and a character
  // reference cannot express the others either. The write must therefore fail as a whole.
  n.abstract_nums.at(0).levels.at(0).lvl_text = "%1\x01";
  auto out = write_numbering_part(n);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().to_string(), "invalid value: text holds U+0001, a character XML 1.0 does not allow");
}

// A removed record leaves only what its source held beyond the model.
TEST(NumberingLevelWriter, RemovedPropertiesLeaveTheirResidual) {
  // The model covers w:ind completely, so nothing is left over and the w:pPr disappears too.
  CT_Lvl plain = level("<w:pPr><w:ind w:left=\"720\"/></w:pPr>");
  plain.p_pr.reset();
  EXPECT_EQ(level_xml(plain), "<w:lvl w:ilvl=\"0\"></w:lvl>");
  // w:framePr has no typed field, so it stays in a w:pPr of its own while the removed indent goes.
  CT_Lvl framed = level("<w:pPr><w:ind w:left=\"720\"/><w:framePr w:w=\"5\"/></w:pPr>");
  framed.p_pr.reset();
  EXPECT_EQ(level_xml(framed), "<w:lvl w:ilvl=\"0\"><w:pPr><w:framePr w:w=\"5\"/></w:pPr></w:lvl>");
}

}  // namespace numbering_writer_test
}  // namespace tavro::oxml

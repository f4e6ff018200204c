// Tests of src/oxml/properties/run_properties.cpp.
#include "oxml/properties/run_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/tricky_start_tags.h"
#include "oxml/properties/detail/property_slots.h"
#include "property_test_util.h"
#include "support/model_dump.h"
#include "xml/attributes.h"

namespace tavro::oxml {
namespace run_properties_test {

using testing::dump_retained;
using testing::dump_run_properties;
using testing::rpr_of;

std::string retained(const CT_RPr& r) { return dump_retained(r.revision_xml, r.revision_xml_positions); }

TEST(RunProperties, EmptyContainerIsFresh) {
  for (std::string_view xml : {"<w:rPr></w:rPr>", "<w:rPr/>", "", "<!-- x --><w:rPr/>"}) {
    auto r = parse_run_properties_fragment(xml, {"w"}, {});
    ASSERT_TRUE(r) << xml;
    EXPECT_EQ(*r, CT_RPr{}) << xml;
  }
}

// Each row reads "<w:rPr>" + children + "</w:rPr>" and compares the whole record.
TEST(RunProperties, ReadsChildrenIntoTheModel) {
  const testing::DumpCase cases[] = {
      // On/off spellings: only the exact tokens of on and off count; any other value is off.
      {"<w:b/>", "bold=1"},
      {"<w:b w:val=\"\"/>", "bold=1"},
      {"<w:b w:val=\"1\"/>", "bold=1"},
      {"<w:b w:val=\"on\"/>", "bold=1"},
      {"<w:b w:val=\"true\"/>", "bold=1"},
      {"<w:b w:val=\"0\"/>", "bold=0"},
      {"<w:b w:val=\"off\"/>", "bold=0"},
      {"<w:b w:val=\"false\"/>", "bold=0"},
      {"<w:b w:val=\"yes\"/>", "bold=0"},
      {"<w:b w:val=\"On\"/>", "bold=0"},
      // An unprefixed val is not w:val: the value counts as absent and the attribute is
      // kept with the child's slot.
      {"<w:b val=\"0\"/>", "bold=1 extra_attributes[extra@2[val=0]]"},
      // Under a prefix bound to another namespace the element is no Word child.
      {"<x:b xmlns:x=\"urn:other\"/>", "retained[41:0=<x:b xmlns:x=\"urn:other\"/>]"},
      // Underline: no w:val is single; a token outside the enumeration gives no underline
      // for layout, is kept for writing back, and an earlier value is lost.
      {"<w:u/>", "underline=single"},
      {"<w:u w:val=\"double\"/>", "underline=double"},
      {"<w:u w:val=\"none\"/>", "underline=none"},
      {"<w:u w:val=\"wavyHeavy\"/>", "underline_token=wavyHeavy"},
      {"<w:u w:val=\"single\"/><w:u w:val=\"dashLong\"/>", "underline_token=dashLong"},
      {"<w:u w:val=\"thick\"/>", "underline=thick"},
      {"<w:u w:val=\"dashLong\"/><w:u w:val=\"words\"/>", "underline=words"},
      // Every valued child, and the attributes beyond the model kept by slot.
      {"<w:rStyle w:val=\"Emph\"/>"
       "<w:rFonts w:ascii=\"A\" w:hAnsi=\"H\" w:eastAsia=\"E\" w:cs=\"C\" w:asciiTheme=\"minorHAnsi\""
       " w:hAnsiTheme=\"minorHAnsi\" w:eastAsiaTheme=\"minorEastAsia\" w:cstheme=\"minorBidi\" w:hint=\"eastAsia\"/>"
       "<w:color w:val=\"FF0000\" w:themeColor=\"accent1\" w:themeTint=\"99\" w:themeShade=\"BF\"/>"
       "<w:sz w:val=\"24\"/><w:szCs w:val=\"+20\"/>"
       "<w:highlight w:val=\"yellow\"/><w:u w:val=\"single\" w:color=\"00FF00\"/>"
       "<w:vertAlign w:val=\"superscript\"/><w:spacing w:val=\"-20\"/><w:w w:val=\"90\"/><w:kern w:val=\"28\"/>"
       "<w:position w:val=\"-4\"/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEEEEE\" w:themeFill=\"bg1\"/>"
       "<w:lang w:val=\"en-US\" w:eastAsia=\"ja-JP\" w:bidi=\"ar-SA\" x:y=\"1\" xmlns:x=\"urn:x\"/>",
       "style_id=Emph font_ascii=A font_hansi=H font_east_asia=E font_cs=C font_ascii_theme=minorHAnsi"
       " font_hansi_theme=minorHAnsi underline=single sz=24 sz_cs=20 color=FF0000 color_theme=accent1"
       " highlight=yellow vert_align=superscript spacing=-20 width_scale=90 kern=28 position=-4"
       " shading[val=clear color=auto fill=EEEEEE extra[w:themeFill=bg1(w)]]"
       " language=en-US language_east_asia=ja-JP language_bidi=ar-SA"
       " language_extra_attributes[x:y=1 xmlns:x=urn:x]"
       " extra_attributes[extra@1[w:eastAsiaTheme=minorEastAsia(w) w:cstheme=minorBidi(w) w:hint=eastAsia(w)]"
       " extra@18[w:themeTint=99(w) w:themeShade=BF(w)] extra@26[w:color=00FF00(w)]]"},
      // Valued children without w:val: rStyle and vertAlign go, sz and highlight keep the
      // earlier value; an unknown highlight token replaces it.
      {"<w:rStyle w:val=\"A\"/><w:rStyle/><w:sz w:val=\"20\"/><w:sz/><w:highlight w:val=\"red\"/>"
       "<w:highlight/><w:vertAlign w:val=\"baseline\"/><w:vertAlign/>",
       "sz=20 highlight=red"},
      {"<w:highlight w:val=\"red\"/><w:highlight w:val=\"orange\"/>", "highlight_token=orange"},
      {"<w:sz w:val=\"+4\"/>", "sz=4"},
      {"<w:rStyle w:val=\"A&amp;B\"/>", "style_id=A&B"},
      // Dual-recorded w:rtl: the model holds the value, copies that carry more than w:val
      // are kept (L: the live copy, S: one a later occurrence replaced).
      {"<w:rtl/>", "rtl=1"},
      {"<w:rtl w:val=\"1\"/><w:rtl w:val=\"0\"/>", "rtl=0 retained[32:0S=<w:rtl w:val=\"1\"/>]"},
      {"<w:rtl x:a=\"1\" xmlns:x=\"urn:x\"/>", "rtl=1 retained[32:0L=<w:rtl x:a=\"1\" xmlns:x=\"urn:x\"/>]"},
      // A start tag followed at once by its end tag counts as the empty form.
      {"<w:rtl></w:rtl>", "rtl=1"},
      // With content it is retained and the value stays.
      {"<w:rtl> </w:rtl>", "retained[32:0=<w:rtl> </w:rtl>]"},
      // Three copies of which the last carried only w:val: it goes, the others keep bit
      // 62 and both stand before it.
      {"<w:rtl w:val=\"1\"/><w:rtl/><w:rtl w:val=\"0\"/>", "rtl=0 retained[32:0S=<w:rtl w:val=\"1\"/> | 32:0S=<w:rtl/>]"},
      // A change without w:author and a marker without a numeric id do not read: both are
      // retained, the readable w:del is a marker.
      {"<w:rPrChange w:id=\"1\"/><w:ins w:id=\"x\" w:author=\"A\"/><w:b/><w:del w:id=\"3\" w:author=\"A\"/>",
       "bold=1 revision_markers[del#3 by A]"
       " retained[40:0=<w:rPrChange w:id=\"1\"/> | 2:0=<w:ins w:id=\"x\" w:author=\"A\"/>]"},
  };
  testing::expect_dumps(cases, rpr_of, dump_run_properties);
}

TEST(RunProperties, WordNamespaceUnderOtherPrefixOrDefault) {
  // "w" is not bound to Word here: its child is retained.
  auto other = parse_run_properties_fragment(
      "<x:rPr xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><x:i x:val=\"0\"/>"
      "<w:b/></x:rPr>",
      {}, {});
  ASSERT_TRUE(other);
  EXPECT_EQ(dump_run_properties(*other), "italic=0 retained[41:0=<w:b/>] attributes[xmlns:x=http://schemas.openxmlformats.org/wordprocessingml/2006/main]");

  auto dflt = parse_run_properties_fragment(
      "<rPr xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><b/></rPr>", {}, {});
  ASSERT_TRUE(dflt);
  EXPECT_EQ(dump_run_properties(*dflt), "bold=1 attributes[xmlns=http://schemas.openxmlformats.org/wordprocessingml/2006/main]");
}

TEST(RunProperties, ForeignAttributeKeepsItsDeclaration) {
  auto r = parse_run_properties_fragment(
      "<w:rPr xmlns:w14=\"urn:w14\"><w:b w14:x=\"1\"/></w:rPr>", {"w"}, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(dump_run_properties(*r), "bold=1 extra_attributes[extra@2[w14:x=1 xmlns:w14=urn:w14]] attributes[xmlns:w14=urn:w14]");
}

TEST(RunProperties, NumberErrors) {
  struct Case {
    std::string_view child;
    std::string_view text;
  };
  const Case cases[] = {
      {"<w:sz w:val=\"\"/>", "parse int error: cannot parse integer from empty string"},
      {"<w:sz w:val=\"12.5\"/>", "parse int error: invalid digit found in string"},
      {"<w:sz w:val=\"-4\"/>", "parse int error: invalid digit found in string"},
      {"<w:w w:val=\"4294967296\"/>", "parse int error: number too large to fit in target type"},
      {"<w:position w:val=\"-2147483649\"/>", "parse int error: number too small to fit in target type"},
      {"<w:spacing w:val=\" 1\"/>", "parse int error: invalid digit found in string"},
  };
  for (const Case& c : cases) {
    auto r = rpr_of(c.child);
    ASSERT_FALSE(r) << c.child;
    EXPECT_EQ(r.error().kind(), xml::OxmlError::Kind::ParseInt) << c.child;
    EXPECT_EQ(r.error().to_string(), c.text) << c.child;
  }
}

TEST(RunProperties, RetainedPositions) {
  struct Case {
    std::string_view children;
    std::string_view retained;
  };
  const Case cases[] = {
      // A start-tag w:b is not modelled: retained at its slot.
      {"<w:b></w:b>", "2:0=<w:b></w:b>"},
      // A w:kern that is no number of half points stays as written.
      {"<w:kern w:val=\"14pt\"/>", "21:0=<w:kern w:val=\"14pt\"/>"},
      {"<w:kern/>", "21:0=<w:kern/>"},
      {"<x:y xmlns:x=\"urn:x\"/><w:sz w:val=\"2\"/>", "23:0=<x:y xmlns:x=\"urn:x\"/>"},
      {"<w:sz w:val=\"2\"/><w:foo/>", "41:0=<w:foo/>"},
      // A known child is anchored at once without flushing the pending ones.
      {"<w:foo/><w:noProof/><w:b/>", "14:0=<w:noProof/> | 2:0=<w:foo/>"},
      // A comment and text disappear.
      {"<!-- c -->text<w:b/>", ""},
      // w:lang with content is retained at its slot and occurrence.
      {"<w:lang w:val=\"a\"/><w:lang><x/></w:lang>", "35:1=<w:lang><x/></w:lang>"},
      // A modelled local name under a prefix that is not Word's, or with no prefix where
      // the default namespace is not Word's, is no modelled child: it waits for the next.
      {"<x:b xmlns:x=\"urn:x\"/><w:i/>", "4:0=<x:b xmlns:x=\"urn:x\"/>"},
      {"<b/><w:sz w:val=\"2\"/>", "23:0=<b/>"},
      {"<x:rtl xmlns:x=\"urn:x\"></x:rtl>", "41:0=<x:rtl xmlns:x=\"urn:x\"></x:rtl>"},
  };
  for (const Case& c : cases) {
    auto r = rpr_of(c.children);
    ASSERT_TRUE(r) << c.children;
    EXPECT_EQ(retained(*r), c.retained) << c.children;
  }
}

TEST(RunProperties, PropertyChangeDemotion) {
  constexpr std::string_view first = "<w:rPrChange w:id=\"1\" w:author=\"A\"><w:rPr><w:b/></w:rPr></w:rPrChange>";
  constexpr std::string_view second = "<w:rPrChange w:id=\"2\" w:author=\"B\"/>";
  auto r = rpr_of(std::string(first) + "<w:foo/>" + std::string(second) + "<w:bar/>");
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->change);
  EXPECT_EQ(r->change->id, 2);
  EXPECT_EQ(r->change->raw_xml, second);
  // The first change goes back where it stood, before the fragment retained after it;
  // children after the change are anchored before it.
  EXPECT_EQ(retained(*r), "40:0=" + std::string(first) + " | 40:0=<w:foo/> | 40:0=<w:bar/>");
}

TEST(RunProperties, TruncatedInputKeepsWhatWasRead) {
  auto r = parse_run_properties_fragment("<w:rPr><w:b/><w:i/>", {"w"}, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(dump_run_properties(*r), "bold=1 italic=1");
}

TEST(RunProperties, DecodingFailsTheRead) {
  auto r = rpr_of("<w:rFonts w:hint=\"&nbsp;\"/>");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), xml::OxmlError::Kind::Xml);
}

// The children whose w:val, fonts or colour are read in one pass over the memo's plain
// reading of their tag, and their containers, read as the exact attribute walk reads
// them: references, repeats, prefixed and unprefixed names, declarations on the tag and
// on the container, and faults of the value, of its parse and of a kept attribute.
TEST(RunProperties, ChildrenReadFromTheMemoAsByTheExactWalk) {
  const std::vector<std::string> children = {
      "<w:sz w:val=\"24\"/><w:szCs w:val=\"2&#x34;\"/>",
      "<w:sz w:val=\"&bogus;\"/>",
      "<w:sz w:val=\"x\" w:y=\"&bogus;\"/>",
      "<w:sz w:y=\"&bogus;\" w:val=\"4\"/>",
      "<w:sz w:y=\"&bogus;\" w:val=\"x\"/>",
      "<w:sz w:val=\"1\" w:val=\"2\"/>",
      "<w:sz w:val=\"1\" ww:val=\"2\"/><w:szCs ww:val=\"3\" w:val=\"4\" x:val=\"5\"/>",
      "<w:sz val=\"1\"/><w:b val=\"0\"/><w:i x:val=\"0\"/><w:caps ww:w:val=\"0\"/>",
      "<w:b x:val=\"0\" xmlns:x=\"urn:y\"/><w:i xmlns:ww=\"urn:z\" ww:val=\"0\" w:val=\"0\"/>",
      "<w:b w:val=\"off\" w:rsidR=\"00A1\"/><w:i w:val=\"\"/><w:strike w:val=\"o&#x66;f\"/><w:vanish w:val=\"&#1;\"/>",
      "<w:u w:val=\"wavyHeavy\" w:color=\"FF0000\"/><w:u/><w:u w:val=\"d&#x6F;uble\"/>",
      "<w:highlight w:val=\"yellow\"/><w:highlight w:val=\"y&#x65;llow\" x:a=\"b\"/><w:highlight w:val=\"bogus\"/>",
      "<w:rStyle w:val=\"Strong\"/><w:rStyle/><w:rStyle w:val=\"a&amp;b\" w:val2=\"\t\"/>",
      "<w:vertAlign w:val=\"superscript\" x:y=\"1\"/><w:vertAlign w:val=\"a\tb\"/>",
      "<w:kern w:val=\"2pt\"/><w:kern w:val=\"16\" w:x=\"1\"/><w:kern w:val=\"&#x31;\"/>",
      "<w:spacing w:val=\"1.5pt\"/><w:w w:val=\"80\"/><w:position w:val=\"-2\"/><w:position w:val=\"a\" w:b=1/>",
      "<w:rFonts w:ascii=\"A&amp;B\" w:hint=\"eastAsia\" w:cs=\"C\"/><w:rFonts x:ascii=\"X\" ww:ascii=\"Y\"/>",
      "<w:rFonts w:ascii=\"1\" w:ascii=\"2\"/>",
      "<w:rFonts w:ascii=\"A\" w:hint=\"cs\" w:eastAsiaTheme=\"minorEastAsia\" w:cstheme=\"&#x6D;inorBidi\"/>",
      "<w:rFonts xmlns:y=\"urn:y\" y:a=\"1\" w:ascii=\"A\"/><w:rFonts xmlns=\"urn:d\" a=\"1\" w:hAnsi=\"H\"/>",
      "<w:rFonts w:hAnsi=\"&bogus;\" w:a=1/>",
      "<w:rFonts w:a=\"\t\" w:eastAsia=\"E&#x41;\" w:asciiTheme=\"minorHAnsi\" w:hAnsiTheme=\"&bogus;\"/>",
      "<w:color w:val=\"FF0000\" w:themeColor=\"accent1\" w:themeShade=\"BF\"/><w:color w:val=\"&#1;\"/>",
      "<w:color x:val=\"1\" w:val=\"2\" w:xmlns=\"3\"/><w:color w:themeTint=\"&amp;\" w:val=\"0\"/>",
      "<w:b/><w:b/><w:sz w:val=\"24\"/><w:sz w:val=\"24\" w:x=\"1\"/><w:sz w:val=\"24\"/>",
      // Children that are their name alone, with blanks or none, beside written ones.
      "<w:b /><w:i\n/><w:caps\t \n/><ww:strike/><x:b/><w:rStyle /><w:u /><w:bCs/><w:b w:val=\"0\"/>",
      "<w:rFonts/><w:color /><w:lang/><w:shd /><w:rtl/><w:kern/><w:sz/><w:b x:a=\"1\"/><w:b/>",
  };
  testing::expect_read_alike_without_the_memo("w:rPr", children, [](std::string_view xml) {
    return parse_run_properties_fragment(xml, {"w", "ww"}, {{"x", "urn:x"}});
  });
}

// w:rFonts and w:color as the two walks that their single walk replaced read them: every
// value decoded in order with the typed ones taken, then the attributes beyond them
// collected. Only what those children set is kept of the record.
CT_RPr fonts_and_color_of(const CT_RPr& r) {
  CT_RPr kept;
  kept.font_ascii = r.font_ascii;
  kept.font_hansi = r.font_hansi;
  kept.font_east_asia = r.font_east_asia;
  kept.font_cs = r.font_cs;
  kept.font_ascii_theme = r.font_ascii_theme;
  kept.font_hansi_theme = r.font_hansi_theme;
  kept.color = r.color;
  kept.color_theme = r.color_theme;
  kept.extra_attributes = r.extra_attributes;
  return kept;
}

Result<CT_RPr, xml::OxmlError> fonts_and_color_in_two_walks(std::string_view tag, const WordPrefixScope& scope,
                                                            const std::vector<NamespaceBinding>& bindings) {
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, collect_word_namespace_prefixes(tag, scope));
  const bool fonts = tag.starts_with("w:rFonts");
  CT_RPr r;
  TAVRO_TRY(detail::for_each_decoded_attribute(tag, [&](const xml::Attribute& attr, std::string value) -> detail::AttributeStep {
    const auto word = [&](std::string_view local) { return is_word_attribute(attr.name, local, child); };
    if (!fonts) {
      if (word("val")) r.color = std::move(value);
      else if (word("themeColor")) r.color_theme = std::move(value);
    } else if (word("ascii")) r.font_ascii = std::move(value);
    else if (word("hAnsi")) r.font_hansi = std::move(value);
    else if (word("eastAsia")) r.font_east_asia = std::move(value);
    else if (word("cs")) r.font_cs = std::move(value);
    else if (word("asciiTheme")) r.font_ascii_theme = std::move(value);
    else if (word("hAnsiTheme")) r.font_hansi_theme = std::move(value);
    return Ok{};
  }));
  TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra,
                         fonts ? collect_extra_attributes(tag, child, bindings,
                                                          {"ascii", "hAnsi", "eastAsia", "cs", "asciiTheme", "hAnsiTheme"})
                               : collect_extra_attributes(tag, child, bindings, {"val", "themeColor"}));
  merge_modelled_child_attributes(r.extra_attributes, fonts ? detail::rpr_slot("rFonts") : detail::rpr_slot("color"),
                                  extra);
  return r;
}

// The single walk of w:rFonts and w:color reads as the two walks it replaced: values
// with references, kept Word attributes, names outside Word, the typed ones repeated or
// under another Word prefix, declarations, and values failing to decode.
TEST(RunProperties, FontsAndColorReadAsTheirTwoWalks) {
  const WordPrefixScope scope{"w", "ww"};
  const std::vector<NamespaceBinding> bindings = {{"x", "urn:x"}};
  for (std::string_view tag : {
           "w:rFonts w:ascii=\"A&amp;B\" w:hint=\"eastAsia\" w:cs=\"C\"",
           "w:rFonts w:ascii=\"A\" w:hint=\"cs\" w:eastAsiaTheme=\"minorEastAsia\" w:cstheme=\"&#x6D;inorBidi\"",
           "w:rFonts x:ascii=\"X\" ww:ascii=\"Y\" w:hAnsi=\"H\" ww:hAnsi=\"I\"",
           "w:rFonts w:ascii=\"1\" w:ascii=\"2\"",
           "w:rFonts xmlns:y=\"urn:y\" y:a=\"1\" w:ascii=\"A\"",
           "w:rFonts xmlns=\"urn:d\" a=\"1\" w:hAnsi=\"H\"",
           "w:rFonts xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" v:ascii=\"V\" v:z=\"1\"",
           "w:rFonts ascii=\"U\" w:a=\"\t\" w:eastAsia=\"E&#x41;\" w:asciiTheme=\"minorHAnsi\"",
           "w:rFonts w:hAnsiTheme=\"&bogus;\" w:ascii=\"A\"",
           "w:rFonts w:z=\"&bogus;\" w:ascii=\"A\"",
           "w:rFonts w:ascii=\"\xff\"",
           "w:rFonts w:xmlns=\"1\" w:cs=\"C\"",
           "w:color w:val=\"FF0000\" w:themeColor=\"accent1\" w:themeShade=\"BF\"",
           "w:color w:val=\"&#1;\"",
           "w:color x:val=\"1\" w:val=\"2\" w:themeTint=\"&amp;\"",
           "w:color ww:val=\"1\" w:val=\"2\" w:val=\"3\"",
           "w:color w:themeColor=\"a\" xmlns:z=\"urn:z\" z:val=\"b\"",
       }) {
    SCOPED_TRACE(std::string(tag));
    const std::string xml = "<w:rPr><" + std::string(tag) + "/></w:rPr>";
    Result<CT_RPr, xml::OxmlError> one = parse_run_properties_fragment(xml, scope, bindings);
    if (one) one = fonts_and_color_of(*one);
    tavro::testing::expect_read_alike(one, fonts_and_color_in_two_walks(tag, scope, bindings));
  }
}

TEST(RunProperties, ClassifyChild) {
  EXPECT_EQ(classify_rpr_child("w:kern", {"w"}).slot, 21);
  EXPECT_TRUE(classify_rpr_child("w:kern", {"w"}).known_word_child);
  EXPECT_FALSE(classify_rpr_child("x:kern", {"w"}).known_word_child);
  EXPECT_FALSE(classify_rpr_child("w:foo", {"w"}).known_word_child);
  EXPECT_TRUE(classify_rpr_child("del", {""}).known_word_child);
  EXPECT_EQ(classify_rpr_child("del", {""}).slot, 39);
  EXPECT_FALSE(classify_rpr_child("a:w:kern", {"a"}).known_word_child);
}

// The styles reader reads a style's w:rPr straight from the part; it must give what the
// captured copy gives, spacing, declarations and unknown children included.
TEST(RunProperties, ElementReadEqualsTheCapturedRead) {
  const std::string w(testing::kW);
  const std::string children[] = {
      "<w:rPr/>",
      "<w:rPr>\n    <w:b/>\n    <w:sz w:val=\"24\"/>\n  </w:rPr>",
      "<w:rPr w14:x=\"1\" xmlns:w14=\"urn:w14\"><w14:glow> <w14:c/> text </w14:glow><w:i/></w:rPr>",
      "<w:rPr xmlns:v=\"" + w + "\"><v:u v:val=\"thickDash\"/><w:rFonts w:ascii=\"A\"/></w:rPr>",
      "<w:rPr><w:b/><w:b/><w:color w:val=\"FF0000\"/><w:rPrChange w:id=\"1\"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr>",
      "<w:rPr><w:sz w:val=\"x\"/></w:rPr>",
  };
  for (const std::string& child : children) {
    const std::string parent = "<w:style xmlns:w=\"" + w + "\">\n  " + child + "\n  <w:next/></w:style>";
    const WordPrefixScope scope{"w"};
    testing::expect_direct_read_equals_captured<CT_RPr>(
        parent, [&](xml::Reader& r, const xml::Event& ev) { return read_run_properties_element(r, ev, scope, {}); },
        [&](const std::string& raw) { return parse_run_properties_fragment(raw, scope, {}); });
  }
}

}  // namespace run_properties_test
}  // namespace tavro::oxml

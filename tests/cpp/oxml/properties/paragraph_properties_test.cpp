// Tests of src/oxml/properties/paragraph_properties.cpp.
#include "oxml/properties/paragraph_properties.h"

#include <gtest/gtest.h>

#include "property_test_util.h"
#include "support/model_dump.h"

namespace tavro::oxml {
namespace paragraph_properties_test {

using testing::dump_paragraph_properties;
using testing::dump_retained;
using testing::ppr_of;

std::string retained(const CT_PPr& p) { return dump_retained(p.revision_xml, p.revision_xml_positions); }

TEST(ParagraphProperties, DefaultRecord) {
  for (std::string_view xml : {"<w:pPr></w:pPr>", "<w:pPr/>", "", "<?xml version=\"1.0\"?><w:pPr>\n</w:pPr>"}) {
    auto p = parse_paragraph_properties_fragment(xml, {"w"});
    ASSERT_TRUE(p) << xml;
    EXPECT_EQ(*p, CT_PPr{}) << xml;
  }
}

// Each row reads "<w:pPr>" + children + "</w:pPr>" and compares the whole record.
TEST(ParagraphProperties, ReadsChildrenIntoTheModel) {
  const testing::DumpCase cases[] = {
      // Every valued child; attributes beyond the model are kept by slot, an unprefixed
      // one too.
      {"<w:pStyle w:val=\"Heading1\"/><w:keepNext/><w:keepLines w:val=\"0\"/><w:pageBreakBefore w:val=\"on\"/>"
       "<w:widowControl w:val=\"off\"/><w:suppressAutoHyphens/>"
       "<w:spacing w:before=\"-240\" w:after=\"+120\" w:line=\"276\" w:lineRule=\"auto\" w:beforeAutospacing=\"on\""
       " w:afterAutospacing=\"0\" w:beforeLines=\"50\" before=\"9\"/>"
       "<w:ind w:left=\"720\" w:start=\"360\" w:right=\"10\" w:end=\"20\" w:firstLine=\"0\" w:hanging=\"5\""
       " w:leftChars=\"100\"/>"
       "<w:jc w:val=\"center\"/><w:outlineLvl w:val=\"+3\"/><w:shd w:val=\"pct10\" w:fill=\"auto\"/>",
       "style_id=Heading1 jc=center space_before=-240 space_after=120 line_spacing=276 line_rule=auto"
       " before_autospacing=1 after_autospacing=0 ind_left=720 ind_right=10 ind_start=360 ind_end=20"
       " ind_first_line=0 ind_hanging=5 keep_next=1 keep_lines=0 page_break_before=1 widow_control=0"
       " suppress_auto_hyphens=1 outline_lvl=3 shading[val=pct10 fill=auto]"
       " extra_attributes[extra@21[w:beforeLines=50(w) before=9] extra@22[w:leftChars=100(w)]]"},
      // An unprefixed attribute is not read.
      {"<w:spacing before=\"x\"/>", "extra_attributes[extra@21[before=x]]"},
      // A w:pStyle without w:val takes the earlier style away.
      {"<w:pStyle w:val=\"Heading1\"/><w:pStyle/>", ""},
      // A token outside ST_Jc leaves no justification and is kept as written.
      {"<w:jc w:val=\"middle\"/>", "jc_token=middle"},
      // Aliases of Both keep their spelling for writing back (the kashida kinds differ);
      // the writers' own token needs none.
      {"<w:jc w:val=\"lowKashida\"/>", "jc=both jc_token=lowKashida"},
      {"<w:jc w:val=\"justify\"/><w:jc w:val=\"both\"/>", "jc=both"},
      // A w:jc without w:val keeps the earlier value.
      {"<w:jc w:val=\"both\"/><w:jc/>", "jc=both"},
      // A start-tag w:jc is not modelled: retained at its slot.
      {"<w:jc w:val=\"center\"></w:jc>", "retained[26:0=<w:jc w:val=\"center\"></w:jc>]"},
      // Dual-recorded w:bidi: the model holds the value, copies that carry more than
      // w:val are kept (L: the live copy, S: one a later occurrence replaced).
      {"<w:bidi/>", "bidi=1"},
      {"<w:bidi w:val=\"0\" x:y=\"1\" xmlns:x=\"urn:x\"/>",
       "bidi=0 retained[18:0L=<w:bidi w:val=\"0\" x:y=\"1\" xmlns:x=\"urn:x\"/>]"},
      {"<w:bidi w:val=\"1\"/><w:bidi w:val=\"0\"/>", "bidi=0 retained[18:0S=<w:bidi w:val=\"1\"/>]"},
      {"<w:bidi></w:bidi>", "bidi=1"},
      {"<w:bidi><x/></w:bidi>", "retained[18:0=<w:bidi><x/></w:bidi>]"},
      // The nested containers read into their own records.
      {"<w:pBdr><w:top w:val=\"single\" w:sz=\"4\"/></w:pBdr>"
       "<w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs>"
       "<w:rPr><w:b/></w:rPr>"
       "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr><w:keepNext/>",
       "keep_next=1 borders[top[val=single sz=4]] tabs[tab[val=left pos=720 source_occurrence=0]] rpr[bold=1]"
       " sect_pr[page_width=12240 page_height=15840]"},
      // A nested element named like the border container must not end it early and
      // throw the paragraph reader out of step.
      {"<w:pBdr><x:wrap xmlns:x=\"urn:x\"><w:pBdr/><w:pBdr></w:pBdr></x:wrap>"
       "<w:bottom w:val=\"double\"/></w:pBdr><w:keepNext/>",
       "keep_next=1 borders[bottom[val=double] retained[bottom=<x:wrap xmlns:x=\"urn:x\"><w:pBdr/><w:pBdr></w:pBdr></x:wrap>]]"},
  };
  testing::expect_dumps(cases, ppr_of, dump_paragraph_properties);
}

TEST(ParagraphProperties, NumberErrors) {
  struct Case {
    std::string_view child;
    std::string_view text;
  };
  const Case cases[] = {
      {"<w:spacing w:before=\"12.5\"/>", "parse int error: invalid digit found in string"},
      {"<w:spacing w:line=\"2147483648\"/>", "parse int error: number too large to fit in target type"},
      {"<w:ind w:left=\"-2147483649\"/>", "parse int error: number too small to fit in target type"},
      {"<w:outlineLvl w:val=\"-1\"/>", "parse int error: invalid digit found in string"},
      {"<w:outlineLvl w:val=\"\"/>", "parse int error: cannot parse integer from empty string"},
  };
  for (const Case& c : cases) {
    auto p = ppr_of(c.child);
    ASSERT_FALSE(p) << c.child;
    EXPECT_EQ(p.error().to_string(), c.text) << c.child;
  }
}

// w:spacing and w:ind read an attribute by its local name after a Word prefix, its
// value decoded only when it is one they read: names near the read ones, several Word
// prefixes, references in values, and faults of values read or passed over.
TEST(ParagraphProperties, SpacingAndIndentationByName) {
  struct Case {
    std::string_view child;
    std::string_view out;  // the record's dump, or the error's text
  };
  const Case cases[] = {
      {"<w:spacing w:before=\"&#x32;40\" ww:after=\"1&#x30;\" w:line=\"+276\" w:lineRule=\"a&amp;b\""
       " w:beforeAutospacing=\"&#x31;\" ww:afterAutospacing=\"off\"/>",
       "space_before=240 space_after=10 line_spacing=276 line_rule=a&b before_autospacing=1 after_autospacing=0"},
      {"<w:spacing x:before=\"1\" w:beforex=\"3\" before=\"5\" w:Before=\"6\" w:lin=\"7\" xmlns:x=\"urn:x\"/>", "extra_attributes[extra@21[x:before=1 w:beforex=3(w) before=5 w:Before=6(w) w:lin=7(w) xmlns:x=urn:x]]"},
      {"<w:spacing w:after=\"20\" w:x:before=\"2\"/>", "space_after=20 extra_attributes[extra@21[w:x:before=2(w)]]"},
      {"<w:spacing w:foo=\"&bogus;\" w:before=\"x\"/>", "parse int error: invalid digit found in string"},
      {"<w:spacing w:before=\"&bogus;\" w:after=\"x\"/>", "XML error: unknown entity &bogus; at byte 0"},
      {"<w:spacing w:lineRule=\"&bogus;\" w:line=\"x\"/>", "XML error: unknown entity &bogus; at byte 0"},
      {"<w:spacing w:afterAutospacing=\"&#1;\"/>", "invalid value: text holds U+0001, a character XML 1.0 does not allow"},
      {"<w:ind w:left=\"&#x2d;720\" ww:hanging=\"5\" w:leftChars=\"10\" ww:end=\"0&#x30;\"/>", "ind_left=-720 ind_end=0 ind_hanging=5 extra_attributes[extra@22[w:leftChars=10(w)]]"},
      {"<w:ind w:start=\"1\" w:firstLine=\"x\" w:right=\"&bogus;\"/>", "parse int error: invalid digit found in string"},
      {"<w:ind w:right=\"&bogus;\" w:firstLine=\"x\"/>", "XML error: unknown entity &bogus; at byte 0"},
      {"<w:ind x:left=\"1\" w:lefts=\"2\" w:eft=\"3\" left=\"4\" xmlns:x=\"urn:x\"/>", "extra_attributes[extra@22[x:left=1 w:lefts=2(w) w:eft=3(w) left=4 xmlns:x=urn:x]]"},
      {"<w:ind w:left=\"1\" w:left=\"2\"/>", "XML attribute error: duplicate attribute w:left at byte 17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    auto p = parse_paragraph_properties_fragment("<w:pPr>" + std::string(c.child) + "</w:pPr>", {"w", "ww"});
    EXPECT_EQ(p ? dump_paragraph_properties(*p) : p.error().to_string(), c.out);
  }
}

TEST(ParagraphProperties, ForeignChildrenAtTheirPositions) {
  struct Case {
    std::string_view children;
    std::string_view retained;
  };
  const Case cases[] = {
      {"<w:framePr w:w=\"1\"/>", "4:0=<w:framePr w:w=\"1\"/>"},
      {"<w:keepNext/><x:a xmlns:x=\"urn:x\"/><w:jc w:val=\"left\"/>", "26:0=<x:a xmlns:x=\"urn:x\"/>"},
      {"<w:jc w:val=\"left\"/><x:a xmlns:x=\"urn:x\"/>", "36:0=<x:a xmlns:x=\"urn:x\"/>"},
      {"<w:jc w:val=\"left\"/><x:a xmlns:x=\"urn:x\"/><x:b xmlns:x=\"urn:x\"/><w:jc w:val=\"right\"/>",
       "26:1=<x:a xmlns:x=\"urn:x\"/> | 26:1=<x:b xmlns:x=\"urn:x\"/>"},
      {"<w:contextualSpacing/>", "23:0=<w:contextualSpacing/>"},
      // Empty-element forms of containers are retained at their slot.
      {"<w:rPr/><w:pBdr/><w:tabs/><w:sectPr/>", "33:0=<w:rPr/> | 8:0=<w:pBdr/> | 10:0=<w:tabs/> | 34:0=<w:sectPr/>"},
      // Comments and text are neither modelled nor retained.
      {"<!-- c -->t<w:keepNext/>", ""},
  };
  for (const Case& c : cases) {
    auto p = ppr_of(c.children);
    ASSERT_TRUE(p) << c.children;
    EXPECT_EQ(retained(*p), c.retained) << c.children;
  }
}

// A child is modelled only under a Word name whose one colon ends its prefix, empty or
// with content, whatever prefix names the Word namespace; any other name is retained.
TEST(ParagraphProperties, ModelledChildrenByTheirNames) {
  const std::string v = "xmlns:v=\"" + std::string(testing::kW) + "\"";
  const std::string d = "xmlns=\"" + std::string(testing::kW) + "\"";
  struct Case {
    std::string children;
    bool modelled;
  };
  const Case cases[] = {
      {"<w:jc w:val=\"left\"/>", true},
      {"<w:a:jc w:val=\"left\"/>", false},
      {"<x:jc xmlns:x=\"urn:x\" w:val=\"left\"/>", false},
      {"<v:jc " + v + " v:val=\"left\"/>", true},
      {"<jc " + d + " w:val=\"left\"/>", true},
      {"<jc w:val=\"left\"/>", false},
      {"<w:jcc w:val=\"left\"/>", false},
      {"<w:rPr><w:b/></w:rPr>", true},
      {"<w:a:rPr><w:b/></w:a:rPr>", false},
      {"<v:rPr " + v + "><v:b/></v:rPr>", true},
      {"<w:pPrChange w:id=\"1\" w:author=\"a\"><w:pPr/></w:pPrChange>", true},
      {"<x:pPrChange xmlns:x=\"urn:x\" w:id=\"1\"><w:pPr/></x:pPrChange>", false},
      {"<w:keepNext/><w:outlineLvl w:val=\"1\"/><w:pStyle w:val=\"a\"/>", true},
  };
  for (const Case& c : cases) {
    auto p = ppr_of(c.children);
    ASSERT_TRUE(p) << c.children;
    EXPECT_EQ(retained(*p).empty(), c.modelled) << c.children << ": " << retained(*p);
  }
}

TEST(ParagraphProperties, FragmentsAreCompletedWithBindingsOfTheContainer) {
  auto p = parse_paragraph_properties_fragment("<w:pPr xmlns:x=\"urn:x\"><x:a/></w:pPr>", {"w"});
  ASSERT_TRUE(p);
  EXPECT_EQ(retained(*p), "36:0=<x:a xmlns:x=\"urn:x\"/>");
}

TEST(ParagraphProperties, TwoPropertyChanges) {
  constexpr std::string_view first = "<w:pPrChange w:id=\"1\" w:author=\"A\"><w:pPr/></w:pPrChange>";
  constexpr std::string_view second = "<w:pPrChange w:id=\"2\" w:author=\"B\"/>";
  auto p = ppr_of("<w:framePr/>" + std::string(first) + "<x:a xmlns:x=\"urn:x\"/>" + std::string(second));
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->change);
  EXPECT_EQ(p->change->id, 2);
  // The first one sits at the index revision_xml had just after it was read.
  EXPECT_EQ(retained(*p), "4:0=<w:framePr/> | 35:0=" + std::string(first) + " | 35:1=<x:a xmlns:x=\"urn:x\"/>");
  auto unreadable = ppr_of("<w:pPrChange w:author=\"A\"/>");
  ASSERT_TRUE(unreadable);
  EXPECT_FALSE(unreadable->change);
  EXPECT_EQ(retained(*unreadable), "35:0=<w:pPrChange w:author=\"A\"/>");
}

// The children whose w:val is read in one pass over the memo's plain reading of their
// tag, and their containers, read as the exact attribute walk reads them (see the same
// test of the run properties).
TEST(ParagraphProperties, ChildrenReadFromTheMemoAsByTheExactWalk) {
  const std::vector<std::string> children = {
      "<w:pStyle w:val=\"Heading1\"/><w:pStyle/><w:pStyle w:val=\"a&amp;b\" w:x=\"\t\"/>",
      "<w:jc w:val=\"center\"/><w:jc w:val=\"justify\" x:a=\"1\"/><w:jc w:val=\"c&#x65;nter\"/><w:jc w:val=\"bogus\"/>",
      "<w:jc w:val=\"&bogus;\"/>",
      "<w:jc w:val=\"left\" w:val=\"right\"/>",
      "<w:outlineLvl w:val=\"1\"/><w:outlineLvl w:val=\"&#x32;\" ww:val=\"3\"/>",
      "<w:outlineLvl w:val=\"x\" w:y=\"&bogus;\"/>",
      "<w:outlineLvl w:y=\"&bogus;\" w:val=\"1\"/>",
      "<w:keepNext/><w:keepLines w:val=\"0\"/><w:widowControl val=\"0\"/><w:pageBreakBefore x:val=\"1\"/>",
      "<w:suppressAutoHyphens xmlns:x=\"urn:y\" x:val=\"0\" w:val=\"off\"/><w:keepNext ww:w:val=\"0\"/>",
      "<w:keepNext w:val=\"o&#x66;f\" w:rsidR=\"1\"/><w:keepLines w:val=\"&#1;\"/>",
      "<w:jc w:val=\"left\"/><w:jc w:val=\"left\"/><w:jc w:val=\"left\" w:x=\"1\"/>",
  };
  testing::expect_read_alike_without_the_memo("w:pPr", children, [](std::string_view xml) {
    return parse_paragraph_properties_fragment(xml, {"w", "ww"});
  });
}

TEST(ParagraphProperties, SlotTests) {
  EXPECT_EQ(modelled_ppr_child_slot("w:jc", {"w"}), 26);
  EXPECT_EQ(modelled_ppr_child_slot("w:framePr", {"w"}), std::nullopt);
  EXPECT_EQ(modelled_ppr_child_slot("w:a:jc", {"w"}), std::nullopt);
  EXPECT_EQ(modelled_ppr_child_slot("x:jc", {"w"}), std::nullopt);
  EXPECT_EQ(known_ppr_child_slot("w:framePr", {"w"}).slot, 4);
  EXPECT_TRUE(known_ppr_child_slot("w:framePr", {"w"}).known_word_child);
  EXPECT_FALSE(known_ppr_child_slot("w:zzz", {"w"}).known_word_child);
  EXPECT_EQ(known_ppr_child_slot("w:zzz", {"w"}).slot, 36);
}

// The styles reader reads a style's w:pPr straight from the part; it must give what the
// captured copy gives, spacing, declarations and unknown children included.
TEST(ParagraphProperties, ElementReadEqualsTheCapturedRead) {
  const std::string w(testing::kW);
  const std::string children[] = {
      "<w:pPr/>",
      "<w:pPr>\n    <w:jc w:val=\"center\"/>\n    <w:spacing w:after=\"120\"/>\n  </w:pPr>",
      "<w:pPr w14:x=\"1\" xmlns:w14=\"urn:w14\"><w14:foo> <w:b/> text </w14:foo><w:ind w:left=\"1\"/></w:pPr>",
      "<w:pPr xmlns:v=\"" + w + "\"><v:jc v:val=\"right\"/><w:rPr>\n<w:b/>\n</w:rPr></w:pPr>",
      "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs><w:jc w:val=\"left\"/><w:jc w:val=\"left\"/></w:pPr>",
      "<w:pPr><w:spacing w:after=\"x\"/></w:pPr>",
  };
  for (const std::string& child : children) {
    const std::string parent = "<w:style xmlns:w=\"" + w + "\">\n  " + child + "\n  <w:next/></w:style>";
    const WordPrefixScope scope{"w"};
    testing::expect_direct_read_equals_captured<CT_PPr>(
        parent, [&](xml::Reader& r, const xml::Event& ev) { return read_paragraph_properties_element(r, ev, scope); },
        [&](const std::string& raw) { return parse_paragraph_properties_fragment(raw, scope); });
  }
}

}  // namespace paragraph_properties_test
}  // namespace tavro::oxml

// Tests of src/oxml/properties/run_properties.cpp.
#include "oxml/properties/run_properties.h"

#include <gtest/gtest.h>

#include "property_test_util.h"

namespace tavro::oxml {
namespace {

using testing::dump_retained;
using testing::rpr_of;

std::string retained(const CT_RPr& r) { return dump_retained(r.revision_xml, r.revision_xml_positions); }

TEST(RunProperties, EmptyContainerIsFresh) {
  for (std::string_view xml : {"<w:rPr></w:rPr>", "<w:rPr/>", "", "<!-- x --><w:rPr/>"}) {
    auto r = parse_run_properties_fragment(xml, {"w"}, {});
    ASSERT_TRUE(r) << xml;
    EXPECT_EQ(*r, CT_RPr{}) << xml;
  }
}

TEST(RunProperties, OnOffSpellings) {
  struct Case {
    std::string_view child;
    std::optional<bool> bold;
  };
  const Case cases[] = {
      {"<w:b/>", true},
      {"<w:b w:val=\"\"/>", true},
      {"<w:b w:val=\"1\"/>", true},
      {"<w:b w:val=\"on\"/>", true},
      {"<w:b w:val=\"true\"/>", true},
      {"<w:b w:val=\"0\"/>", false},
      {"<w:b w:val=\"off\"/>", false},
      {"<w:b w:val=\"false\"/>", false},
      {"<w:b w:val=\"yes\"/>", false},
      {"<w:b w:val=\"On\"/>", false},
      // An unprefixed val is not w:val: the value counts as absent.
      {"<w:b val=\"0\"/>", true},
      // Under a prefix bound to another namespace the element is no Word child.
      {"<x:b xmlns:x=\"urn:other\"/>", std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = rpr_of(c.child);
    ASSERT_TRUE(r) << c.child;
    EXPECT_EQ(r->bold, c.bold) << c.child;
  }
}

TEST(RunProperties, UnprefixedValIsKeptAsExtraAttribute) {
  auto r = rpr_of("<w:b val=\"0\"/>");
  ASSERT_TRUE(r);
  const auto* extra = find_modelled_child_attributes(r->extra_attributes, 2);
  ASSERT_NE(extra, nullptr);
  ASSERT_EQ(extra->size(), 1u);
  EXPECT_EQ((*extra)[0], (ExtraAttribute{"val", "0", false}));
}

TEST(RunProperties, WordNamespaceUnderOtherPrefixOrDefault) {
  auto other = parse_run_properties_fragment(
      "<x:rPr xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><x:i x:val=\"0\"/>"
      "<w:b/></x:rPr>",
      {}, {});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->italic, false);
  EXPECT_EQ(other->bold, std::nullopt);  // "w" is not bound to Word here
  ASSERT_EQ(other->revision_xml.size(), 1u);

  auto dflt = parse_run_properties_fragment(
      "<rPr xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><b/></rPr>", {}, {});
  ASSERT_TRUE(dflt);
  EXPECT_EQ(dflt->bold, true);
}

TEST(RunProperties, Underline) {
  struct Case {
    std::string_view children;
    std::optional<ST_Underline> underline;
    std::optional<std::string> token;
  };
  const Case cases[] = {
      {"<w:u/>", ST_Underline::Single, std::nullopt},
      {"<w:u w:val=\"double\"/>", ST_Underline::Double, std::nullopt},
      {"<w:u w:val=\"none\"/>", ST_Underline::None, std::nullopt},
      // Outside the enumeration: no underline for layout, token kept for writing back,
      // and an earlier value is lost.
      {"<w:u w:val=\"wavyHeavy\"/>", std::nullopt, "wavyHeavy"},
      {"<w:u w:val=\"single\"/><w:u w:val=\"dashLong\"/>", std::nullopt, "dashLong"},
      {"<w:u w:val=\"thick\"/>", ST_Underline::Thick, std::nullopt},
      {"<w:u w:val=\"dashLong\"/><w:u w:val=\"words\"/>", ST_Underline::Words, std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = rpr_of(c.children);
    ASSERT_TRUE(r) << c.children;
    EXPECT_EQ(r->underline, c.underline) << c.children;
    EXPECT_EQ(r->underline_token, c.token) << c.children;
  }
}

TEST(RunProperties, ValuesAndAttributesBeyondTheModel) {
  auto r = rpr_of(
      "<w:rStyle w:val=\"Emph\"/>"
      "<w:rFonts w:ascii=\"A\" w:hAnsi=\"H\" w:eastAsia=\"E\" w:cs=\"C\" w:asciiTheme=\"minorHAnsi\""
      " w:hAnsiTheme=\"minorHAnsi\" w:eastAsiaTheme=\"minorEastAsia\" w:cstheme=\"minorBidi\" w:hint=\"eastAsia\"/>"
      "<w:color w:val=\"FF0000\" w:themeColor=\"accent1\" w:themeTint=\"99\" w:themeShade=\"BF\"/>"
      "<w:sz w:val=\"24\"/><w:szCs w:val=\"+20\"/>"
      "<w:highlight w:val=\"yellow\"/><w:u w:val=\"single\" w:color=\"00FF00\"/>"
      "<w:vertAlign w:val=\"superscript\"/><w:spacing w:val=\"-20\"/><w:w w:val=\"90\"/>"
      "<w:position w:val=\"-4\"/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEEEEE\" w:themeFill=\"bg1\"/>"
      "<w:lang w:val=\"en-US\" w:eastAsia=\"ja-JP\" w:bidi=\"ar-SA\" x:y=\"1\" xmlns:x=\"urn:x\"/>");
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ(r->style_id, "Emph");
  EXPECT_EQ(r->font_ascii, "A");
  EXPECT_EQ(r->font_hansi, "H");
  EXPECT_EQ(r->font_east_asia, "E");
  EXPECT_EQ(r->font_cs, "C");
  EXPECT_EQ(r->font_ascii_theme, "minorHAnsi");
  EXPECT_EQ(r->font_hansi_theme, "minorHAnsi");
  EXPECT_EQ(r->color, "FF0000");
  EXPECT_EQ(r->color_theme, "accent1");
  EXPECT_EQ(r->sz, HalfPoint{24});
  EXPECT_EQ(r->sz_cs, HalfPoint{20});
  EXPECT_EQ(r->highlight, ST_HighlightColor::Yellow);
  EXPECT_EQ(r->underline, ST_Underline::Single);
  EXPECT_EQ(r->vert_align, "superscript");
  EXPECT_EQ(r->spacing, Twips{-20});
  EXPECT_EQ(r->width_scale, 90u);
  EXPECT_EQ(r->position, -4);
  ASSERT_TRUE(r->shading);
  EXPECT_EQ(r->shading->fill, "EEEEEE");
  ASSERT_EQ(r->shading->extra_attributes.size(), 1u);
  EXPECT_EQ(r->shading->extra_attributes[0], (ExtraAttribute{"w:themeFill", "bg1", true}));
  EXPECT_EQ(r->language, "en-US");
  EXPECT_EQ(r->language_east_asia, "ja-JP");
  EXPECT_EQ(r->language_bidi, "ar-SA");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(r->language_extra_attributes, (Pairs{{"x:y", "1"}, {"xmlns:x", "urn:x"}}));
  EXPECT_TRUE(r->revision_xml.empty());

  const auto* fonts = find_modelled_child_attributes(r->extra_attributes, 1);
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(*fonts, (std::vector<ExtraAttribute>{{"w:eastAsiaTheme", "minorEastAsia", true},
                                                 {"w:cstheme", "minorBidi", true},
                                                 {"w:hint", "eastAsia", true}}));
  const auto* color = find_modelled_child_attributes(r->extra_attributes, 18);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(*color, (std::vector<ExtraAttribute>{{"w:themeTint", "99", true}, {"w:themeShade", "BF", true}}));
  const auto* u = find_modelled_child_attributes(r->extra_attributes, 26);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(*u, (std::vector<ExtraAttribute>{{"w:color", "00FF00", true}}));
}

TEST(RunProperties, ForeignAttributeKeepsItsDeclaration) {
  auto r = parse_run_properties_fragment(
      "<w:rPr xmlns:w14=\"urn:w14\"><w:b w14:x=\"1\"/></w:rPr>", {"w"}, {});
  ASSERT_TRUE(r);
  const auto* b = find_modelled_child_attributes(r->extra_attributes, 2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(*b, (std::vector<ExtraAttribute>{{"w14:x", "1", false}, {"xmlns:w14", "urn:w14", false}}));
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
  auto ok = rpr_of("<w:sz w:val=\"+4\"/>");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->sz, HalfPoint{4});
}

TEST(RunProperties, FieldsWithoutVal) {
  auto r = rpr_of("<w:rStyle w:val=\"A\"/><w:rStyle/><w:sz w:val=\"20\"/><w:sz/><w:highlight w:val=\"red\"/>"
                  "<w:highlight/><w:vertAlign w:val=\"baseline\"/><w:vertAlign/>");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->style_id, std::nullopt);
  EXPECT_EQ(r->sz, HalfPoint{20});
  EXPECT_EQ(r->highlight, ST_HighlightColor::Red);
  EXPECT_EQ(r->vert_align, std::nullopt);
  auto bad = rpr_of("<w:highlight w:val=\"red\"/><w:highlight w:val=\"orange\"/>");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->highlight, std::nullopt);
  EXPECT_EQ(bad->highlight_token, "orange");
}

TEST(RunProperties, RetainedPositions) {
  struct Case {
    std::string_view children;
    std::string_view retained;
  };
  const Case cases[] = {
      // A start-tag w:b is not modelled: retained at its slot.
      {"<w:b></w:b>", "2:0=<w:b></w:b>"},
      {"<w:kern w:val=\"28\"/>", "21:0=<w:kern w:val=\"28\"/>"},
      {"<x:y xmlns:x=\"urn:x\"/><w:sz w:val=\"2\"/>", "23:0=<x:y xmlns:x=\"urn:x\"/>"},
      {"<w:sz w:val=\"2\"/><w:foo/>", "41:0=<w:foo/>"},
      // A known child is anchored at once without flushing the pending ones.
      {"<w:foo/><w:noProof/><w:b/>", "14:0=<w:noProof/> | 2:0=<w:foo/>"},
      // A comment and text disappear.
      {"<!-- c -->text<w:b/>", ""},
      // w:lang with content is retained at its slot and occurrence.
      {"<w:lang w:val=\"a\"/><w:lang><x/></w:lang>", "35:1=<w:lang><x/></w:lang>"},
  };
  for (const Case& c : cases) {
    auto r = rpr_of(c.children);
    ASSERT_TRUE(r) << c.children;
    EXPECT_EQ(retained(*r), c.retained) << c.children;
  }
}

TEST(RunProperties, DualRecordedRtl) {
  struct Case {
    std::string_view children;
    std::optional<bool> rtl;
    std::string_view retained;
  };
  const Case cases[] = {
      {"<w:rtl/>", true, ""},
      {"<w:rtl w:val=\"1\"/><w:rtl w:val=\"0\"/>", false, "32:0S=<w:rtl w:val=\"1\"/>"},
      {"<w:rtl x:a=\"1\" xmlns:x=\"urn:x\"/>", true, "32:0L=<w:rtl x:a=\"1\" xmlns:x=\"urn:x\"/>"},
      // A start tag followed at once by its end tag counts as the empty form.
      {"<w:rtl></w:rtl>", true, ""},
      // With content it is retained and the value stays.
      {"<w:rtl> </w:rtl>", std::nullopt, "32:0= <w:rtl> </w:rtl>"},
      // Three copies of which the last carried only w:val: it goes, the others keep bit
      // 62 and both stand before it.
      {"<w:rtl w:val=\"1\"/><w:rtl/><w:rtl w:val=\"0\"/>", false,
       "32:0S=<w:rtl w:val=\"1\"/> | 32:0S=<w:rtl/>"},
  };
  for (const Case& c : cases) {
    auto r = rpr_of(c.children);
    ASSERT_TRUE(r) << c.children;
    EXPECT_EQ(r->rtl, c.rtl) << c.children;
    std::string want(c.retained);
    if (want.starts_with("32:0= ")) want = "32:0=" + want.substr(6);
    EXPECT_EQ(retained(*r), want) << c.children;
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

TEST(RunProperties, UnreadableChangesAreRetained) {
  // No w:author: not a readable change.
  auto r = rpr_of("<w:rPrChange w:id=\"1\"/><w:ins w:id=\"x\" w:author=\"A\"/><w:b/>"
                  "<w:del w:id=\"3\" w:author=\"A\"/>");
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->change);
  ASSERT_EQ(r->revision_markers.size(), 1u);
  EXPECT_EQ(r->revision_markers[0].kind, RevisionKind::Deletion);
  EXPECT_EQ(retained(*r), "40:0=<w:rPrChange w:id=\"1\"/> | 2:0=<w:ins w:id=\"x\" w:author=\"A\"/>");
}

TEST(RunProperties, TruncatedInputKeepsWhatWasRead) {
  auto r = parse_run_properties_fragment("<w:rPr><w:b/><w:i/>", {"w"}, {});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->bold, true);
  EXPECT_EQ(r->italic, true);
}

TEST(RunProperties, DecodingFailsTheRead) {
  auto r = rpr_of("<w:rFonts w:hint=\"&nbsp;\"/>");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind(), xml::OxmlError::Kind::Xml);
  auto amp = rpr_of("<w:rStyle w:val=\"A&amp;B\"/>");
  ASSERT_TRUE(amp);
  EXPECT_EQ(amp->style_id, "A&B");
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

}  // namespace
}  // namespace tavro::oxml

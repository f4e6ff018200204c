// Tests of src/oxml/properties/paragraph_properties.cpp.
#include "oxml/properties/paragraph_properties.h"

#include <gtest/gtest.h>

#include "property_test_util.h"

namespace tavro::oxml {
namespace {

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

TEST(ParagraphProperties, ModelledValues) {
  auto p = ppr_of(
      "<w:pStyle w:val=\"Heading1\"/><w:keepNext/><w:keepLines w:val=\"0\"/><w:pageBreakBefore w:val=\"on\"/>"
      "<w:widowControl w:val=\"off\"/><w:suppressAutoHyphens/>"
      "<w:spacing w:before=\"-240\" w:after=\"+120\" w:line=\"276\" w:lineRule=\"auto\" w:beforeAutospacing=\"on\""
      " w:afterAutospacing=\"0\" w:beforeLines=\"50\" before=\"9\"/>"
      "<w:ind w:left=\"720\" w:start=\"360\" w:right=\"10\" w:end=\"20\" w:firstLine=\"0\" w:hanging=\"5\""
      " w:leftChars=\"100\"/>"
      "<w:jc w:val=\"center\"/><w:outlineLvl w:val=\"+3\"/><w:shd w:val=\"pct10\" w:fill=\"auto\"/>");
  ASSERT_TRUE(p) << p.error().to_string();
  EXPECT_EQ(p->style_id, "Heading1");
  EXPECT_EQ(p->keep_next, true);
  EXPECT_EQ(p->keep_lines, false);
  EXPECT_EQ(p->page_break_before, true);
  EXPECT_EQ(p->widow_control, false);
  EXPECT_EQ(p->suppress_auto_hyphens, true);
  EXPECT_EQ(p->space_before, Twips{-240});
  EXPECT_EQ(p->space_after, Twips{120});
  EXPECT_EQ(p->line_spacing, Twips{276});
  EXPECT_EQ(p->line_rule, "auto");
  EXPECT_EQ(p->before_autospacing, true);
  EXPECT_EQ(p->after_autospacing, false);
  EXPECT_EQ(p->ind_left, Twips{720});
  EXPECT_EQ(p->ind_start, Twips{360});
  EXPECT_EQ(p->ind_right, Twips{10});
  EXPECT_EQ(p->ind_end, Twips{20});
  EXPECT_EQ(p->ind_first_line, Twips{0});
  EXPECT_EQ(p->ind_hanging, Twips{5});
  EXPECT_EQ(p->jc, ST_Jc::Center);
  EXPECT_EQ(p->outline_lvl, 3u);
  ASSERT_TRUE(p->shading);
  EXPECT_EQ(p->shading->val, "pct10");
  EXPECT_TRUE(p->revision_xml.empty());
  const auto* spacing = find_modelled_child_attributes(p->extra_attributes, 21);
  ASSERT_NE(spacing, nullptr);
  EXPECT_EQ(*spacing, (std::vector<ExtraAttribute>{{"w:beforeLines", "50", true}, {"before", "9", false}}));
  const auto* ind = find_modelled_child_attributes(p->extra_attributes, 22);
  ASSERT_NE(ind, nullptr);
  EXPECT_EQ(*ind, (std::vector<ExtraAttribute>{{"w:leftChars", "100", true}}));
}

TEST(ParagraphProperties, StyleAndJustificationEdges) {
  auto style = ppr_of("<w:pStyle w:val=\"Heading1\"/><w:pStyle/>");
  ASSERT_TRUE(style);
  EXPECT_EQ(style->style_id, std::nullopt);

  auto middle = ppr_of("<w:jc w:val=\"middle\"/>");
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->jc, std::nullopt);
  EXPECT_EQ(middle->jc_token, "middle");

  // Aliases of Both keep their spelling for writing back (the kashida kinds differ).
  auto kashida = ppr_of("<w:jc w:val=\"lowKashida\"/>");
  ASSERT_TRUE(kashida);
  EXPECT_EQ(kashida->jc, ST_Jc::Both);
  EXPECT_EQ(kashida->jc_token, "lowKashida");
  auto plain = ppr_of("<w:jc w:val=\"justify\"/><w:jc w:val=\"both\"/>");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->jc_token, std::nullopt);

  auto keep = ppr_of("<w:jc w:val=\"both\"/><w:jc/>");
  ASSERT_TRUE(keep);
  EXPECT_EQ(keep->jc, ST_Jc::Both);

  auto start_tag = ppr_of("<w:jc w:val=\"center\"></w:jc>");
  ASSERT_TRUE(start_tag);
  EXPECT_EQ(start_tag->jc, std::nullopt);
  EXPECT_EQ(retained(*start_tag), "26:0=<w:jc w:val=\"center\"></w:jc>");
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
  auto ignored = ppr_of("<w:spacing before=\"x\"/>");  // unprefixed: not read
  ASSERT_TRUE(ignored);
  EXPECT_EQ(ignored->space_before, std::nullopt);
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

TEST(ParagraphProperties, FragmentsAreCompletedWithBindingsOfTheContainer) {
  auto p = parse_paragraph_properties_fragment("<w:pPr xmlns:x=\"urn:x\"><x:a/></w:pPr>", {"w"});
  ASSERT_TRUE(p);
  EXPECT_EQ(retained(*p), "36:0=<x:a xmlns:x=\"urn:x\"/>");
}

TEST(ParagraphProperties, Bidi) {
  struct Case {
    std::string_view children;
    std::optional<bool> bidi;
    std::string_view retained;
  };
  const Case cases[] = {
      {"<w:bidi/>", true, ""},
      {"<w:bidi w:val=\"0\" x:y=\"1\" xmlns:x=\"urn:x\"/>", false, "18:0L=<w:bidi w:val=\"0\" x:y=\"1\" xmlns:x=\"urn:x\"/>"},
      {"<w:bidi w:val=\"1\"/><w:bidi w:val=\"0\"/>", false, "18:0S=<w:bidi w:val=\"1\"/>"},
      {"<w:bidi></w:bidi>", true, ""},
      {"<w:bidi><x/></w:bidi>", std::nullopt, "18:0=<w:bidi><x/></w:bidi>"},
  };
  for (const Case& c : cases) {
    auto p = ppr_of(c.children);
    ASSERT_TRUE(p) << c.children;
    EXPECT_EQ(p->bidi, c.bidi) << c.children;
    EXPECT_EQ(retained(*p), c.retained) << c.children;
  }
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

TEST(ParagraphProperties, NestedContainers) {
  auto p = ppr_of(
      "<w:pBdr><w:top w:val=\"single\" w:sz=\"4\"/></w:pBdr>"
      "<w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs>"
      "<w:rPr><w:b/></w:rPr>"
      "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr><w:keepNext/>");
  ASSERT_TRUE(p) << p.error().to_string();
  ASSERT_TRUE(p->borders);
  ASSERT_TRUE(p->borders->top);
  EXPECT_EQ(p->borders->top->val, ST_Border::Single);
  ASSERT_TRUE(p->tabs);
  ASSERT_EQ(p->tabs->tabs.size(), 1u);
  EXPECT_EQ(p->tabs->tabs[0].pos, Twips{720});
  ASSERT_TRUE(p->rpr);
  EXPECT_EQ(p->rpr->bold, true);
  ASSERT_TRUE(p->sect_pr);
  EXPECT_EQ(p->sect_pr->page_width, Twips{12240});
  EXPECT_EQ(p->keep_next, true);
}

TEST(ParagraphProperties, BorderContainerNamedChildDoesNotEndIt) {
  // A nested element named like the container must not end the border set early and
  // throw the paragraph reader out of step.
  auto p = ppr_of("<w:pBdr><x:wrap xmlns:x=\"urn:x\"><w:pBdr/><w:pBdr></w:pBdr></x:wrap>"
                  "<w:bottom w:val=\"double\"/></w:pBdr><w:keepNext/>");
  ASSERT_TRUE(p) << p.error().to_string();
  ASSERT_TRUE(p->borders);
  ASSERT_TRUE(p->borders->bottom);
  EXPECT_EQ(p->borders->bottom->val, ST_Border::Double);
  EXPECT_EQ(p->keep_next, true);
  ASSERT_EQ(p->borders->extra_xml.size(), 1u);
  EXPECT_EQ(p->borders->extra_xml[0],
            "<x:wrap xmlns:x=\"urn:x\"><w:pBdr/><w:pBdr></w:pBdr></x:wrap>");
  EXPECT_EQ(p->borders->extra_xml_positions[0].slot, PBdrSlot::Bottom);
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

}  // namespace
}  // namespace tavro::oxml

/*
 * Formatting is resolved by merging layers in a fixed order, where a later layer replaces only the
 * fields it sets. Paragraphs go from document defaults through a base and the style chain to the
 * numbering level and their own properties; runs go from the defaults through the paragraph
 * style's chain to the character style's. Each layer in the tests carries its own values, so a
 * result shows which layer it came from. The two layer tests run once without a StyleCache and
 * once with one shared by all calls of the pass, so caching must not change any result.
 */
#include "layout/paragraph/style_resolution.h"

#include <gtest/gtest.h>

#include "paragraph_fixtures.h"

namespace tavro::layout {
namespace style_resolution_test {

using namespace paragraph_fixtures;
using oxml::ST_StyleType;

// Builds a style whose left indent serves as its mark: the number found in a resolved result tells
// which style supplied it.
oxml::CT_Style paragraph_style(std::string id, std::optional<std::string> based_on, int ind_left) {
  oxml::CT_Style s = style(ST_StyleType::Paragraph, std::move(id), std::move(based_on));
  oxml::CT_PPr ppr;
  ppr.ind_left = twips(ind_left);
  s.paragraph_properties = ppr;
  return s;
}

// Turns a chain into ids so that a failure prints names instead of addresses. The chain holds
// pointers, so its styles must still be alive here.
std::vector<std::string> chain_ids(const std::vector<const oxml::CT_Style*>& chain) {
  std::vector<std::string> ids;
  for (const auto* s : chain) ids.push_back(s->style_id);
  return ids;
}

TEST(StyleChain, FollowsBasedOnAndStopsAtCyclesAndMissingStyles) {
  oxml::CT_Styles styles;
  // A and B are based on each other, which would loop for ever if the walk did not stop at a style
  // it has already seen. C names a style that is not in the list.
  styles.styles = {paragraph_style("A", "B", 1), paragraph_style("B", "A", 2), paragraph_style("C", "Missing", 3),
                   paragraph_style("A", std::nullopt, 4)};  // a second A: the first wins
  // The chain runs from the named style towards its root, while merging goes the other way.
  EXPECT_EQ(chain_ids(collect_style_based_on_chain("A", styles)), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(chain_ids(collect_style_based_on_chain("C", styles)), (std::vector<std::string>{"C"}));
  // An unknown starting style gives an empty chain, not an error.
  EXPECT_TRUE(collect_style_based_on_chain("Missing", styles).empty());
  // B's properties first, then A's: A wins.
  EXPECT_EQ(resolve_style_chain_properties("A", styles, nullptr).ind_left, twips(1));
  // Style ids are case-sensitive.
  EXPECT_TRUE(collect_style_based_on_chain("a", styles).empty());
}

// The order of paragraph resolution: defaults, base, style chain (root first),
// numbering level, the paragraph's own; with and without the cache.
TEST(ParagraphProperties, LayerOrder) {
  LayoutInput input;
  oxml::CT_DocDefaults defaults;
  oxml::CT_PPr d;
  d.space_after = twips(160);
  d.ind_right = twips(10);
  d.line_spacing = twips(259);
  defaults.paragraph_properties = d;
  input.styles.doc_defaults = defaults;
  oxml::CT_Style normal = paragraph_style("Normal", std::nullopt, 100);
  // This flag, not the id, makes it the style of paragraphs that name none.
  normal.is_default = true;
  oxml::CT_Style heading = paragraph_style("Heading", "Normal", 200);
  heading.paragraph_properties->keep_next = true;
  oxml::CT_Tabs heading_tabs;
  // Two stops here against one in the paragraph below, so the count tells replacing from merging.
  heading_tabs.tabs.resize(2);
  heading.paragraph_properties->tabs = heading_tabs;
  // Its left indent is 0 and set, so the numbering level's 720 can show only if the level lies
  // above the style.
  oxml::CT_Style list = paragraph_style("List", std::nullopt, 0);
  list.paragraph_properties->num_id = 5;
  input.styles.styles = {normal, heading, list};

  oxml::CT_Numbering numbering;
  oxml::CT_AbstractNum abstract;
  abstract.abstract_num_id = 9;
  oxml::CT_Lvl level;
  level.ilvl = 0;
  oxml::CT_PPr level_ppr;
  level_ppr.ind_left = twips(720);
  level_ppr.ind_hanging = twips(360);
  level.p_pr = level_ppr;
  abstract.levels.push_back(level);
  numbering.abstract_nums.push_back(abstract);
  oxml::CT_Num num;
  // The lookup goes from num_id 5 on the style to this instance, then by abstract id 9 to the
  // level. The style names no level, and level 0 is used.
  num.num_id = 5;
  num.abstract_num_id = 9;
  numbering.nums.push_back(num);
  input.numbering = numbering;

  // Overlaps the defaults in both fields: 0 against 160 and 20 against 10.
  oxml::CT_PPr base;
  base.space_after = twips(0);
  base.ind_right = twips(20);

  for (const bool use_cache : {false, true}) {
    // A new cache for each pass, shared by the calls below. They differ in base, style and own
    // properties, so a cached result must not leak from one into another.
    detail::StyleCache cache;
    detail::StyleCache* c = use_cache ? &cache : nullptr;
    SCOPED_TRACE(use_cache);
    // No style named: the default paragraph style applies over the defaults.
    const oxml::CT_PPr plain = resolve_paragraph_properties(oxml::CT_P{}, input, nullptr, c);
    EXPECT_EQ(plain.ind_left, twips(100));
    EXPECT_EQ(plain.space_after, twips(160));
    EXPECT_EQ(plain.line_spacing, twips(259));
    // A cell's base lies between the defaults and the style.
    const oxml::CT_PPr in_cell = resolve_paragraph_properties(oxml::CT_P{}, input, &base, c);
    // A zero that is set counts as a value and replaces the default of 160.
    EXPECT_EQ(in_cell.space_after, twips(0));
    EXPECT_EQ(in_cell.ind_right, twips(20));
    // The chain: Heading over Normal; the paragraph's tabs replace the style's whole.
    oxml::CT_PPr own;
    own.style_id = "Heading";
    oxml::CT_Tabs own_tabs;
    own_tabs.tabs.resize(1);
    own.tabs = own_tabs;
    const oxml::CT_PPr heading_p =
        resolve_paragraph_properties(paragraph_of({}, own), input, nullptr, c);
    EXPECT_EQ(heading_p.ind_left, twips(200));
    EXPECT_EQ(heading_p.keep_next, true);
    ASSERT_TRUE(heading_p.tabs);
    EXPECT_EQ(heading_p.tabs->tabs.size(), 1u);
    // The numbering level named by the style: its indents, under the paragraph's own.
    oxml::CT_PPr listed;
    listed.style_id = "List";
    EXPECT_EQ(resolve_paragraph_properties(paragraph_of({}, listed), input, nullptr, c).ind_left, twips(720));
    listed.ind_left = twips(1440);
    const oxml::CT_PPr own_indent = resolve_paragraph_properties(paragraph_of({}, listed), input, nullptr, c);
    EXPECT_EQ(own_indent.ind_left, twips(1440));
    // Layers merge field by field: the paragraph sets only its left indent, so the level's hanging
    // indent remains.
    EXPECT_EQ(own_indent.ind_hanging, twips(360));
    // Instance 0 takes no level.
    listed.ind_left.reset();
    // The paragraph's 0 overrides the style's 5 and turns numbering off, which leaves the left
    // indent of the List style itself, 0.
    listed.num_id = 0;
    EXPECT_EQ(resolve_paragraph_properties(paragraph_of({}, listed), input, nullptr, c).ind_left, twips(0));
  }
}

TEST(ParagraphProperties, WithoutDefaultStyleOnlyDefaultsAndBaseApply) {
  LayoutInput input;
  // The id "Normal" has no meaning of its own; without the flag its indent of 100 must not reach
  // the result.
  input.styles.styles = {paragraph_style("Normal", std::nullopt, 100)};  // not flagged default
  oxml::CT_PPr base;
  base.ind_right = twips(20);
  const oxml::CT_PPr resolved = resolve_paragraph_properties(oxml::CT_P{}, input, &base);
  EXPECT_FALSE(resolved.ind_left);
  EXPECT_EQ(resolved.ind_right, twips(20));
}

// Some fields are left out of the merge: the target keeps its own style id and does not take over
// the outline level, autospacing or mark properties of the source.
TEST(MergeParagraphProperties, LeavesStyleIdOutlineAutospacingAndMarkAlone) {
  oxml::CT_PPr target;
  target.style_id = "Kept";
  oxml::CT_PPr source;
  source.style_id = "Other";
  source.outline_lvl = 1;
  source.before_autospacing = true;
  source.rpr = oxml::CT_RPr{};
  source.jc = oxml::ST_Jc::Center;
  source.widow_control = false;
  merge_paragraph_properties(target, source);
  EXPECT_EQ(target.style_id, "Kept");
  EXPECT_FALSE(target.outline_lvl);
  EXPECT_FALSE(target.before_autospacing);
  EXPECT_FALSE(target.rpr);
  EXPECT_EQ(target.jc, oxml::ST_Jc::Center);
  // False is a value that is set, so it is copied like any other.
  EXPECT_EQ(target.widow_control, false);
}

// Run resolution: defaults, the paragraph style's chain, then the character style's,
// a paragraph style named as run style going through its link.
TEST(RunProperties, StyleLayersAndLinks) {
  oxml::CT_Styles styles;
  oxml::CT_DocDefaults defaults;
  defaults.run_properties = rpr_font("Carlito", 22);
  // Each kern value marks its layer: 2 for the defaults, 32 for the heading and 0 for Emphasis.
  defaults.run_properties->kern = oxml::HalfPoint{2};
  styles.doc_defaults = defaults;
  oxml::CT_Style normal = style(ST_StyleType::Paragraph, "Normal");
  normal.is_default = true;
  oxml::CT_RPr normal_rpr;
  normal_rpr.sz = oxml::HalfPoint{24};
  normal.run_properties = normal_rpr;
  oxml::CT_Style heading = style(ST_StyleType::Paragraph, "Heading1", "Normal");
  // Followed when the heading is named as a run style; its own bold and size stay out of the run
  // then.
  heading.linked_style = "Heading1Char";
  oxml::CT_RPr heading_rpr;
  heading_rpr.bold = true;
  heading_rpr.sz = oxml::HalfPoint{32};
  heading_rpr.kern = oxml::HalfPoint{32};
  heading.run_properties = heading_rpr;
  oxml::CT_Style emphasis_base = style(ST_StyleType::Character, "Base");
  oxml::CT_RPr base_rpr;
  base_rpr.color = "FF0000";
  base_rpr.italic = true;
  emphasis_base.run_properties = base_rpr;
  oxml::CT_Style emphasis = style(ST_StyleType::Character, "Emphasis", "Base");
  oxml::CT_RPr emphasis_rpr;
  // An explicit false, needed to undo the italic of Base, since an unset field would let it
  // through.
  emphasis_rpr.italic = false;
  emphasis_rpr.kern = oxml::HalfPoint{0};
  emphasis.run_properties = emphasis_rpr;
  oxml::CT_Style heading_char = style(ST_StyleType::Character, "Heading1Char");
  oxml::CT_RPr heading_char_rpr;
  heading_char_rpr.caps = true;
  heading_char.run_properties = heading_char_rpr;
  oxml::CT_Style table = style(ST_StyleType::Table, "Grid");
  // Given the heading's bold and size so that a table style wrongly applied to a run would show.
  table.run_properties = heading_rpr;
  styles.styles = {normal, heading, emphasis_base, emphasis, heading_char, table};

  for (const bool use_cache : {false, true}) {
    detail::StyleCache cache;
    detail::StyleCache* c = use_cache ? &cache : nullptr;
    const oxml::CT_RPr plain = resolve_run_style_properties(std::nullopt, std::nullopt, styles, c);
    // No style is named, yet the default paragraph style applies: Normal's 24 replaces the default
    // 22.
    EXPECT_EQ(plain.sz, oxml::HalfPoint{24});
    EXPECT_EQ(plain.font_ascii, "Carlito");
    EXPECT_EQ(plain.kern, oxml::HalfPoint{2});
    EXPECT_EQ(resolve_run_style_properties("Heading1", std::nullopt, styles, c).kern, oxml::HalfPoint{32});
    const oxml::CT_RPr in_heading = resolve_run_style_properties("Heading1", "Emphasis", styles, c);
    // The size passes through three layers, 22, 24 and 32, and Emphasis sets none, so the
    // heading's stays.
    EXPECT_EQ(in_heading.sz, oxml::HalfPoint{32});
    EXPECT_EQ(in_heading.bold, true);
    EXPECT_EQ(in_heading.italic, false);  // Emphasis over Base
    // Comes from Base, as Emphasis sets no colour: the character style's chain is followed as
    // well.
    EXPECT_EQ(in_heading.color, "FF0000");
    EXPECT_EQ(in_heading.kern, oxml::HalfPoint{0});  // the character style's, over the heading's
    // A paragraph style as run style: its linked character style, not its own set.
    const oxml::CT_RPr linked = resolve_run_style_properties(std::nullopt, "Heading1", styles, c);
    EXPECT_EQ(linked.caps, true);
    EXPECT_FALSE(linked.bold);
    // A table style or a missing one adds nothing.
    EXPECT_EQ(resolve_run_style_properties(std::nullopt, "Grid", styles, c), plain);
    EXPECT_EQ(resolve_run_style_properties(std::nullopt, "Nothing", styles, c), plain);
  }
}

}  // namespace style_resolution_test
}  // namespace tavro::layout

/*
 * Checks how a table's formatting is put together from its style chain, its own properties and the
 * conditional formats for parts of the table. A chain runs from the table's style to its furthest
 * base, and formatting is applied in the opposite direction, so the nearer style wins. Look flags
 * and a cell's position give an ordered list of regions, and each style of the chain applies its
 * formats in that order. The tests take these steps one at a time and then run them together on a
 * two-style chain.
 */
#include "layout/table/table_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace table_style_test {

using namespace tavro;
using namespace tavro::layout;

// The type must be Table, since the functions under test look for table styles. The id is also
// what other styles name in based_on.
oxml::CT_Style table_style(std::string id, std::optional<std::string> based_on = std::nullopt, bool is_default = false) {
  oxml::CT_Style s;
  s.style_type = oxml::ST_StyleType::Table;
  s.style_id = std::move(id);
  s.based_on = std::move(based_on);
  s.is_default = is_default;
  return s;
}

oxml::CT_Shd fill(std::string colour) {
  oxml::CT_Shd shd;
  shd.fill = std::move(colour);
  return shd;
}

// The type is a plain string such as "firstRow" and has to match a region name exactly for the
// format to apply. The cell properties are created first because shading sits inside that
// optional.
oxml::CT_TblStylePr conditional(std::string type, std::string colour) {
  oxml::CT_TblStylePr c;
  c.override_type = std::move(type);
  c.cell_properties.emplace().shading = fill(std::move(colour));
  return c;
}

// A chain holds pointers into the styles, so turning it into ids makes it comparable and leaves
// nothing that depends on the style list staying unchanged.
std::vector<std::string> ids(const std::vector<const oxml::CT_Style*>& chain) {
  std::vector<std::string> out;
  for (const oxml::CT_Style* s : chain) out.push_back(s->style_id);
  return out;
}

// A chain lists the starting style first. Following A to B leads back to A, which is already in
// it, so it ends as {A, B}. A base that does not exist ends the chain without an error, and an
// unknown start gives an empty one.
TEST(TableStyle, Chains) {
  oxml::CT_Styles styles;
  styles.styles = {table_style("A", "B"), table_style("B", "A"), table_style("C", "missing"), table_style("D")};
  EXPECT_EQ(ids(resolve_table_style_chain(styles, "A")), (std::vector<std::string>{"A", "B"}));  // a cycle stops
  EXPECT_EQ(ids(resolve_table_style_chain(styles, "C")), (std::vector<std::string>{"C"}));
  EXPECT_TRUE(resolve_table_style_chain(styles, "nothing").empty());

  // A table without a style takes the default table style; a missing style keeps its id.
  oxml::CT_Tbl table;
  EXPECT_FALSE(table_style_start_id(table, styles));
  // This may move the styles in memory and so invalidate pointers from earlier chains, which is
  // why those were read at once above.
  styles.styles.push_back(table_style("Grid", std::nullopt, true));
  EXPECT_EQ(table_style_start_id(table, styles), "Grid");
  table.properties.emplace().style_id = "Absent";
  oxml::CT_TblPr effective = effective_table_properties(table, styles);
  EXPECT_EQ(effective.style_id, "Absent");
}

// The style chain from its furthest base, then the table's own properties: a table's
// own width and justification win over its style's.
TEST(TableStyle, EffectivePropertiesOverlayBaseThenStyleThenOwn) {
  oxml::CT_Styles styles;
  oxml::CT_Style base = table_style("Base");
  base.table_properties.emplace().jc = oxml::ST_Jc::Right;
  base.table_properties->cell_margin.emplace().left = oxml::Twips{200};
  base.table_properties->cell_margin->top = oxml::Twips{40};
  oxml::CT_Style derived = table_style("Derived", "Base");
  derived.table_properties.emplace().cell_margin.emplace().left = oxml::Twips{100};
  derived.table_properties->width = oxml::CT_TblWidth{2500, "pct", {}, std::nullopt};
  styles.styles = {base, derived};
  oxml::CT_Tbl table;
  table.properties.emplace().style_id = "Derived";
  table.properties->jc = oxml::ST_Jc::Center;
  oxml::CT_TblPr effective = effective_table_properties(table, styles);
  EXPECT_EQ(effective.jc, oxml::ST_Jc::Center);
  ASSERT_TRUE(effective.width);
  EXPECT_EQ(effective.width->w, 2500);
  ASSERT_TRUE(effective.cell_margin);
  // Cell margins merge side by side and not as a set: Derived gives only the left one, 100, which
  // replaces Base's 200, while the top one, 40, still comes through from Base.
  EXPECT_EQ(effective.cell_margin->left->value, 100);
  EXPECT_EQ(effective.cell_margin->top->value, 40);
}

// Borders behave differently from cell margins. Derived has none, so the search goes on to Base
// and finds its top edge.
TEST(TableStyle, TableBordersComeFromTheFirstStyleOfTheChainWithBorders) {
  oxml::CT_Styles styles;
  oxml::CT_Style base = table_style("Base");
  base.table_properties.emplace().borders.emplace().top = oxml::CT_BorderEdge{oxml::ST_Border::Single, 8u};
  styles.styles = {base, table_style("Derived", "Base")};
  oxml::CT_TblPr effective;
  effective.style_id = "Derived";
  auto borders = table_borders(effective, styles);
  ASSERT_TRUE(borders);
  EXPECT_EQ(borders->top->sz, 8u);
  // The table's own borders replace the style's as a whole. They name only the bottom edge, so
  // Base's top edge is gone and not merged in.
  effective.borders.emplace().bottom = oxml::CT_BorderEdge{oxml::ST_Border::Double};
  borders = table_borders(effective, styles);
  EXPECT_FALSE(borders->top);
  EXPECT_TRUE(borders->bottom);
}

// The value is a hexadecimal bit mask, and explicit attributes are laid over it. 04A0 is 0400 +
// 0080 + 0020, which sets the sixth, third and first flag; +0240 is 0200 + 0040, the fifth and
// second.
TEST(TableStyle, LookFlags) {
  struct Case {
    const char* name;
    std::optional<oxml::CT_TblLook> look;
    TableLookFlags expected;
  };
  oxml::CT_TblLook hex;
  hex.val = "04A0";
  oxml::CT_TblLook unreadable;
  unreadable.val = "zz";
  // An unreadable value counts as no bits, but it must not discard the explicit attributes beside
  // it.
  unreadable.first_row = true;
  oxml::CT_TblLook signed_value;
  signed_value.val = "+0240";
  oxml::CT_TblLook too_large;
  too_large.val = "10000";
  oxml::CT_TblLook explicit_over_bits;
  explicit_over_bits.val = "0020";
  // Bit 0020 alone would switch the first row on, so the explicit false has to be applied after
  // the bits.
  explicit_over_bits.first_row = false;
  const Case cases[] = {
      {"no look", std::nullopt, {}},
      {"04A0", hex, {true, false, true, false, false, true}},
      {"unreadable val, explicit first row", unreadable, {true, false, false, false, false, false}},
      {"leading plus", signed_value, {false, true, false, false, true, false}},
      {"above FFFF is unreadable", too_large, {}},
      {"an explicit flag beats its bit", explicit_over_bits, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(table_look_flags(c.look), c.expected);
  }
}

// The order of the names matters as much as the set, because later regions override earlier ones:
// whole table, bands, column, row, corner.
TEST(TableStyle, Regions) {
  using Names = std::vector<std::string_view>;
  const TableLookFlags none;
  TableLookFlags header_look;
  header_look.first_row = true;
  header_look.first_column = true;
  header_look.last_column = true;
  header_look.last_row = true;
  struct Case {
    const char* name;
    TableLookFlags look;
    CellRegionInput where;
    Names expected;
  };
  // The input is row, row count, column, column count, then the row's and the cell's cnfStyle.
  // Bands count from 0 with the header included, so row 0 is band1Horz even when firstRow applies,
  // and row 2 is band1Horz again. In cnfStyle, position 8 is counted from 0, and a set digit adds
  // its region whatever the cell's place or the look flags say.
  const Case cases[] = {
      {"no look: bands alternate from row and column 0", none, {0, 3, 0, 3, "", ""},
       {"wholeTable", "band1Horz", "band1Vert"}},
      {"odd row, odd column", none, {1, 3, 1, 3, "", ""}, {"wholeTable", "band2Horz", "band2Vert"}},
      {"first row and column: the north-west corner", header_look, {0, 3, 0, 3, "", ""},
       {"wholeTable", "band1Horz", "band1Vert", "firstCol", "firstRow", "nwCell"}},
      {"last row, last column", header_look, {2, 3, 2, 3, "", ""},
       {"wholeTable", "band1Horz", "band1Vert", "lastCol", "lastRow", "seCell"}},
      {"a span over the last columns starting before them is not the last column", header_look,
       {1, 3, 1, 3, "", ""}, {"wholeTable", "band2Horz", "band2Vert"}},
      {"cnfStyle position 8 gives nwCell even in the last row", none, {2, 3, 1, 3, "", "000000001000"},
       {"wholeTable", "band1Horz", "band2Vert", "nwCell"}},
      {"the row's cnfStyle counts for its cells", none, {1, 3, 1, 3, "100000000000", ""},
       {"wholeTable", "band2Horz", "band2Vert", "firstRow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cell_regions(c.look, c.where), c.expected);
  }
}

// A derived style applies after its base, regions after the whole table and in region
// order; two formats of one type both apply, the later winning.
TEST(TableStyle, CellFormatOrder) {
  oxml::CT_Styles styles;
  oxml::CT_Style base = table_style("Base");
  base.table_properties.emplace().shading = fill("111111");
  base.table_style_overrides = {conditional("firstRow", "222222")};
  oxml::CT_Style derived = table_style("Derived", "Base");
  derived.table_style_overrides = {conditional("band1Horz", "333333"), conditional("band1Horz", "444444")};
  oxml::CT_TblStylePr bordered;
  bordered.override_type = "wholeTable";
  bordered.table_properties.emplace().borders.emplace().left = oxml::CT_BorderEdge{oxml::ST_Border::Single};
  // As a wholeTable format this edge reaches both rows tested below, whichever band or header
  // region they are in.
  derived.table_style_overrides.push_back(bordered);
  oxml::CT_PPr centred;
  centred.jc = oxml::ST_Jc::Center;
  derived.paragraph_properties = centred;
  styles.styles = {base, derived};
  oxml::CT_TblPr effective;
  effective.style_id = "Derived";
  const auto chain = cell_style_chain(effective, styles);
  TableLookFlags look;
  // Without this flag the base's firstRow format would not take part, and the first case would no
  // longer show that the derived style beats it.
  look.first_row = true;

  struct Case {
    const char* name;
    CellRegionInput where;
    std::string shading;
  };
  // In row 0 Base alone would end at 222222, but Derived applies after all of Base, and its two
  // band1Horz formats run in turn: 333333, then 444444. Row 1 is in band2Horz, which no style
  // formats, so Base's 111111 remains.
  const Case cases[] = {
      {"first row: the derived band beats the base's first row", {0, 2, 0, 2, "", ""}, "444444"},
      {"second row: no band1Horz, the base's whole table", {1, 2, 0, 2, "", ""}, "111111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellStyleFormat format = cell_style_format(chain, look, c.where);
    ASSERT_TRUE(format.shading);
    EXPECT_EQ(format.shading->fill, c.shading);
    ASSERT_TRUE(format.borders);
    EXPECT_TRUE(format.borders->left);
    ASSERT_TRUE(format.paragraph_properties);
    EXPECT_EQ(format.paragraph_properties->jc, oxml::ST_Jc::Center);
  }
  // No style at all: nothing.
  CellStyleFormat empty = cell_style_format({}, look, {0, 1, 0, 1, "", ""});
  EXPECT_FALSE(empty.shading || empty.borders || empty.paragraph_properties);
}

}  // namespace table_style_test

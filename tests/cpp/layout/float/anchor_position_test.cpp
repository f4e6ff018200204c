// Where floating objects land: each relativeFrom of both axes, with an offset and with
// every alignment.
#include "layout/float/anchor_position.h"

#include <gtest/gtest.h>

#include <optional>

namespace anchor_position_test {

using namespace tavro;
using namespace tavro::layout;
using oxml::ST_AlignH;
using oxml::ST_AlignV;
using oxml::ST_RelFromH;
using oxml::ST_RelFromV;

// A Letter page: margins left 90, right 72, top 72, bottom 54; the paragraph starts
// 100 below the top margin with a left indent of 36. The object is 100 by 50.
PageGeometry anchor_test_page() {
  // Only the left and bottom margins are set; the page size and the other two margins are the
  // defaults of PageGeometry. The expected numbers below depend on those defaults.
  PageGeometry g;
  g.left = 90;
  g.bottom = 54;
  return g;
}

AnchorRecord anchor_test_record() {
  AnchorRecord r;
  r.width = 100;
  r.height = 50;
  // Both offsets are nonzero, so a case with an alignment also shows that the offset is ignored:
  // centred on the page, x is (612 - 100) / 2 = 256, not 266.
  r.offset_x = 10;
  r.offset_y = 20;
  return r;
}

// Character adds the indent: 90 + 36 + 10 = 136. Right alignment in the text area gives 90 + 450 -
// 100 = 440. Centred in the right margin, the object is wider than the band and starts left of it:
// 540 + (72 - 100) / 2 = 526. Inside acts as left and Outside as right.
TEST(PositionAnchoredObject, HorizontalOriginsAndAlignments) {
  struct Case {
    ST_RelFromH from;
    std::optional<ST_AlignH> align;
    double x;
  };
  const Case cases[] = {
      // origin + offset
      {ST_RelFromH::Page, std::nullopt, 10},
      {ST_RelFromH::LeftMargin, std::nullopt, 10},
      {ST_RelFromH::Margin, std::nullopt, 100},
      {ST_RelFromH::Column, std::nullopt, 100},
      {ST_RelFromH::Character, std::nullopt, 136},
      {ST_RelFromH::InsideMargin, std::nullopt, 100},
      {ST_RelFromH::RightMargin, std::nullopt, 550},
      {ST_RelFromH::OutsideMargin, std::nullopt, 550},
      // alignments over the extent (page 612; text 450 from 90; right margin 72 from 540)
      {ST_RelFromH::Page, ST_AlignH::Center, 256},
      {ST_RelFromH::Page, ST_AlignH::Right, 512},
      {ST_RelFromH::Margin, ST_AlignH::Left, 90},
      {ST_RelFromH::Margin, ST_AlignH::Center, 265},
      {ST_RelFromH::Margin, ST_AlignH::Right, 440},
      {ST_RelFromH::Margin, ST_AlignH::Inside, 90},
      {ST_RelFromH::Margin, ST_AlignH::Outside, 440},
      {ST_RelFromH::RightMargin, ST_AlignH::Center, 526},
      {ST_RelFromH::InsideMargin, ST_AlignH::Right, 80},  // extent L from L
  };
  for (const Case& c : cases) {
    AnchorRecord r = anchor_test_record();
    r.relative_h = c.from;
    r.align_h = c.align;
    // The last two arguments are the paragraph's left indent and its distance below the top
    // margin.
    const text::Rect rect = position_anchored_object(r, anchor_test_page(), 36, 100);
    // In the failure message -1 stands for no alignment.
    EXPECT_DOUBLE_EQ(rect.x, c.x) << static_cast<int>(c.from) << " " << (c.align ? static_cast<int>(*c.align) : -1);
    EXPECT_DOUBLE_EQ(rect.width, 100);
  }
}

// Paragraph and Line share an origin: 72 + 100 + 20 = 192, or 172 once Top drops the offset.
// Bottom in the body gives 72 + 666 - 50 = 688, and the centre of the bottom margin is 738 + (54 -
// 50) / 2 = 740. Inside acts as top and Outside as bottom.
TEST(PositionAnchoredObject, VerticalOriginsAndAlignments) {
  struct Case {
    ST_RelFromV from;
    std::optional<ST_AlignV> align;
    double y;
  };
  // Page 792; body 666 from 72; bottom margin 54 from 738.
  const Case cases[] = {
      {ST_RelFromV::Page, std::nullopt, 20},
      {ST_RelFromV::TopMargin, std::nullopt, 20},
      {ST_RelFromV::Paragraph, std::nullopt, 192},
      {ST_RelFromV::Line, std::nullopt, 192},
      {ST_RelFromV::BottomMargin, std::nullopt, 758},
      {ST_RelFromV::OutsideMargin, std::nullopt, 758},
      {ST_RelFromV::Margin, std::nullopt, 92},
      {ST_RelFromV::InsideMargin, std::nullopt, 92},
      {ST_RelFromV::Page, ST_AlignV::Center, 371},
      {ST_RelFromV::Page, ST_AlignV::Bottom, 742},
      {ST_RelFromV::Margin, ST_AlignV::Top, 72},
      {ST_RelFromV::Margin, ST_AlignV::Bottom, 688},
      {ST_RelFromV::Margin, ST_AlignV::Inside, 72},
      {ST_RelFromV::Margin, ST_AlignV::Outside, 688},
      {ST_RelFromV::Paragraph, ST_AlignV::Top, 172},
      {ST_RelFromV::BottomMargin, ST_AlignV::Center, 740},
  };
  for (const Case& c : cases) {
    AnchorRecord r = anchor_test_record();
    r.relative_v = c.from;
    r.align_v = c.align;
    const text::Rect rect = position_anchored_object(r, anchor_test_page(), 36, 100);
    EXPECT_DOUBLE_EQ(rect.y, c.y) << static_cast<int>(c.from) << " " << (c.align ? static_cast<int>(*c.align) : -1);
    EXPECT_DOUBLE_EQ(rect.height, 50);
  }
}

// All values differ, so two swapped fields would show. Position and size come from the rectangle
// passed in, not from the record's own 100 by 50.
TEST(PositionAnchoredObject, FloatRectCarriesDistancesAndWrap) {
  AnchorRecord r = anchor_test_record();
  r.dist_top = 1;
  r.dist_bottom = 2;
  r.dist_left = 3;
  r.dist_right = 4;
  r.wrap = oxml::WrapType::Tight;
  EXPECT_EQ(float_rect_of(r, {5, 6, 7, 8}), (FloatRect{5, 6, 7, 8, 1, 2, 3, 4, oxml::WrapType::Tight}));
  EXPECT_FALSE(is_paragraph_relative(r));
  // Line counts as paragraph-relative too, since its origin moves with the paragraph.
  r.relative_v = ST_RelFromV::Line;
  EXPECT_TRUE(is_paragraph_relative(r));
}

}  // namespace anchor_position_test

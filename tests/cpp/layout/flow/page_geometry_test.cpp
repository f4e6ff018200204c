/*
 * Checks how page size, margins, section start and title page are read from section properties,
 * with defaults for whatever is absent.
 */
#include "layout/flow/page_geometry.h"

#include <gtest/gtest.h>

namespace page_geometry_test {

using namespace tavro::layout;

TEST(PageGeometry, DefaultsAndTwips) {
  EXPECT_EQ(page_geometry_of(nullptr), PageGeometry{});
  tavro::oxml::CT_SectPr section;
  section.page_width = tavro::oxml::Twips{11906};
  section.margin_left = tavro::oxml::Twips{1134};
  PageGeometry g = page_geometry_of(&section);
  // A twip is a twentieth of a point: 11906 / 20 = 595.3 and 1134 / 20 = 56.7. The unset height
  // and right margin keep 792 and 72.
  EXPECT_DOUBLE_EQ(g.width, 595.3);
  EXPECT_DOUBLE_EQ(g.left, 56.7);
  EXPECT_DOUBLE_EQ(g.height, 792);
  EXPECT_DOUBLE_EQ(g.text_width(), 595.3 - 56.7 - 72);
  EXPECT_EQ(section_start_of(nullptr), SectionStart::NextPage);
  section.section_type = tavro::oxml::ST_SectionType::NextColumn;
  // A next-column start is treated as a new page.
  EXPECT_EQ(section_start_of(&section), SectionStart::NextPage);
  section.section_type = tavro::oxml::ST_SectionType::OddPage;
  EXPECT_EQ(section_start_of(&section), SectionStart::OddPage);
  EXPECT_FALSE(title_page_of(&section));
  section.title_pg = true;
  EXPECT_TRUE(title_page_of(&section));
}

}  // namespace page_geometry_test

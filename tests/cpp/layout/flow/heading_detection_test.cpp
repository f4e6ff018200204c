/*
 * Checks how a heading level is found for a paragraph, first from its style id and then from the
 * name of the style that id refers to.
 */
#include "layout/flow/heading_detection.h"

#include <gtest/gtest.h>

namespace heading_detection_test {

using namespace tavro::oxml;
using tavro::layout::heading_level_of;

CT_P styled(const std::string& style_id) {
  CT_P p;
  p.properties.emplace().style_id = style_id;
  return p;
}

TEST(HeadingDetection, ByStyleIdThenByStyleName) {
  CT_Styles styles;
  CT_Style title;
  title.style_id = "Title";
  title.name = "heading 2";
  CT_Style capital;
  capital.style_id = "Caps";
  capital.name = "Heading 2";
  styles.styles = {title, capital};
  struct Case {
    const char* id;
    std::optional<std::uint32_t> level;
  };
  // "Heading1" needs no style definition, and only levels 1 to 9 count, though a plus sign is
  // accepted. "Title" gets 2 through its name, while "Caps" fails because the name match is
  // case-sensitive.
  const Case cases[] = {{"Heading1", 1}, {"Heading9", 9}, {"Heading10", std::nullopt}, {"Heading0", std::nullopt},
                        {"Heading+3", 3}, {"Heading-1", std::nullopt}, {"Heading", std::nullopt},
                        {"Title", 2},     {"Caps", std::nullopt},      {"Missing", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(heading_level_of(styled(c.id), styles), c.level) << c.id;
  EXPECT_EQ(heading_level_of(CT_P{}, styles), std::nullopt);
}

}  // namespace heading_detection_test

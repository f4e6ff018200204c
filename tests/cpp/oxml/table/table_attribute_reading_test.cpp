// Tests of src/oxml/table/table_attribute_reading.cpp.
#include "oxml/table/table_attribute_reading.h"

#include <gtest/gtest.h>

namespace tavro::oxml {
namespace table_attribute_reading_test {

TEST(TableShading, WordAttributesOnlyTheRestKept) {
  auto shd = read_shading_attributes(
      "w:shd w:val=\"pct25\" w:color=\"auto\" w:fill=\"FF0000\" w:themeFill=\"accent1\" fill=\"00FF00\"", {"w"}, {});
  ASSERT_TRUE(shd);
  EXPECT_EQ(shd->val, "pct25");
  EXPECT_EQ(shd->color, "auto");
  EXPECT_EQ(shd->fill, "FF0000");
  EXPECT_EQ(shd->extra_attributes,
            (std::vector<ExtraAttribute>{{"w:themeFill", "accent1", true}, {"fill", "00FF00", false}}));

  auto bare = read_shading_attributes("w:shd", {"w"}, {});
  ASSERT_TRUE(bare);
  CT_Shd without_val;
  without_val.val_absent = true;  // so that it is written without one
  EXPECT_EQ(*bare, without_val);
  EXPECT_EQ(bare->val, "clear");

  auto bad = read_shading_attributes("w:shd w:val=\"a\" w:val=\"b\"", {"w"}, {});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), xml::OxmlError::Kind::XmlAttr);
}

TEST(AnyValAttribute, FirstValWhateverItsPrefix) {
  struct Case {
    std::string_view tag;
    std::optional<std::string> val;
  };
  const Case cases[] = {
      {"w:jc val=\"center\"", "center"},
      {"w:jc x:val=\"left\" w:val=\"right\"", "left"},
      {"w:jc xmlns:val=\"urn:v\" w:val=\"end\"", "end"},
      {"w:jc w:value=\"end\"", std::nullopt},
      {"w:jc", std::nullopt},
      {"w:jc w:val=\"a&amp;b\"", "a&b"},
  };
  for (const Case& c : cases) {
    auto r = read_any_val_attribute(c.tag);
    ASSERT_TRUE(r) << c.tag;
    EXPECT_EQ(*r, c.val) << c.tag;
  }
  auto beyond = collect_attributes_beyond_any_val("w:cnfStyle x:val=\"1\" w:val=\"2\" w:firstRow=\"1\"", {"w"}, {});
  ASSERT_TRUE(beyond);
  EXPECT_EQ(*beyond, (std::vector<ExtraAttribute>{{"w:val", "2", true}, {"w:firstRow", "1", true}}));
}

}  // namespace table_attribute_reading_test
}  // namespace tavro::oxml

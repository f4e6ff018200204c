// Tests of src/oxml/table/table_attribute_reading.cpp.
#include "oxml/table/table_attribute_reading.h"

#include <gtest/gtest.h>

#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/tricky_start_tags.h"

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

// The reader in two walks, as it once was: every value decoded and the Word val, color
// and fill taken, then the rest collected from the tag again.
Result<CT_Shd, xml::OxmlError> shading_in_two_walks(std::string_view tag, const WordPrefixScope& scope,
                                                   const std::vector<NamespaceBinding>& bindings) {
  CT_Shd shd{.val_absent = true};
  TAVRO_TRY(detail::for_each_decoded_attribute(tag, [&](const xml::Attribute& a, std::string value) -> detail::AttributeStep {
    // No two of the three names are one attribute's: their order here does not matter.
    if (is_word_attribute(a.name, "fill", scope)) {
      shd.fill = std::move(value);
    } else if (is_word_attribute(a.name, "color", scope)) {
      shd.color = std::move(value);
    } else if (is_word_attribute(a.name, "val", scope)) {
      shd.val = std::move(value);
      shd.val_absent = false;
    }
    return Ok{};
  }));
  TAVRO_ASSIGN_OR_RETURN(shd.extra_attributes, collect_extra_attributes(tag, scope, bindings, {"val", "color", "fill"}));
  return shd;
}

// The tricky tags and the typed attribute tags, read by the single walk and by the two
// walks it replaced: the same model, or the same first error.
TEST(TableShading, ReadsAsItsTwoWalks) {
  tavro::testing::expect_tricky_readings_alike(read_shading_attributes, shading_in_two_walks);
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

// Tests of src/oxml/table/table_look.cpp.
#include "oxml/table/table_look.h"

#include <gtest/gtest.h>

namespace tavro::oxml {
namespace table_look_test {

TEST(TableLook, FlagsValAndKeptAttributes) {
  auto look = read_table_look("w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"true\" "
                              "w:lastColumn=\"off\" w:noHBand=\"on\" w:noVBand=\"yes\" x:y=\"z\"",
                              {"w"}, {{"x", "urn:x"}});
  ASSERT_TRUE(look);
  EXPECT_EQ(look->val, "04A0");
  EXPECT_EQ(look->first_row, true);
  EXPECT_EQ(look->last_row, false);
  EXPECT_EQ(look->first_column, true);
  EXPECT_EQ(look->last_column, false);
  EXPECT_EQ(look->no_h_band, true);
  EXPECT_FALSE(look->no_v_band);  // "yes" is no on/off token: absent, kept as written
  EXPECT_EQ(look->extra_attributes, (std::vector<ExtraAttribute>{{"x:y", "z", false},
                                                                  {"xmlns:x", "urn:x", false},
                                                                  {"w:noVBand", "yes", true}}));
}

TEST(TableLook, LenientAttributes) {
  // A repeated attribute overwrites; a malformed one ends the reading without error.
  auto repeated = read_table_look("w:tblLook w:firstRow=\"1\" w:firstRow=\"0\"", {"w"}, {});
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->first_row, false);
  auto settled = read_table_look("w:tblLook w:noHBand=\"maybe\" w:noHBand=\"1\"", {"w"}, {});
  ASSERT_TRUE(settled);
  EXPECT_EQ(settled->no_h_band, true);
  EXPECT_TRUE(settled->extra_attributes.empty());  // the later value decides; nothing doubles it
  auto malformed = read_table_look("w:tblLook w:val=\"04A0\" o:x=\"1\" w:firstRow=1 w:lastRow=\"1\"", {"w"}, {});
  ASSERT_TRUE(malformed);
  EXPECT_EQ(malformed->val, "04A0");
  EXPECT_FALSE(malformed->first_row);
  EXPECT_FALSE(malformed->last_row);
  EXPECT_EQ(malformed->extra_attributes, (std::vector<ExtraAttribute>{{"o:x", "1", false}}));
  // Values must decode, even those that are not used.
  auto utf8 = read_table_look("w:tblLook other=\"\xc3\"", {"w"}, {});
  ASSERT_FALSE(utf8);
  EXPECT_EQ(utf8.error().kind(), xml::OxmlError::Kind::Utf8);
  // Unprefixed names are not the look's.
  auto unprefixed = read_table_look("w:tblLook firstRow=\"1\"", {"w"}, {});
  ASSERT_TRUE(unprefixed);
  EXPECT_FALSE(unprefixed->first_row);
  EXPECT_EQ(unprefixed->extra_attributes, (std::vector<ExtraAttribute>{{"firstRow", "1", false}}));
}

}  // namespace table_look_test
}  // namespace tavro::oxml

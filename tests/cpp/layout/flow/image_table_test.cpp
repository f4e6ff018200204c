/*
 * Checks that images are stored once per distinct content under a hash of their bytes, with
 * relationship ids mapped to those keys.
 */
#include "layout/flow/image_table.h"

#include <gtest/gtest.h>

namespace image_table_test {

using namespace tavro::layout;

LayoutImage image(const std::string& bytes, const std::string& type) { return {tavro::SharedBytes(bytes), type}; }

TEST(ImageTable, OneEntryPerDistinctContent) {
  std::unordered_map<std::string, LayoutImage> images = {
      {"rId2", image("same", "image/gif")}, {"rId1", image("same", "image/png")},
      {"rId3", image("other", "image/jpeg")}, {"rId4", image("", "image/png")}};
  ImageTable table = build_image_table(images);
  EXPECT_EQ(table.images_by_key.size(), 3u);  // empty, "same", "other"
  EXPECT_EQ(table.key_for("rId1"), table.key_for("rId2"));
  // The map has no order of its own, so "first" means the lowest id: rId1 gives image/png although
  // rId2 is listed earlier.
  EXPECT_EQ(table.entry(table.key_for("rId1")).format_hint, "image/png");  // the first id's hint
  EXPECT_EQ(table.key_for("rId1"), tavro::fnv1a_64("same"));
  EXPECT_EQ(table.key_for("rId4"), ImageTable::kEmptyKey);
  // Empty bytes share the reserved entry, and rId4's own type is not kept.
  EXPECT_EQ(table.entry(ImageTable::kEmptyKey).format_hint, "");
  EXPECT_EQ(table.key_for("rId99"), ImageTable::kEmptyKey);
  EXPECT_TRUE(build_image_table({}).images_by_key.contains(ImageTable::kEmptyKey));
}

}  // namespace image_table_test

/*
 * Checks that str_cat keeps the order of its pieces and a NUL inside a view of given length.
 */
#include "core/str_cat.h"

#include <gtest/gtest.h>

namespace tavro {
namespace str_cat_test {

TEST(StrCat, JoinsPiecesInOrder) {
  EXPECT_EQ(str_cat({}), "");
  EXPECT_EQ(str_cat({"a"}), "a");
  const std::string b = "b";
  EXPECT_EQ(str_cat({"a", b, std::string_view("c\0d", 3)}), std::string("abc\0d", 5));
}

}  // namespace str_cat_test
}  // namespace tavro

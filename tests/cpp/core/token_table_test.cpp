#include "core/token_table.h"

#include <gtest/gtest.h>

namespace tavro {
namespace token_table_test {

enum class Shade { Light, Dark };
constexpr std::array<std::string_view, 3> kNames = {"light", "dark", "dark"};

TEST(TokenTable, FindsTheFirstExactEntry) {
  static_assert(token_index(kNames, "dark") == 1);  // usable where a constant is needed
  EXPECT_EQ(token_index(kNames, "light"), 0u);
  EXPECT_EQ(token_index(kNames, "dark"), 1u);  // a repeated entry: the first one
  EXPECT_EQ(token_enum<Shade>(kNames, "dark"), Shade::Dark);
  for (std::string_view absent : {"Dark", "dar", "dark ", ""}) {
    EXPECT_EQ(token_index(kNames, absent), std::nullopt) << absent;
    EXPECT_EQ(token_enum<Shade>(kNames, absent), std::nullopt) << absent;
  }
}

}  // namespace token_table_test
}  // namespace tavro

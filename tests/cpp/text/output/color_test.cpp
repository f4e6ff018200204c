#include "text/output/color.h"

#include <gtest/gtest.h>

namespace tavro::text {
namespace color_test {

TEST(ColorFromHex, Table) {
  const Color red{1, 0, 0, 1}, black{0, 0, 0, 1};
  struct Case {
    const char* text;
    Color want;
  } cases[] = {
      // Leading "#" characters, any number of them.
      {"FF0000", red},
      {"#FF0000", red},
      {"##FF0000", red},
      {"ff0000", red},
      // Too short: black, the short form is not expanded.
      {"auto", black},
      {"", black},
      {"#FFF", black},
      {"12345", black},
      {"######", black},
      // Bytes after the sixth are ignored (no alpha is read).
      {"FF000080", red},
      // An unreadable pair is 0 on its own; a "+" sign is read.
      {"GG00FF", {0, 0, 1, 1}},
      {"+F0000", {15.0 / 255, 0, 0, 1}},
      {"-F0000", black},
      {"++0000", black},
      {"0x00FF", {0, 0, 1, 1}},
      {"808080", {128.0 / 255, 128.0 / 255, 128.0 / 255, 1}},
      // A character of several bytes across a cut: never fails.
      {"\xC3\xA9" "0000", black},
      {"F\xC3\xA9" "000", black},
  };
  for (const Case& c : cases) EXPECT_EQ(color_from_hex(c.text), c.want) << '"' << c.text << '"';
}

}  // namespace color_test
}  // namespace tavro::text

// Tests src/oxml/numbering/number_format.cpp.
#include "oxml/numbering/number_format.h"

#include <gtest/gtest.h>

namespace tavro::oxml {
namespace number_format_test {

using Kind = ST_NumberFormat::Kind;

TEST(NumberFormat, TokensConvertBothWays) {
  struct Case {
    std::string_view token;
    Kind kind;
  } cases[] = {
      {"decimal", Kind::Decimal},         {"upperRoman", Kind::UpperRoman},
      {"aiueoFullWidth", Kind::AiueoFullWidth}, {"decimalEnclosedCircleChinese", Kind::DecimalEnclosedCircleChinese},
      {"koreanDigital2", Kind::KoreanDigital2}, {"russianUpper", Kind::RussianUpper},
      {"none", Kind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    const ST_NumberFormat f = parse_number_format(c.token);
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_TRUE(f.other.empty());
    EXPECT_EQ(number_format_token(f), c.token);
  }
  // These two numbers pin the layout of the enumeration. The next test casts 0 up to kNamedCount -
  // 1 to Kind, so the named kinds must stay contiguous from 0; an enumerator inserted before one
  // of these shifts it and fails here.
  EXPECT_EQ(static_cast<int>(Kind::AiueoFullWidth), 20);
  EXPECT_EQ(static_cast<int>(Kind::None), 59);
}

TEST(NumberFormat, EveryNamedKindHasItsOwnToken) {
  // Going from index to token and back also proves the tokens distinct: if two kinds shared a
  // token, it would parse to one of them and the other index would fail.
  for (size_t i = 0; i < ST_NumberFormat::kNamedCount; ++i) {
    const ST_NumberFormat f{static_cast<Kind>(i), {}};
    const ST_NumberFormat back = parse_number_format(number_format_token(f));
    EXPECT_EQ(back, f) << i;
  }
}

TEST(NumberFormat, OtherTokensAreKeptAsWritten) {
  // Matching is exact: a capital letter, a trailing blank or a newline makes a known name an Other
  // token.
  for (std::string_view token : {"Decimal", "decimal ", "", "custom", "decimalEnclosedCircle ", "bullet\n"}) {
    SCOPED_TRACE(token);
    const ST_NumberFormat f = parse_number_format(token);
    EXPECT_EQ(f.kind, Kind::Other);
    EXPECT_EQ(f.other, token);
    EXPECT_EQ(number_format_token(f), token);
  }
}

}  // namespace number_format_test
}  // namespace tavro::oxml

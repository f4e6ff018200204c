// Tested by tests/cpp/oxml/numbering/number_format_test.cpp.
#include "oxml/numbering/number_format.h"

#include <array>

namespace tavro::oxml {
namespace {

// The position of a token is the value of its Kind, so both lists must keep the same order:
// "decimal" is 0, "none" 59. The size is fixed by kNamedCount; a token left out would shift those
// after it and leave an empty view at the end.
constexpr std::array<std::string_view, ST_NumberFormat::kNamedCount> kTokens = {
    "decimal", "upperRoman", "lowerRoman", "upperLetter", "lowerLetter", "ordinal",
    "cardinalText", "ordinalText", "hex", "chicago", "ideographDigital", "japaneseCounting",
    "aiueo", "iroha", "decimalFullWidth", "decimalHalfWidth", "japaneseLegal",
    "japaneseDigitalTenThousand", "decimalEnclosedCircle", "decimalFullWidth2",
    "aiueoFullWidth", "irohaFullWidth", "decimalZero", "bullet", "ganada", "chosung",
    "decimalEnclosedFullstop", "decimalEnclosedParen", "decimalEnclosedCircleChinese",
    "ideographEnclosedCircle", "ideographTraditional", "ideographZodiac",
    "ideographZodiacTraditional", "taiwaneseCounting", "ideographLegalTraditional",
    "taiwaneseCountingThousand", "taiwaneseDigital", "chineseCounting",
    "chineseLegalSimplified", "chineseCountingThousand", "koreanDigital", "koreanCounting",
    "koreanLegal", "koreanDigital2", "hebrew1", "arabicAlpha", "hebrew2", "arabicAbjad",
    "hindiVowels", "hindiConsonants", "hindiNumbers", "hindiCounting", "thaiLetters",
    "thaiNumbers", "thaiCounting", "vietnameseCounting", "numberInDash", "russianLower",
    "russianUpper", "none",
};
// Ties the enum to kNamedCount. It checks the count only, not that each token matches its
// enumerator.
static_assert(static_cast<size_t>(ST_NumberFormat::Kind::Other) == kTokens.size());

}  // namespace

ST_NumberFormat parse_number_format(std::string_view token) {
  for (size_t i = 0; i < kTokens.size(); ++i)
    if (kTokens[i] == token) return ST_NumberFormat{static_cast<ST_NumberFormat::Kind>(i), {}};
  return ST_NumberFormat{ST_NumberFormat::Kind::Other, std::string(token)};
}

std::string_view number_format_token(const ST_NumberFormat& format) {
  // Other must be handled first: its value, 60, is one past the last token.
  if (format.kind == ST_NumberFormat::Kind::Other) return format.other;
  return kTokens[static_cast<size_t>(format.kind)];
}

}  // namespace tavro::oxml

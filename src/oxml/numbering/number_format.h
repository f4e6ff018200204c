// ST_NumberFormat, the number format of a numbering level (`w:numFmt` `w:val`), with
// its conversions from and to the token text.
// Tested by tests/cpp/oxml/numbering/number_format_test.cpp.
//
// Sixty formats are named; every other token, the empty one included, is kept as
// written in `Other`, so reading a token and writing its value gives the same text.
// Tokens compare byte for byte: no case folding, no trimming.
//
//   ST_NumberFormat f = parse_number_format("lowerRoman");  // named LowerRoman
//   number_format_token(parse_number_format("Decimal")) == "Decimal"  // Other
//
// Parsing is a linear scan over the sixty tokens; the token lookup is constant time.
#ifndef TAVRO_OXML_NUMBERING_NUMBER_FORMAT_H_
#define TAVRO_OXML_NUMBERING_NUMBER_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tavro::oxml {

struct ST_NumberFormat {
  static constexpr std::string_view kXmlName = "w:numFmt";

  // The named formats, numbered 0 to 59 in schema order, then Other.
  enum class Kind : uint8_t {
    Decimal, UpperRoman, LowerRoman, UpperLetter, LowerLetter, Ordinal, CardinalText,
    OrdinalText, Hex, Chicago, IdeographDigital, JapaneseCounting, Aiueo, Iroha,
    DecimalFullWidth, DecimalHalfWidth, JapaneseLegal, JapaneseDigitalTenThousand,
    DecimalEnclosedCircle, DecimalFullWidth2, AiueoFullWidth, IrohaFullWidth, DecimalZero,
    Bullet, Ganada, Chosung, DecimalEnclosedFullstop, DecimalEnclosedParen,
    DecimalEnclosedCircleChinese, IdeographEnclosedCircle, IdeographTraditional,
    IdeographZodiac, IdeographZodiacTraditional, TaiwaneseCounting,
    IdeographLegalTraditional, TaiwaneseCountingThousand, TaiwaneseDigital, ChineseCounting,
    ChineseLegalSimplified, ChineseCountingThousand, KoreanDigital, KoreanCounting,
    KoreanLegal, KoreanDigital2, Hebrew1, ArabicAlpha, Hebrew2, ArabicAbjad, HindiVowels,
    HindiConsonants, HindiNumbers, HindiCounting, ThaiLetters, ThaiNumbers, ThaiCounting,
    VietnameseCounting, NumberInDash, RussianLower, RussianUpper, None,
    Other,  // any other token, held in `other`
  };
  static constexpr size_t kNamedCount = 60;

  Kind kind = Kind::Decimal;
  std::string other;  // the token as read; empty unless kind is Other

  friend bool operator==(const ST_NumberFormat&, const ST_NumberFormat&) = default;
};

// The format of a token; never fails.
ST_NumberFormat parse_number_format(std::string_view token);

// The token of a format: the schema token of a named kind, the held text for Other.
// The view lives as long as `format` (for Other) or forever (named kinds).
std::string_view number_format_token(const ST_NumberFormat& format);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_NUMBERING_NUMBER_FORMAT_H_

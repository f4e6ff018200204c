// DrawingML paragraph properties: a:pPr of a text paragraph, a:defPPr and a:lvl1pPr to
// a:lvl9pPr of a list style. Written by drawing/text_body_writer.h.
// Tested by tests/cpp/drawing/text_paragraph_properties_test.cpp.
//
// Six attributes, the three spacings, the bullet and the default run properties are
// modelled; other attributes are kept as text and other children as retained XML in
// their schema slot. `rtl` is both modelled and kept in place among the extra
// attributes, so the writer puts it back where it stood. Linear in the element.
//
//   TAVRO_ASSIGN_OR_RETURN(DrawingParagraphProperties ppr, read_drawing_paragraph_properties_fragment(captured));
#ifndef TAVRO_DRAWING_TEXT_PARAGRAPH_PROPERTIES_H_
#define TAVRO_DRAWING_TEXT_PARAGRAPH_PROPERTIES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"
#include "drawing/colour.h"
#include "drawing/drawing_error.h"
#include "drawing/retained_child.h"
#include "drawing/text_property_reading.h"
#include "drawing/text_run_properties.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::drawing {

enum class TextAlignment : uint8_t { L, Ctr, R, Just, JustLow, Dist, ThaiDist };
inline constexpr std::array<std::string_view, 7> kTextAlignmentTokens = {"l",    "ctr",    "r",       "just",
                                                                         "justLow", "dist", "thaiDist"};

inline constexpr std::array<std::string_view, 41> kTextAutonumberSchemeTokens = {
    "alphaLcParenBoth", "alphaUcParenBoth", "alphaLcParenR", "alphaUcParenR", "alphaLcPeriod",
    "alphaUcPeriod", "arabicParenBoth", "arabicParenR", "arabicPeriod", "arabicPlain",
    "romanLcParenBoth", "romanUcParenBoth", "romanLcParenR", "romanUcParenR", "romanLcPeriod",
    "romanUcPeriod", "circleNumDbPlain", "circleNumWdBlackPlain", "circleNumWdWhitePlain", "arabicDbPeriod",
    "arabicDbPlain", "ea1ChsPeriod", "ea1ChsPlain", "ea1ChtPeriod", "ea1ChtPlain",
    "ea1JpnChsDbPeriod", "ea1JpnKorPlain", "ea1JpnKorPeriod", "arabic1Minus", "arabic2Minus",
    "hebrew2Minus", "thaiAlphaPeriod", "thaiAlphaParenR", "thaiAlphaParenBoth", "thaiNumPeriod",
    "thaiNumParenR", "thaiNumParenBoth", "hindiAlphaPeriod", "hindiNumPeriod", "hindiNumParenR",
    "hindiAlpha1Period"};
// An index into kTextAutonumberSchemeTokens, in schema order.
using TextAutonumberScheme = uint8_t;

// a:lnSpc, a:spcBef, a:spcAft: Points (index 0, a:spcPts, hundredths of a point,
// 0..158400) or Percent (index 1, the a:spcPct value as written: "90%" or 90000).
using TextSpacing = std::variant<int32_t, std::string>;

struct BulletColour {  // a:buClr
  ColourChoice colour;
  ExtraAttributes extra_attributes;     // every attribute of a:buClr
  std::vector<RetainedChild> retained;  // 0 before the colour, 1 after it
  friend bool operator==(const BulletColour&, const BulletColour&) = default;
};

struct BulletSize {  // a:buSzPts or a:buSzPct
  // Points (index 0, hundredths of a point, 100..400000) or Percent (index 1, as written).
  std::variant<int32_t, std::string> value;
  ExtraAttributes extra_attributes;  // every attribute but val
  friend bool operator==(const BulletSize&, const BulletSize&) = default;
};

struct AutoNumberedBullet {  // a:buAutoNum
  TextAutonumberScheme scheme = 0;
  std::optional<int32_t> start_at;  // 1..32767
  ExtraAttributes extra_attributes;
  friend bool operator==(const AutoNumberedBullet&, const AutoNumberedBullet&) = default;
};
struct NoBullet {  // a:buNone
  ExtraAttributes extra_attributes;
  friend bool operator==(const NoBullet&, const NoBullet&) = default;
};
struct CharacterBullet {  // a:buChar
  std::string character;  // @char, non-empty
  ExtraAttributes extra_attributes;
  friend bool operator==(const CharacterBullet&, const CharacterBullet&) = default;
};
using BulletKind = std::variant<AutoNumberedBullet, NoBullet, CharacterBullet>;

// Present as soon as one of its parts was read.
struct BulletProperties {
  std::optional<BulletColour> colour;
  std::optional<BulletSize> size;
  std::optional<TextTypeface> font;  // a:buFont
  std::optional<BulletKind> kind;
  friend bool operator==(const BulletProperties&, const BulletProperties&) = default;
};

struct DrawingParagraphProperties {
  std::optional<uint8_t> lvl;      // 0..8
  std::optional<int32_t> mar_l;    // EMU, 0..51206400
  std::optional<int32_t> mar_r;    // EMU, 0..51206400
  std::optional<int32_t> indent;   // EMU, -51206400..51206400
  std::optional<TextAlignment> algn;
  std::optional<bool> rtl;         // also kept, at its place, in extra_attributes
  ExtraAttributes extra_attributes;  // all but lvl, marL, marR, indent, algn
  std::optional<TextSpacing> ln_spc, spc_bef, spc_aft;
  std::optional<BulletProperties> bullet;
  std::optional<DrawingRunProperties> def_rpr;
  // Position: the slot (0..10) after whose modelled children the child goes: 1 lnSpc,
  // 2 spcBef, 3 spcAft, 4 buClr, 5 bullet size, 6 buFont, 7 bullet kind, 8 tabLst,
  // 9 defRPr, 10 extLst.
  std::vector<RetainedChild> retained;
  friend bool operator==(const DrawingParagraphProperties&, const DrawingParagraphProperties&) = default;
};

// The attributes of a paragraph-properties tag (the whole reader for an empty tag).
// Errors: the prefix guard (Xml); InvalidAttribute (lvl, marL, marR, indent, algn,
// rtl, with the tag's local name); Xml XmlAttr or Utf8.
[[nodiscard]] Result<DrawingParagraphProperties, TextError> read_drawing_paragraph_properties_attributes(
    const xml::Event& tag);

// The element whose start tag the reader has just returned, up to its end tag.
// Errors: those of the attributes; Duplicate; those of the spacing, bullet and run
// property readers (Colour for a bad bullet colour); Xml "closing DrawingML {local}".
[[nodiscard]] Result<DrawingParagraphProperties, TextError> read_drawing_paragraph_properties(
    xml::Reader& reader, const xml::Event& start);

// One a:pPr, a:defPPr or a:lvlNpPr (N from 1 to 9) in `bytes`; what follows is not read.
// Errors: Xml MissingElement "DrawingML text properties"; UnexpectedElement; those above.
[[nodiscard]] Result<DrawingParagraphProperties, TextError> read_drawing_paragraph_properties_fragment(
    std::string_view bytes);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_TEXT_PARAGRAPH_PROPERTIES_H_

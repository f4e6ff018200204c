// The schema slot tables of the children of `w:pPr` and `w:rPr`, and compile-time
// lookups into them, so that a reader or writer that names a slot takes its number from
// the table (ppr_slot("keepNext")) instead of writing it by hand. Tested through
// tests/cpp/oxml/properties/property_order_test.cpp.
#ifndef TAVRO_OXML_PROPERTIES_DETAIL_PROPERTY_SLOTS_H_
#define TAVRO_OXML_PROPERTIES_DETAIL_PROPERTY_SLOTS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "oxml/common/detail/slot_table.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/run_properties.h"

namespace tavro::oxml::detail {

inline constexpr std::array<std::string_view, 36> kPprSlots = {
    "pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl",
    "numPr", "suppressLineNumbers", "pBdr", "shd", "tabs", "suppressAutoHyphens",
    "kinsoku", "wordWrap", "overflowPunct", "topLinePunct", "autoSpaceDE", "autoSpaceDN",
    "bidi", "adjustRightInd", "snapToGrid", "spacing", "ind", "contextualSpacing",
    "mirrorIndents", "suppressOverlap", "jc", "textDirection", "textAlignment",
    "textboxTightWrap", "outlineLvl", "divId", "cnfStyle", "rPr", "sectPr", "pPrChange",
};

// ins and del share slot 39 ("ins" stands for both).
inline constexpr std::array<std::string_view, 41> kRprSlots = {
    "rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "dstrike",
    "outline", "shadow", "emboss", "imprint", "noProof", "snapToGrid", "vanish",
    "webHidden", "color", "spacing", "w", "kern", "position", "sz", "szCs", "highlight",
    "u", "effect", "bdr", "shd", "fitText", "vertAlign", "rtl", "cs", "em", "lang",
    "eastAsianLayout", "specVanish", "oMath", "ins", "rPrChange",
};

// The slot of a w:pPr or w:rPr child by local name, at compile time.
consteval uint8_t ppr_slot(std::string_view local) { return static_cast<uint8_t>(slot_in(kPprSlots, local)); }
consteval uint8_t rpr_slot(std::string_view local) { return static_cast<uint8_t>(slot_in(kRprSlots, local)); }

static_assert(kPprSlots.size() == kPprLastSlot);
static_assert(ppr_slot("bidi") == kPprDirectionSlot && ppr_slot("numPr") == kPprNumPrSlot &&
              ppr_slot("pPrChange") == kPprChangeSlot && ppr_slot("sectPr") == kPprSectionSlot);
static_assert(kRprSlots.size() == kRprLastSlot);
static_assert(rpr_slot("rtl") == kRprDirectionSlot && rpr_slot("ins") == kRprMarkerSlot &&
              rpr_slot("rPrChange") == kRprChangeSlot);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_PROPERTIES_DETAIL_PROPERTY_SLOTS_H_

// DrawingML colours: one colour element (a:srgbClr, a:sysClr, a:schemeClr, a:prstClr)
// with its ordered modifiers, read from the caller's pull reader and written back.
// Tested by tests/cpp/drawing/colour_test.cpp.
//
// Only these four are colour elements: HSL and scRGB colours are unknown children to
// their containers, which keep them as retained XML. Unknown children of a colour keep
// their place among the modifiers. Attributes the model does not name, on the colour
// element and on its modifiers, are kept and written back after the modelled ones, so
// a read and a write lose nothing. `val` and `lastClr` are found by local name; an
// unprefixed one wins over a prefixed one, which then stays an extra attribute.
//
//   if (ev.is_start() && is_colour_element_name(ev.name))
//     TAVRO_ASSIGN_OR_RETURN(ColourChoice c, read_colour_choice(reader, ev));
//   write_colour_choice(c, writer);
#ifndef TAVRO_DRAWING_COLOUR_H_
#define TAVRO_DRAWING_COLOUR_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"
#include "drawing/drawing_error.h"
#include "drawing/retained_child.h"
#include "xml/event.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::drawing {

using Rgb = std::array<uint8_t, 3>;  // red, green, blue

struct SrgbColour {
  Rgb rgb{};
  friend bool operator==(const SrgbColour&, const SrgbColour&) = default;
};
struct SchemeColour {
  std::string val;  // as written; the slot name is interpreted at resolution
  friend bool operator==(const SchemeColour&, const SchemeColour&) = default;
};
struct SystemColour {
  std::string val;
  std::optional<Rgb> last_colour;  // lastClr
  friend bool operator==(const SystemColour&, const SystemColour&) = default;
};
struct PresetColour {
  std::string val;
  friend bool operator==(const PresetColour&, const PresetColour&) = default;
};

// Declaration order of the modifier elements; the names are in colour_modifier_name.
enum class ColourModifierKind : uint8_t {
  Tint, Shade, Comp, Inv, Gray, Alpha, AlphaOff, AlphaMod, Hue, HueOff, HueMod, Sat, SatOff,
  SatMod, Lum, LumOff, LumMod, Red, RedOff, RedMod, Green, GreenOff, GreenMod, Blue, BlueOff,
  BlueMod, Gamma, InvGamma,
};
inline constexpr size_t kColourModifierKindCount = 28;

// The local element name ("tint", "lumMod", ...).
std::string_view colour_modifier_name(ColourModifierKind kind);
std::optional<ColourModifierKind> colour_modifier_from_name(std::string_view local);
// False for comp, inv, gray, gamma and invGamma, which carry no value.
bool colour_modifier_has_value(ColourModifierKind kind);

struct ColourModifier {
  ColourModifierKind kind = ColourModifierKind::Tint;
  std::optional<int32_t> value;      // present exactly for the kinds with a value; no range check
  ExtraAttributes extra_attributes;  // every attribute but the `val` read as value
  friend bool operator==(const ColourModifier&, const ColourModifier&) = default;
};

struct ColourChoice {
  std::variant<SrgbColour, SchemeColour, SystemColour, PresetColour> value;
  std::vector<ColourModifier> modifiers;  // document order, repeats kept
  std::vector<RetainedChild> retained;    // position = number of modifiers before the child
  ExtraAttributes extra_attributes;       // every attribute but the `val` (and `lastClr`) read
  friend bool operator==(const ColourChoice&, const ColourChoice&) = default;
};

// True for the local names srgbClr, sysClr, schemeClr and prstClr (case-sensitive).
bool is_colour_element_name(std::string_view qname);

// Three bytes from exactly six hexadecimal digits (either case).
// Errors: InvalidRgb with the text as written.
[[nodiscard]] Result<Rgb, ColourError> parse_rgb_hex(std::string_view text);

// Reads the colour element whose start tag `start` the reader has just returned, up to
// and including its end tag. Linear in the element.
// Errors: Xml for a reader error, the prefix guard (on the colour tag and on each
// modifier), a malformed attribute, or the end of input inside the element
// (MissingElement "closing {local} colour element"); MissingAttribute for a missing
// `val` on the colour or on a modifier with a value; InvalidVal for a modifier value
// that is no signed 32-bit decimal; InvalidRgb and UnexpectedElement as
// colour_choice_from_tag.
[[nodiscard]] Result<ColourChoice, ColourError> read_colour_choice(xml::Reader& reader,
                                                                  const xml::Event& start);

// The colour of one tag with the given lists (an empty-element colour passes two empty
// lists; its caller runs the prefix guard first).
// Errors: MissingAttribute when `val` is missing (tested before the name); InvalidRgb
// for `val` of srgbClr or `lastClr` of sysClr; UnexpectedElement (qualified name) for a
// tag that is no colour element; Xml for a malformed attribute.
[[nodiscard]] Result<ColourChoice, ColourError> colour_choice_from_tag(const xml::Event& tag,
                                                                      std::vector<ColourModifier> modifiers,
                                                                      std::vector<RetainedChild> retained);

// A colour child of a container: a start tag through read_colour_choice, an
// empty-element tag through the prefix guard and colour_choice_from_tag with empty
// lists. Errors: those two give, all as ColourError.
[[nodiscard]] Result<ColourChoice, ColourError> read_colour_child(xml::Reader& reader, const xml::Event& tag);

// Appends the element under the prefix `a`: `val`, `lastClr` when present, the extra
// attributes; an empty-element tag when there are neither modifiers nor retained
// children. Retained children go back before the modifier of their position (a
// position past the last modifier is dropped). Never fails.
void write_colour_choice(const ColourChoice& colour, xml::Writer& writer);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_COLOUR_H_

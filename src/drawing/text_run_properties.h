// DrawingML character properties: a:rPr of a run, a:endParaRPr of a paragraph and
// a:defRPr of paragraph properties, with the two hyperlinks of a run. Written by
// drawing/text_body_writer.h. Tested by tests/cpp/drawing/text_run_properties_test.cpp.
//
// Eight attributes, the fill, the four typefaces and the two hyperlinks are modelled;
// every other attribute is kept as text (language, kerning, proofing, ...) and every
// other child as retained XML in its schema slot, so a read and a write lose nothing.
// Children may come in any order; a second child of one slot is an error. Linear in
// the element.
//
//   TAVRO_ASSIGN_OR_RETURN(DrawingRunProperties rpr, read_drawing_run_properties_fragment(captured));
#ifndef TAVRO_DRAWING_TEXT_RUN_PROPERTIES_H_
#define TAVRO_DRAWING_TEXT_RUN_PROPERTIES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"
#include "drawing/drawing_error.h"
#include "drawing/fill.h"
#include "drawing/retained_child.h"
#include "drawing/text_property_reading.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::drawing {

enum class TextUnderline : uint8_t {
  None, Words, Sng, Dbl, Heavy, Dotted, DottedHeavy, Dash, DashHeavy, DashLong, DashLongHeavy,
  DotDash, DotDashHeavy, DotDotDash, DotDotDashHeavy, Wavy, WavyHeavy, WavyDbl,
};
inline constexpr std::array<std::string_view, 18> kTextUnderlineTokens = {
    "none",     "words",         "sng",    "dbl",          "heavy",      "dotted",
    "dottedHeavy", "dash",       "dashHeavy", "dashLong",  "dashLongHeavy", "dotDash",
    "dotDashHeavy", "dotDotDash", "dotDotDashHeavy", "wavy", "wavyHeavy", "wavyDbl"};

enum class TextStrike : uint8_t { NoStrike, SngStrike, DblStrike };
inline constexpr std::array<std::string_view, 3> kTextStrikeTokens = {"noStrike", "sngStrike", "dblStrike"};

// Only two values of `cap` are modelled; another (small) stays an extra attribute.
enum class TextCaps : uint8_t { None, All };
inline constexpr std::array<std::string_view, 2> kTextCapsTokens = {"none", "all"};

// `spc`: Points (index 0, hundredths of a point, -400000..400000) or Measure (index 1,
// a universal measure as written).
using CharacterSpacing = std::variant<int32_t, std::string>;

// a:hlinkClick, a:hlinkMouseOver. Texts unescaped, the relationship id not resolved.
struct DrawingHyperlink {
  std::optional<std::string> r_id;  // the attribute named exactly r:id
  std::optional<std::string> invalid_url;
  std::optional<std::string> action;
  std::optional<std::string> tgt_frame;
  std::optional<std::string> tooltip;
  std::optional<bool> history;
  std::optional<bool> highlight_click;
  std::optional<bool> end_snd;
  ExtraAttributes extra_attributes;
  // Every child; position by the slot rule: 1 a:snd, 2 a:extLst.
  std::vector<RetainedChild> retained;
  friend bool operator==(const DrawingHyperlink&, const DrawingHyperlink&) = default;
};

struct DrawingRunProperties {
  std::optional<int32_t> sz;  // hundredths of a point, 100..400000
  std::optional<bool> b;
  std::optional<bool> i;
  std::optional<TextUnderline> u;
  std::optional<TextStrike> strike;
  std::optional<TextCaps> cap;
  std::optional<CharacterSpacing> spc;
  std::optional<std::string> baseline;  // "30%" or 30000, as written
  ExtraAttributes extra_attributes;     // every other attribute, declarations included
  std::optional<Fill> fill;
  std::optional<TextTypeface> latin, ea, cs, sym;
  std::optional<DrawingHyperlink> hlink_click;
  std::optional<DrawingHyperlink> hlink_mouse_over;
  // Position: the slot (0..14) after whose modelled children the child goes: 1 ln,
  // 2 fill, 3 effects, 4 highlight, 5 uLn, 6 uFill, 7 latin, 8 ea, 9 cs, 10 sym,
  // 11 hlinkClick, 12 hlinkMouseOver, 13 rtl, 14 extLst.
  std::vector<RetainedChild> retained;
  friend bool operator==(const DrawingRunProperties&, const DrawingRunProperties&) = default;
};

// The attributes of a run-properties tag (the whole reader for an empty tag).
// Errors: the prefix guard (Xml); InvalidAttribute for sz, b, i, u, strike (with the
// tag's local name) and spc, baseline (always with "rPr"); Xml XmlAttr or Utf8.
[[nodiscard]] Result<DrawingRunProperties, TextError> read_drawing_run_properties_attributes(const xml::Event& tag);

// The element whose start tag the reader has just returned, up to its end tag.
// Errors: those of the attributes; Duplicate (a second child of a slot); Fill; those
// of the typeface and hyperlink readers; Xml "closing DrawingML {local}".
[[nodiscard]] Result<DrawingRunProperties, TextError> read_drawing_run_properties(xml::Reader& reader,
                                                                                const xml::Event& start);

// One a:rPr, a:defRPr or a:endParaRPr in `bytes`; what follows it is not read.
// Errors: Xml MissingElement "DrawingML text properties" (no element);
// UnexpectedElement (another local name); those of the readers above.
[[nodiscard]] Result<DrawingRunProperties, TextError> read_drawing_run_properties_fragment(std::string_view bytes);

// The hyperlink element of `bytes`, whose local name must be `local`.
// Errors: Xml MissingElement `local`; UnexpectedElement (qualified name); the prefix
// guard; InvalidAttribute for a boolean; Duplicate; Xml "closing DrawingML {local}".
[[nodiscard]] Result<DrawingHyperlink, TextError> read_hyperlink(std::string_view bytes, std::string_view local);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_TEXT_RUN_PROPERTIES_H_

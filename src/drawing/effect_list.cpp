// Tested by tests/cpp/drawing/effect_list_test.cpp.
#include "drawing/effect_list.h"

#include <array>
#include <string>

#include "core/utf8.h"
#include "drawing/detail/child_reading.h"
#include "drawing/detail/values.h"
#include "drawing/reader_conventions.h"
#include "xml/reader.h"

namespace tavro::drawing {
namespace {

using xml::Event;
using xml::local_name;

constexpr uint64_t kMaxShadowLength = 27273042316901;  // exclusive, EMU
constexpr uint32_t kMaxShadowDirection = 21600000;     // exclusive
constexpr int32_t kMaxShadowSkew = 5400000;            // exclusive; the negative bound is inclusive

EffectError invalid(std::string_view attribute, std::string value) {
  return EffectError::invalid_attribute("outerShdw", std::string(attribute), std::move(value));
}

// Reads one optional attribute by local name. An absent attribute succeeds and leaves `out`
// untouched, so only text that is present can fail to parse.
template <class T, class Parse>
Result<void, EffectError> optional_attribute(const Event& tag, std::string_view attribute, Parse parse,
                                             std::optional<T>& out) {
  const std::optional<std::string> text = find_attribute_by_local_name(tag.content, attribute);
  if (!text) return Ok{};
  // `parse` returns nullopt for text outside its grammar, so an empty `out` here means a malformed
  // value, and the error quotes the attribute text as written.
  out = parse(*text);
  if (!out) return Err(EffectError::invalid_attribute(element_local_name(tag.name), std::string(attribute), *text));
  return Ok{};
}

// Turns end of input into a MissingElement error, so the child loops below need only test for the
// closing tag and cannot spin on truncated input.
Result<Event, EffectError> next_child(xml::Reader& reader, std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(Event ev, detail::next_child(reader, local));
  if (ev.is_eof()) return Err(xml::OxmlError::missing_element(detail::closing_text(local)));
  return ev;
}

// Expects a start tag with content: the loop runs until the closing outerShdw, so the caller has
// to turn away the self-closing form first.
Result<OuterShadowEffect, EffectError> read_outer_shadow(xml::Reader& reader, const Event& start) {
  OuterShadowEffect s;
  TAVRO_TRY(optional_attribute(start, "blurRad", detail::parse_decimal_int64, s.blur_radius));
  TAVRO_TRY(optional_attribute(start, "dist", detail::parse_decimal_int64, s.distance));
  TAVRO_TRY(optional_attribute(start, "dir", detail::parse_decimal_int32, s.direction));
  TAVRO_TRY(optional_attribute(start, "sx", detail::parse_decimal_int32, s.scale_x));
  TAVRO_TRY(optional_attribute(start, "sy", detail::parse_decimal_int32, s.scale_y));
  TAVRO_TRY(optional_attribute(start, "kx", detail::parse_decimal_int32, s.skew_x));
  TAVRO_TRY(optional_attribute(start, "ky", detail::parse_decimal_int32, s.skew_y));
  TAVRO_TRY(optional_attribute(
      start, "algn",
      [](const std::string& t) -> std::optional<RectAlignment> {
        // The token's index becomes the enum value, so kRectAlignmentTokens and RectAlignment must
        // keep the same order; index 4 has to be the token for Ctr.
        const std::optional<size_t> i = detail::token_index(detail::kRectAlignmentTokens, t);
        if (!i) return std::nullopt;
        return static_cast<RectAlignment>(*i);
      },
      s.alignment));
  TAVRO_TRY(optional_attribute(start, "rotWithShape", detail::parse_xsd_boolean, s.rotate_with_shape));
  // Runs before any child is read, so an out-of-range attribute is reported ahead of a bad colour.
  TAVRO_TRY(check_outer_shadow_ranges(s));
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_child(reader, "outerShdw"));
    if (ev.is_end()) break;
    // Only the first colour is modelled. With two colour children, the second fails this test and
    // is retained at position 1.
    if (!s.colour && is_colour_element_name(ev.name)) {
      TAVRO_ASSIGN_OR_RETURN(s.colour, read_colour_child(reader, ev));
      continue;
    }
    TAVRO_TRY(detail::retain_child(reader, ev, s.retained, s.colour ? 1 : 0));
  }
  // A shadow without a colour still passes if it kept some other child; `colour` is then empty, so
  // users of the result must test it.
  if (!s.colour && s.retained.empty()) return Err(EffectError::outer_shadow_without_colour());
  return s;
}

}  // namespace

std::string_view rect_alignment_token(RectAlignment a) { return detail::kRectAlignmentTokens[static_cast<size_t>(a)]; }

Result<void, EffectError> check_outer_shadow_ranges(const OuterShadowEffect& s) {
  // Unsigned comparisons, so that a negative value is out of range too.
  const std::pair<std::string_view, const std::optional<int64_t>*> lengths[] = {{"blurRad", &s.blur_radius},
                                                                                {"dist", &s.distance}};
  for (const auto& [name, v] : lengths)
    if (*v && static_cast<uint64_t>(**v) >= kMaxShadowLength) return Err(invalid(name, std::to_string(**v)));
  // The cast turns -1 into 4294967295, which fails the same test as 21600000, while 21599999
  // passes.
  if (s.direction && static_cast<uint32_t>(*s.direction) >= kMaxShadowDirection)
    return Err(invalid("dir", std::to_string(*s.direction)));
  const std::pair<std::string_view, const std::optional<int32_t>*> skews[] = {{"kx", &s.skew_x}, {"ky", &s.skew_y}};
  // Skew may be negative, so this stays a signed comparison: -5400000 passes, 5400000 does not.
  for (const auto& [name, v] : skews)
    if (*v && (**v < -kMaxShadowSkew || **v >= kMaxShadowSkew)) return Err(invalid(name, std::to_string(**v)));
  return Ok{};
}

Result<EffectList, EffectError> read_effect_list(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(Event start, detail::first_tag(reader));
  if (start.is_eof()) return Err(xml::OxmlError::missing_element("DrawingML effect list"));
  if (local_name(start.name) != "effectLst") return Err(EffectError::unexpected_element(utf8_lossy(start.name)));
  EffectList list;
  // A self-closing list has no closing tag for the loop below to find.
  if (start.is_empty()) return list;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_child(reader, "effectLst"));
    if (ev.is_end()) return list;
    if (!list.outer_shadow && local_name(ev.name) == "outerShdw") {
      // Refused before its attributes are read, so a bad attribute on an empty shadow goes
      // unreported.
      if (ev.is_empty()) return Err(EffectError::outer_shadow_without_colour());
      TAVRO_ASSIGN_OR_RETURN(list.outer_shadow, read_outer_shadow(reader, ev));
      continue;
    }
    TAVRO_TRY(detail::retain_child(reader, ev, list.retained, list.outer_shadow ? 1 : 0));
  }
}

}  // namespace tavro::drawing

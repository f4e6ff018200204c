// Tested by tests/cpp/layout/chart/series_paints_test.cpp.
//
// A scheme colour in a series fill is resolved against the slot's own colour, whose
// modifiers apply before the series' own: the slot must therefore be concrete (sRGB, or
// a system colour with its last value), not another reference.
#include "layout/chart/series_paints.h"

#include <array>
#include <optional>
#include <string>
#include <variant>

#include "core/str_cat.h"

namespace tavro::layout {

namespace {

// Scales the channels from 0-255 to 0-1, alpha included: 51 becomes 0.2 and 255 becomes 1.0. The
// floating-point divisor keeps the fraction.
text::Color to_color(const drawing::ResolvedColour& c) {
  return {c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0};
}

// The slot a scheme colour name leads to: bg1/tx1/bg2/tx2, the accents and the links
// through the map, dk1/lt1/dk2/lt2 directly.
std::optional<size_t> scheme_slot(std::string_view name, const drawing::ColourMap& map) {
  // The mapped names are tried first and return the slot stored in the map, so remapping tx1 or an
  // accent changes the result. The second loop returns its own index instead, bypassing the map.
  for (size_t i = 0; i < drawing::kColourMapNames.size(); ++i)
    if (drawing::kColourMapNames[i] == name) return map[i];
  for (size_t i = 0; i < 4; ++i)
    if (drawing::kColourSlotNames[i] == name) return i;
  return std::nullopt;
}

}  // namespace

// `position` and `name` only shape the error context; the colour depends on the fill, scheme and
// map alone. Scheme colours take their own path through the slot, and other colour kinds go to the
// general resolution at the end.
Result<text::Color, chart::ChartError> resolve_series_fill_colour(const drawing::Fill& fill, size_t position,
                                                                 std::string_view name,
                                                                 const drawing::ColourScheme& scheme,
                                                                 const drawing::ColourMap& map) {
  const std::string context = str_cat({"c:ser[", std::to_string(position), "] direct ", name, " paint"});
  auto fail = [&](std::string message) { return Err(chart::ChartError::invalid_value(context, std::move(message))); };
  // No fill is a success with a fully transparent colour, not an error, so for a series fill it
  // also prevents the fallback to the line or the accent.
  if (std::holds_alternative<drawing::NoFill>(fill)) return text::Color{0, 0, 0, 0};
  if (std::holds_alternative<drawing::GradientFill>(fill)) return fail("unsupported gradient paint");
  if (std::holds_alternative<drawing::PatternFill>(fill)) return fail("unsupported pattern paint");
  const auto* solid = std::get_if<drawing::SolidFill>(&fill);
  // The earlier checks have returned for the other kinds, so a null pointer here means the picture
  // fill.
  if (solid == nullptr) return fail("unsupported picture paint");
  if (!solid->colour) return fail("solid fill has no colour choice");
  const drawing::ColourChoice& colour = *solid->colour;
  if (const auto* s = std::get_if<drawing::SchemeColour>(&colour.value)) {
    const std::optional<size_t> slot = scheme_slot(s->val, map);
    // The slot may come from the map, so it is checked against the scheme's size before it is used
    // as an index.
    if (!slot || *slot >= scheme.slots.size())
      return fail(str_cat({"no concrete theme slot is available for scheme colour ", s->val}));
    const drawing::ColourChoice& base = scheme.slots[*slot].colour;
    // Stays empty when the slot holds neither kind of colour below, such as another scheme
    // reference, so references are not followed from slot to slot.
    std::optional<drawing::Rgb> rgb;
    if (const auto* srgb = std::get_if<drawing::SrgbColour>(&base.value)) rgb = srgb->rgb;
    if (const auto* sys = std::get_if<drawing::SystemColour>(&base.value)) rgb = sys->last_colour;
    if (!rgb)
      return Err(chart::ChartError::invalid_value(
          str_cat({"a:clrScheme/a:", drawing::kColourSlotNames[*slot]}),
          "selected theme slot has no concrete sRGB or system fallback colour"));
    // The order changes the result. At luminance 0.6, a slot's 50% lumMod followed by the series'
    // 20% lumOff gives 0.5; the other way round it would give 0.4.
    std::vector<drawing::ColourModifier> modifiers = base.modifiers;
    modifiers.insert(modifiers.end(), colour.modifiers.begin(), colour.modifiers.end());
    return to_color(drawing::apply_colour_modifiers(*rgb, modifiers));
  }
  auto resolved = drawing::resolve_colour(colour, map, drawing::theme_palette(scheme));
  if (!resolved) return fail(resolved.error().to_string());
  return to_color(*resolved);
}

Result<std::vector<text::Color>, chart::ChartError> resolve_chart_series_paints(
    std::span<const chart::ChartSeries> series, const drawing::ColourScheme& scheme, const drawing::ColourMap& map) {
  std::vector<text::Color> out;
  out.reserve(series.size());
  // Built once, as the accents of all series resolve against the same palette.
  const drawing::ThemePalette palette = drawing::theme_palette(scheme);
  for (size_t i = 0; i < series.size(); ++i) {
    const auto& properties = series[i].shape_properties;
    if (properties && properties->fill) {
      TAVRO_ASSIGN_OR_RETURN(const text::Color c, resolve_series_fill_colour(*properties->fill, i, "fill", scheme, map));
      out.push_back(c);
      // Each pass pushes one colour or returns an error, so out[i] belongs to series[i].
      continue;
    }
    // Reached only when the series has no fill of its own. A line fill that cannot be resolved
    // returns its error rather than falling back to the accent.
    if (properties && properties->line && properties->line->fill) {
      TAVRO_ASSIGN_OR_RETURN(const text::Color c,
                             resolve_series_fill_colour(*properties->line->fill, i, "line", scheme, map));
      out.push_back(c);
      continue;
    }
    // The accents start at map entry 4 and repeat after six: series 0 takes entry 4, series 5
    // entry 9, and series 6 entry 4 again.
    const uint8_t slot = map[4 + i % 6];
    auto accent = drawing::resolve_colour(scheme.slots[slot].colour, map, palette);
    if (!accent)
      return Err(chart::ChartError::invalid_value(str_cat({"c:ser[", std::to_string(i), "] theme accent"}),
                                                  accent.error().to_string()));
    out.push_back(to_color(*accent));
  }
  return out;
}

}  // namespace tavro::layout

/*
 * Checks how a chart series gets its one RGBA paint from its own properties, the theme's colour
 * scheme and the colour map. Series without properties take the accents in turn, while a direct
 * fill or line takes their place. The builders make series with just the property a case needs,
 * and colours that cannot be resolved are expected to come back as errors naming the series or the
 * theme slot.
 */
#include "layout/chart/series_paints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/number_format.h"

namespace tavro::layout {
namespace series_paints_test {

drawing::ColourChoice srgb(uint8_t r, uint8_t g, uint8_t b) { return {drawing::SrgbColour{{r, g, b}}, {}, {}, {}}; }

// The red of slot i is i * 10 and the other channels are 0, so a result tells which slot was
// picked: red 50 / 255 means slot 5, accent2.
drawing::ColourScheme scheme() {
  drawing::ColourScheme s;
  for (size_t i = 0; i < s.slots.size(); ++i) s.slots[i].colour = srgb(static_cast<uint8_t>(i * 10), 0, 0);
  return s;
}

// Shape properties are present even when `fill` is absent, and a line is added only when given.
// That allows a series with a line but no fill, whose paint then comes from the line.
chart::ChartSeries with_fill(std::optional<drawing::Fill> fill, std::optional<drawing::Fill> line = std::nullopt) {
  chart::ChartSeries s;
  s.shape_properties.emplace();
  s.shape_properties->fill = std::move(fill);
  if (line) {
    s.shape_properties->line.emplace();
    s.shape_properties->line->fill = std::move(line);
  }
  return s;
}

// Passing nullopt makes a solid fill without a colour, which is one of the error cases.
drawing::Fill solid(std::optional<drawing::ColourChoice> c) { return drawing::SolidFill{std::move(c), {}}; }

TEST(ResolveChartSeriesPaints, AccentsInTurn) {
  const std::vector<chart::ChartSeries> eight(8);
  auto paints = resolve_chart_series_paints(eight, scheme(), drawing::kDefaultColourMap);
  ASSERT_TRUE(paints) << paints.error().to_string();
  ASSERT_EQ(paints->size(), 8u);
  // accent1 is slot 4 (red 40) ... accent6 slot 9; then accent1 and accent2 again.
  const double reds[] = {40, 50, 60, 70, 80, 90, 40, 50};
  for (size_t i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ((*paints)[i].r, reds[i] / 255.0) << i;
}

TEST(ResolveChartSeriesPaints, DirectFills) {
  drawing::ColourChoice accent2{drawing::SchemeColour{"accent2"}, {}, {}, {}};
  // DrawingML gives alpha in thousandths of a percent, so 50000 is 50%. The expected 0.50196... is
  // 128 / 255: half of 255 is 127.5, rounded up to a whole step.
  accent2.modifiers.push_back({drawing::ColourModifierKind::Alpha, 50000, {}});
  drawing::ColourChoice placeholder{drawing::SchemeColour{"phClr"}, {}, {}, {}};
  // An explicit "no fill" is an answer of its own: it gives a fully transparent paint and does not
  // fall back to an accent.
  struct Case {
    chart::ChartSeries series;
    std::string expected;
  } cases[] = {
      {with_fill(drawing::NoFill{}), "0 0 0 0"},
      {with_fill(solid(srgb(255, 0, 0))), "1 0 0 1"},
      {with_fill(std::nullopt, solid(srgb(0, 255, 0))), "0 1 0 1"},
      {with_fill(solid(accent2)), "0.19607843137254902 0 0 0.5019607843137255"},
      {with_fill(solid(placeholder)),
       "ChartML c:ser[0] direct fill paint has invalid value: no concrete theme slot is available for scheme "
       "colour phClr"},
      {with_fill(solid(std::nullopt)), "ChartML c:ser[0] direct fill paint has invalid value: solid fill has no "
                                       "colour choice"},
      {with_fill(drawing::GradientFill{}), "ChartML c:ser[0] direct fill paint has invalid value: unsupported "
                                           "gradient paint"},
      {with_fill(std::nullopt, drawing::PatternFill{}),
       "ChartML c:ser[0] direct line paint has invalid value: unsupported pattern paint"},
  };
  for (const Case& c : cases) {
    auto paints = resolve_chart_series_paints(std::vector{c.series}, scheme(), drawing::kDefaultColourMap);
    // Paint and error both become one string, so a single column of expectations serves the two.
    // The shortest form prints whole channels as "0" and "1".
    const std::string got =
        paints ? format_double_shortest((*paints)[0].r) + " " + format_double_shortest((*paints)[0].g) + " " +
                     format_double_shortest((*paints)[0].b) + " " + format_double_shortest((*paints)[0].a)
               : paints.error().to_string();
    EXPECT_EQ(got, c.expected);
  }
  // A scheme slot that is itself no concrete colour.
  drawing::ColourScheme odd = scheme();
  // Slot 5 is accent2. The message names the slot in the scheme, not c:ser[0], because the series'
  // reference is sound and the theme's entry is what cannot be used.
  odd.slots[5].colour = drawing::ColourChoice{drawing::PresetColour{"red"}, {}, {}, {}};
  EXPECT_EQ(resolve_chart_series_paints(std::vector{with_fill(solid(drawing::ColourChoice{
                                            drawing::SchemeColour{"accent2"}, {}, {}, {}}))},
                                        odd, drawing::kDefaultColourMap)
                .error()
                .to_string(),
            "ChartML a:clrScheme/a:accent2 has invalid value: selected theme slot has no concrete sRGB or system "
            "fallback colour");
}

}  // namespace series_paints_test
}  // namespace tavro::layout

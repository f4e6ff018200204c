// Small builders of paragraphs, runs, styles and layout inputs for the paragraph
// layout tests, and the font facts their arithmetic uses.
#ifndef TAVRO_TESTS_CPP_LAYOUT_PARAGRAPH_PARAGRAPH_FIXTURES_H_
#define TAVRO_TESTS_CPP_LAYOUT_PARAGRAPH_PARAGRAPH_FIXTURES_H_

#include <optional>
#include <string>
#include <utility>

#include "layout/input/layout_input.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/run_properties.h"
#include "oxml/styles/styles.h"
#include "text/font/builtin_fonts.h"
#include "text/font/font_context.h"
#include "text/font/shaping_cache.h"
#include "text/rich_text_item.h"

namespace tavro::layout::paragraph_fixtures {

// Carlito's ascent + descent + line gap: 2500 font units of 2048 per em.
inline constexpr double kCarlitoLineEm = 2500.0 / 2048.0;

inline oxml::Twips twips(int v) { return oxml::Twips{v}; }

inline oxml::CT_RPr rpr_font(std::string family, unsigned half_points) {
  oxml::CT_RPr r;
  r.font_ascii = std::move(family);
  r.sz = oxml::HalfPoint{half_points};
  return r;
}

inline oxml::CT_R text_run(std::string text, std::optional<oxml::CT_RPr> properties = std::nullopt) {
  oxml::CT_R run = oxml::new_text_run(std::move(text));
  if (properties) run.properties = std::move(*properties);
  return run;
}

inline oxml::CT_P paragraph_of(std::initializer_list<oxml::CT_R> runs,
                               std::optional<oxml::CT_PPr> properties = std::nullopt) {
  oxml::CT_P p;
  for (const oxml::CT_R& r : runs) p.runs.push_back(r);
  if (properties) p.properties = std::move(*properties);
  return p;
}

inline oxml::CT_Style style(oxml::ST_StyleType type, std::string id, std::optional<std::string> based_on = std::nullopt) {
  oxml::CT_Style s;
  s.style_type = type;
  s.style_id = std::move(id);
  s.based_on = std::move(based_on);
  return s;
}

// A text item of `text` with nothing else set, for the tests of item predicates.
inline text::RichTextItem text_item(std::string text) {
  text::ShapedRun run;
  run.text = std::move(text);
  return text::rich_item::Text{run};
}

// A layout input whose document defaults are `family` at `half_points`.
inline LayoutInput input_with_defaults(std::string family = "Carlito", unsigned half_points = 22) {
  LayoutInput input;
  oxml::CT_DocDefaults defaults;
  defaults.run_properties = rpr_font(std::move(family), half_points);
  input.styles.doc_defaults = std::move(defaults);
  return input;
}

// The advance of `text` in `family` at `size`, as the layout shapes it.
inline double text_width(text::FontContext& fonts, const std::string& family, const std::string& text, double size,
                         bool bold = false, bool italic = false) {
  const text::FontId id = *fonts.resolve_font_family(family, bold, italic, false);
  return shape_text_run(fonts, id, text, size)->width;
}

inline double line_em(text::FontContext& fonts, const std::string& family) {
  const text::FontId id = *fonts.resolve_font_family(family, false, false, false);
  const text::FontMetrics m = *fonts.font_metrics_at_size(id, 1.0);
  return m.ascent + m.descent + m.line_gap;
}

}  // namespace tavro::layout::paragraph_fixtures

#endif  // TAVRO_TESTS_CPP_LAYOUT_PARAGRAPH_PARAGRAPH_FIXTURES_H_

// Tested by tests/cpp/drawing/effect_list_test.cpp.
#include "drawing/effect_list_writer.h"

#include <string>

#include "drawing/detail/values.h"

namespace tavro::drawing {

// Serialises an effect list as one a:effectLst element, with the modelled outer shadow placed
// between the retained children of position 0 and those of position 1. Inside the shadow, the
// colour splits its own retained children in the same way. The range and colour checks run after
// the a:effectLst start tag has gone out, so a failed call leaves that element open in the writer.
Result<void, EffectError> write_effect_list(const EffectList& list, xml::Writer& writer) {
  if (!list.outer_shadow && list.retained.empty()) {
    writer.empty("a:effectLst");
    return Ok{};
  }
  writer.start("a:effectLst");
  write_retained_at_position(list.retained, 0, writer);
  if (list.outer_shadow) {
    const OuterShadowEffect& s = *list.outer_shadow;
    TAVRO_TRY(check_outer_shadow_ranges(s));
    // A retained child alone is enough here, so a shadow whose content was kept only as XML is
    // still written.
    if (!s.colour && s.retained.empty()) return Err(EffectError::outer_shadow_without_colour());
    writer.begin_tag("a:outerShdw");
    const auto number = [&](std::string_view name, const auto& v) {
      if (v) writer.attribute(name, std::to_string(*v));
    };
    number("blurRad", s.blur_radius);
    number("dist", s.distance);
    number("dir", s.direction);
    number("sx", s.scale_x);
    number("sy", s.scale_y);
    number("kx", s.skew_x);
    number("ky", s.skew_y);
    if (s.alignment) writer.attribute("algn", rect_alignment_token(*s.alignment));
    if (s.rotate_with_shape) writer.attribute("rotWithShape", detail::boolean_text(*s.rotate_with_shape));
    writer.finish_start();
    write_retained_at_position(s.retained, 0, writer);
    if (s.colour) write_colour_choice(*s.colour, writer);
    write_retained_at_position(s.retained, 1, writer);
    writer.end("a:outerShdw");
  }
  write_retained_at_position(list.retained, 1, writer);
  writer.end("a:effectLst");
  return Ok{};
}

}  // namespace tavro::drawing

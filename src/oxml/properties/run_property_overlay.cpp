// Tested by tests/cpp/oxml/properties/run_property_overlay_test.cpp.
#include "oxml/properties/run_property_overlay.h"

namespace tavro::oxml {
namespace {

// Combines run property records member by member, under two different rules. The overlay uses
// take, which skips an absent source value and so can never clear the target; the edit carrier
// uses carry, which compares two records and can clear it. Both functions name the members by
// hand, so a new property has to be added to each list, or it is silently left as it was in the
// target.
template <class T>
void take(std::optional<T>& target, const std::optional<T>& source) {
  if (source.has_value()) target = source;
}

// T is the whole member, optional included, so an absent `after` is assigned like a value. With sz
// 24 before and 28 after, a target of 20 becomes 28; with 24 on both sides it stays 20.
template <class T>
bool carry(T& target, const T& before, const T& after) {
  if (before == after || target == after) return false;
  target = after;
  return true;
}

}  // namespace

void overlay_run_properties(CT_RPr& t, const CT_RPr& s) {
  take(t.style_id, s.style_id);
  take(t.font_ascii, s.font_ascii);
  take(t.font_hansi, s.font_hansi);
  take(t.font_east_asia, s.font_east_asia);
  take(t.font_cs, s.font_cs);
  take(t.font_ascii_theme, s.font_ascii_theme);
  take(t.font_hansi_theme, s.font_hansi_theme);
  take(t.bold, s.bold);
  take(t.bold_cs, s.bold_cs);
  take(t.italic, s.italic);
  take(t.italic_cs, s.italic_cs);
  take(t.underline, s.underline);
  take(t.strike, s.strike);
  take(t.dstrike, s.dstrike);
  take(t.sz, s.sz);
  take(t.sz_cs, s.sz_cs);
  take(t.color, s.color);
  take(t.color_theme, s.color_theme);
  take(t.highlight, s.highlight);
  take(t.caps, s.caps);
  take(t.small_caps, s.small_caps);
  take(t.vert_align, s.vert_align);
  take(t.spacing, s.spacing);
  take(t.width_scale, s.width_scale);
  take(t.kern, s.kern);
  take(t.position, s.position);
  take(t.shading, s.shading);  // the whole record: pattern, colour and fill together
  take(t.vanish, s.vanish);
  take(t.rtl, s.rtl);
  take(t.language, s.language);
  take(t.language_east_asia, s.language_east_asia);
  take(t.language_bidi, s.language_bidi);
  // A plain list has no absent state, so emptiness stands for it. A non-empty list replaces the
  // target's whole; entries are not merged.
  if (!s.language_extra_attributes.empty()) t.language_extra_attributes = s.language_extra_attributes;
}

bool carry_run_property_edits(CT_RPr& t, const CT_RPr& before, const CT_RPr& after) {
  bool changed = false;
  // carry stands left of the ||, so it runs for every member. The other way round, the first
  // change would stop all later copies.
  const auto edit = [&](auto member) { changed = carry(t.*member, before.*member, after.*member) || changed; };
  edit(&CT_RPr::style_id);
  edit(&CT_RPr::font_ascii);
  edit(&CT_RPr::font_hansi);
  edit(&CT_RPr::font_east_asia);
  edit(&CT_RPr::font_cs);
  edit(&CT_RPr::font_ascii_theme);
  edit(&CT_RPr::font_hansi_theme);
  edit(&CT_RPr::bold);
  edit(&CT_RPr::bold_cs);
  edit(&CT_RPr::italic);
  edit(&CT_RPr::italic_cs);
  edit(&CT_RPr::underline);
  // Compared apart from underline, so an edit that alters only the token still reaches the target.
  edit(&CT_RPr::underline_token);
  edit(&CT_RPr::strike);
  edit(&CT_RPr::dstrike);
  edit(&CT_RPr::sz);
  edit(&CT_RPr::sz_cs);
  edit(&CT_RPr::color);
  edit(&CT_RPr::color_theme);
  edit(&CT_RPr::highlight);
  edit(&CT_RPr::highlight_token);
  edit(&CT_RPr::caps);
  edit(&CT_RPr::small_caps);
  edit(&CT_RPr::vert_align);
  edit(&CT_RPr::spacing);
  edit(&CT_RPr::width_scale);
  edit(&CT_RPr::kern);
  edit(&CT_RPr::position);
  edit(&CT_RPr::shading);
  edit(&CT_RPr::vanish);
  edit(&CT_RPr::rtl);
  edit(&CT_RPr::language);
  edit(&CT_RPr::language_east_asia);
  edit(&CT_RPr::language_bidi);
  edit(&CT_RPr::language_extra_attributes);
  return changed;
}

}  // namespace tavro::oxml

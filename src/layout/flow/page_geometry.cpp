// Tested by tests/cpp/layout/flow/page_geometry_test.cpp.
#include "layout/flow/page_geometry.h"

namespace tavro::layout {
namespace {

// A point is 20 twips, so 12240 twips give 612 points. Only an unset value takes the fallback; a
// margin set to 0 stays 0.
double points_or(const std::optional<oxml::Twips>& twips, double fallback) {
  return twips ? twips->value / 20.0 : fallback;
}

}  // namespace

PageGeometry page_geometry_of(const oxml::CT_SectPr* section) {
  PageGeometry g;
  if (!section) return g;
  // Each fallback is the field's own current value, so the defaults are written only in
  // PageGeometry.
  g.width = points_or(section->page_width, g.width);
  g.height = points_or(section->page_height, g.height);
  g.top = points_or(section->margin_top, g.top);
  g.right = points_or(section->margin_right, g.right);
  g.bottom = points_or(section->margin_bottom, g.bottom);
  g.left = points_or(section->margin_left, g.left);
  g.header_distance = points_or(section->header_distance, g.header_distance);
  g.footer_distance = points_or(section->footer_distance, g.footer_distance);
  return g;
}

SectionStart section_start_of(const oxml::CT_SectPr* section) {
  if (!section || !section->section_type) return SectionStart::NextPage;
  switch (*section->section_type) {
    case oxml::ST_SectionType::Continuous: return SectionStart::Continuous;
    case oxml::ST_SectionType::EvenPage: return SectionStart::EvenPage;
    case oxml::ST_SectionType::OddPage: return SectionStart::OddPage;
    case oxml::ST_SectionType::NextPage:
    case oxml::ST_SectionType::NextColumn: return SectionStart::NextPage;
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return SectionStart::NextPage;
}

std::optional<std::uint32_t> page_number_start_of(const oxml::CT_SectPr* section) {
  // The pointer is tested before the page number settings are read. A start of 0 is passed on as a
  // number, not taken as absent.
  if (!section || !section->page_number) return std::nullopt;
  return section->page_number->start;
}

// A null section and an unset flag both count as no title page.
bool title_page_of(const oxml::CT_SectPr* section) { return section && section->title_pg.value_or(false); }

}  // namespace tavro::layout

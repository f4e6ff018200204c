// PageGeometry: a section's page size, margins and header and footer distances in
// points, with the defaults of a Letter page with one-inch margins; and the facts of
// a section that pagination reads.
// Tested by tests/cpp/layout/flow/page_geometry_test.cpp.
#ifndef TAVRO_LAYOUT_FLOW_PAGE_GEOMETRY_H_
#define TAVRO_LAYOUT_FLOW_PAGE_GEOMETRY_H_

#include <cstdint>
#include <optional>

#include "oxml/section/section_properties.h"

namespace tavro::layout {

struct PageGeometry {
  double width = 612;
  double height = 792;
  double top = 72;
  double right = 72;
  double bottom = 72;
  double left = 72;
  double header_distance = 36;
  double footer_distance = 36;

  double text_width() const { return width - left - right; }
  double body_height() const { return height - top - bottom; }
  friend bool operator==(const PageGeometry&, const PageGeometry&) = default;
};

// The geometry of the section properties, each unset value at its default; the
// default geometry without them.
PageGeometry page_geometry_of(const oxml::CT_SectPr* section);

// How a section starts, from its w:type (absent: next page).
enum class SectionStart : std::uint8_t { NextPage, Continuous, EvenPage, OddPage };
// w:nextColumn starts a new page: sections are laid out in one column.
SectionStart section_start_of(const oxml::CT_SectPr* section);

// The page number the section restarts at (w:pgNumType w:start), if any.
std::optional<std::uint32_t> page_number_start_of(const oxml::CT_SectPr* section);
// Whether the section's first page has headers and footers of its own (w:titlePg).
bool title_page_of(const oxml::CT_SectPr* section);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOW_PAGE_GEOMETRY_H_

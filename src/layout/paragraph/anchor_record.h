// AnchorRecord: one anchored (floating) object of a laid-out paragraph, in points, as
// the paginator positions, draws and wraps text around it.
//
// Paragraph layout does not fill these yet: anchored drawings are gathered by a step
// of their own that is still to come, and a laid-out paragraph's list stays empty
// until then.
#ifndef TAVRO_LAYOUT_PARAGRAPH_ANCHOR_RECORD_H_
#define TAVRO_LAYOUT_PARAGRAPH_ANCHOR_RECORD_H_

#include <cstdint>
#include <optional>
#include <variant>

#include "oxml/drawing/drawing.h"
#include "text/page_item.h"

namespace tavro::layout {

struct AnchoredPicture {
  std::uint64_t image_key = 0;  // of the run's image table
  friend bool operator==(const AnchoredPicture&, const AnchoredPicture&) = default;
};
struct AnchoredGroup {          // a drawing prepared as page items (a chart, a shape)
  text::TransformedGroup group;
  friend bool operator==(const AnchoredGroup&, const AnchoredGroup&) = default;
};

struct AnchorRecord {
  double offset_x = 0;          // wp:posOffset of wp:positionH
  double offset_y = 0;          // of wp:positionV
  double width = 0;
  double height = 0;
  double dist_top = 0;
  double dist_bottom = 0;
  double dist_left = 0;
  double dist_right = 0;
  bool behind_text = false;
  oxml::WrapType wrap = oxml::WrapType::None;
  std::optional<oxml::ST_AlignH> align_h;   // absent: the offset applies
  std::optional<oxml::ST_AlignV> align_v;
  oxml::ST_RelFromH relative_h = oxml::ST_RelFromH::Page;
  oxml::ST_RelFromV relative_v = oxml::ST_RelFromV::Page;
  std::variant<AnchoredPicture, AnchoredGroup> content;
  std::uint32_t object_id = 0;  // structure element (1-based, 0 = none), set by the tree
  friend bool operator==(const AnchorRecord&, const AnchorRecord&) = default;
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_ANCHOR_RECORD_H_

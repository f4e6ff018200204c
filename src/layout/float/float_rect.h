// FloatRect: the rectangle a wrapping floating object takes on a page, with its wrap
// distances and kind; and AnchorMap, where the first pagination pass leaves the places
// of the objects positioned relative to their paragraph or line, so that the second
// pass can wrap the text before such an object around it.
#ifndef TAVRO_LAYOUT_FLOAT_FLOAT_RECT_H_
#define TAVRO_LAYOUT_FLOAT_FLOAT_RECT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "oxml/drawing/drawing.h"

namespace tavro::layout {

// Page coordinates in points.
struct FloatRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  double dist_top = 0;
  double dist_bottom = 0;
  double dist_left = 0;
  double dist_right = 0;
  oxml::WrapType wrap = oxml::WrapType::None;
  friend bool operator==(const FloatRect&, const FloatRect&) = default;
};

// (flow item index, index of the object in its paragraph's anchored list).
struct AnchorKey {
  std::size_t item = 0;
  std::size_t anchor = 0;
  friend bool operator==(const AnchorKey&, const AnchorKey&) = default;
};
struct AnchorKeyHash {
  std::size_t operator()(const AnchorKey& key) const noexcept {
    return std::hash<std::size_t>()(key.item * 1000003u ^ key.anchor);
  }
};

struct AnchorMapEntry {
  std::uint64_t page_index = 0;  // physical, one-based, as the paginator counts
  FloatRect rect;
  friend bool operator==(const AnchorMapEntry&, const AnchorMapEntry&) = default;
};

using AnchorMap = std::unordered_map<AnchorKey, AnchorMapEntry, AnchorKeyHash>;

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOAT_FLOAT_RECT_H_

// Tested by tests/cpp/text/output/rect_path_test.cpp.
#include "text/output/rect_path.h"

namespace tavro::text {

// Turns origin and size into corner points by plain addition: x 2 with width -10 puts the far side
// at -8.
Path rect_to_path(const Rect& r) {
  Path path;
  path.commands = {
      MoveTo{{r.x, r.y}},
      LineTo{{r.x + r.width, r.y}},
      LineTo{{r.x + r.width, r.y + r.height}},
      LineTo{{r.x, r.y + r.height}},
      Close{},
  };
  // A single outline that does not cross itself fills the same under either rule.
  path.fill_rule = FillRule::NonZero;
  return path;
}

}  // namespace tavro::text

// Tested by tests/cpp/text/output/path_test.cpp.
#include "text/output/path.h"

namespace tavro::text {

// Walks a rectangle's corners into one closed outline; a zero-sized rectangle still gives all five
// commands.
Path rect_to_path(const Rect& r) {
  Path path;
  // Close draws the edge back to the first corner, so that corner is not repeated.
  path.commands = {
      Path::MoveTo{{r.x, r.y}},
      Path::LineTo{{r.x + r.width, r.y}},
      Path::LineTo{{r.x + r.width, r.y + r.height}},
      Path::LineTo{{r.x, r.y + r.height}},
      Path::Close{},
  };
  path.fill_rule = FillRule::NonZero;
  return path;
}

}  // namespace tavro::text

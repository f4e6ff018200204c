// rect_to_path: a rectangle of the page-item model as a closed path, where drawing
// needs a rectangle as a path (charts).
// Tested by tests/cpp/text/output/rect_path_test.cpp.
//
//   rect_to_path({0, 0, 10, 5}).commands ==
//     {MoveTo{{0, 0}}, LineTo{{10, 0}}, LineTo{{10, 5}}, LineTo{{0, 5}}, Close{}}
#ifndef TAVRO_TEXT_OUTPUT_RECT_PATH_H_
#define TAVRO_TEXT_OUTPUT_RECT_PATH_H_

#include "text/geometry.h"
#include "text/path.h"

namespace tavro::text {

// The corners in the order origin, +width, +width+height, +height, then Close; fill
// rule NonZero. Nothing is normalised: a negative width runs the other way round.
Path rect_to_path(const Rect& rect);

}  // namespace tavro::text

#endif  // TAVRO_TEXT_OUTPUT_RECT_PATH_H_

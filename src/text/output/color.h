// color_from_hex: a document's hexadecimal colour text (run colours, shading, borders,
// page backgrounds, watermarks) as a colour of the page-item model.
// Tested by tests/cpp/text/output/color_test.cpp.
//
//   color_from_hex("#FF0000") == Color{1, 0, 0, 1}
//   color_from_hex("auto")    == Color{0, 0, 0, 1}   // anything unreadable is black
#ifndef TAVRO_TEXT_OUTPUT_COLOR_H_
#define TAVRO_TEXT_OUTPUT_COLOR_H_

#include <string_view>

#include "text/paint.h"

namespace tavro::text {

// Leading "#" characters are dropped; the next six bytes are read as three pairs of
// hexadecimal digits (either case; a pair may start with "+"), an unreadable pair
// giving 0; the rest is ignored. Fewer than six bytes give opaque black: the
// three-digit short form is not a colour of WordprocessingML. Alpha is always 1.
// Never fails; constant time.
Color color_from_hex(std::string_view text);

}  // namespace tavro::text

#endif  // TAVRO_TEXT_OUTPUT_COLOR_H_

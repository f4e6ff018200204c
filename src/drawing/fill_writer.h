// Writing a Fill (drawing/fill.h) back as its element under the prefix `a`: modelled
// children in schema order, each retained child at the slot it was read in, no default
// written for an absent attribute. Tested by tests/cpp/drawing/fill_writer_test.cpp.
//
// The only namespace declaration written is `xmlns:r` on an a:blip that carries a
// relationship id. On an error the output appended so far is unusable.
//
//   TAVRO_TRY(write_fill(shape.fill, writer));
#ifndef TAVRO_DRAWING_FILL_WRITER_H_
#define TAVRO_DRAWING_FILL_WRITER_H_

#include <optional>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "drawing/fill.h"
#include "xml/writer.h"

namespace tavro::drawing {

// The relationships namespace of ECMA-376, bound to `r` on a written a:blip.
inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Errors: GradientStopOutOfRange for a stop outside 0..100000 (the stops before it are
// already written).
[[nodiscard]] Result<void, FillError> write_fill(const Fill& fill, xml::Writer& writer);

// `name` with l, t, r, b when present; empty unless something is retained.
void write_relative_rect(std::string_view name, const RelativeRect& rect, xml::Writer& writer);

// a:fgClr or a:bgClr: always a start and an end tag around slot 0, the colour, slot 1.
void write_colour_holder(std::string_view name, const std::optional<ColourChoice>& colour,
                         const std::vector<RetainedChild>& retained, xml::Writer& writer);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_FILL_WRITER_H_

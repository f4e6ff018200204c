// Writing LineProperties (drawing/line_properties.h) back as a:ln.
// Tested by tests/cpp/drawing/line_properties_test.cpp.
//
//   TAVRO_TRY(write_line_properties(shape.line, writer));
#ifndef TAVRO_DRAWING_LINE_PROPERTIES_WRITER_H_
#define TAVRO_DRAWING_LINE_PROPERTIES_WRITER_H_

#include <string_view>

#include "core/result.h"
#include "drawing/line_properties.h"
#include "xml/writer.h"

namespace tavro::drawing {

// Attributes w, cap, then the extra attributes; children in schema order with the
// retained ones at their positions; an empty a:ln when there is nothing inside.
// Errors: WidthOutOfRange; UnexpectedElement "a:blipFill" for a picture fill;
// InvalidAttribute for a dash stop or miter limit that is not positive; Fill.
[[nodiscard]] Result<void, LineError> write_line_properties(const LineProperties& line, xml::Writer& writer);

// `name` ("a:headEnd" or "a:tailEnd") with type, w and len when present.
void write_line_end(std::string_view name, const LineEnd& end, xml::Writer& writer);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_LINE_PROPERTIES_WRITER_H_

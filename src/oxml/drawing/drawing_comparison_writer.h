// The graphic writer of the comparison instance: write_run_graphic
// (oxml/drawing/drawing_writer.h) over a buffer the comparison of documents owns and
// lends for each call. Tested by tests/cpp/oxml/drawing/drawing_comparison_writer_test.cpp.
//
// It appends to `out` exactly the bytes write_run_graphic writes on a writer without
// indentation. The save path cannot fail here; the comparison refuses a name holding a
// character XML does not allow (InvalidValue), as a save refuses the part around it.
//
//   std::string out;
//   TAVRO_TRY(write_run_graphic_for_comparison(out, PictureTarget{"rId4"}, cx, cy, name));
#ifndef TAVRO_OXML_DRAWING_DRAWING_COMPARISON_WRITER_H_
#define TAVRO_OXML_DRAWING_DRAWING_COMPARISON_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "oxml/drawing/drawing_writer.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// write_run_graphic: one a:graphic. Errors: InvalidValue "text holds U+XXXX, a
// character XML 1.0 does not allow" for such a character in `name` or a relationship id.
[[nodiscard]] Result<void, xml::OxmlError> write_run_graphic_for_comparison(std::string& out,
                                                                          const GraphicTarget& target,
                                                                          int64_t extent_cx, int64_t extent_cy,
                                                                          const std::optional<std::string>& name);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_DRAWING_DRAWING_COMPARISON_WRITER_H_

// Tested by tests/cpp/oxml/drawing/drawing_comparison_writer_test.cpp.
//
// The save path's graphic writer takes the writer it writes through, so this instance
// is that writer over an unindented writer on the lent buffer.
#include "oxml/drawing/drawing_comparison_writer.h"

#include "oxml/common/detail/comparison_buffer.h"
#include "xml/writer.h"

namespace tavro::oxml {

Result<void, xml::OxmlError> write_run_graphic_for_comparison(std::string& out, const GraphicTarget& target,
                                                              int64_t extent_cx, int64_t extent_cy,
                                                              const std::optional<std::string>& name) {
  return detail::write_to_comparison_buffer(
      out, [&](xml::Writer& w) { write_run_graphic(w, target, extent_cx, extent_cy, name); });
}

}  // namespace tavro::oxml

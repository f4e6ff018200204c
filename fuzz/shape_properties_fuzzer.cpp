// Drives the shape properties reader (and through it the transform, geometry, fill,
// line and effect readers) over arbitrary bytes; when a read succeeds, writes the
// value, reads the output again and requires the same model and a stable second
// write. The guides of a custom geometry are evaluated too, which must never trap.
#include <cstdint>
#include <string>
#include <string_view>

#include "drawing/shape_properties.h"
#include "drawing/shape_properties_writer.h"
#include "fuzz_checks.h"
#include "xml/writer.h"

namespace shape_properties_fuzzer {

using namespace tavro;
using namespace tavro::drawing;

using tavro::fuzzing::kMaxInput;
using tavro::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto sp = tavro::fuzzing::read_or_format_error(read_shape_properties, input);
  if (!sp) return 0;
  if (sp->custom_geometry) {
    GuideValues values{{"w", 100}, {"h", 100}};
    if (sp->custom_geometry->adjust_values) (void)evaluate_guide_list(*sp->custom_geometry->adjust_values, values);
    if (sp->custom_geometry->guides) (void)evaluate_guide_list(*sp->custom_geometry->guides, values);
  }
  std::string written;
  xml::Writer w(written);
  if (!write_chart_shape_properties(*sp, w)) return 0;  // a value its writer refuses
  // A character XML forbids is left out by the event writer and refused by the part
  // writer that finishes the part; standing alone here, the output is not comparable.
  if (w.forbidden_character()) return 0;
  auto again = read_shape_properties(written);
  check(again.ok());
  check(*again == *sp);
  std::string twice;
  xml::Writer w2(twice);
  check(write_chart_shape_properties(*again, w2).ok());
  check(twice == written);
  return 0;
}

}  // namespace shape_properties_fuzzer

// Reads bytes that pass the XML gate as a font table, writes what was read, and checks
// that the written part passes the gate, reads again, and that writing settles: the
// second and third writes give equal bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "oxml/font_table/font_table.h"
#include "oxml/font_table/font_table_writer.h"
#include "xml/well_formedness.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!tavro::xml::check_xml_well_formed(bytes).ok()) return 0;
  auto model = tavro::oxml::read_font_table_part(bytes);
  if (!model) return 0;
  auto written = tavro::oxml::write_font_table_part(*model);
  if (!written) return 0;
  check(tavro::xml::check_xml_well_formed(*written).ok());
  auto again = tavro::oxml::read_font_table_part(*written);
  check(again.ok());
  auto second = tavro::oxml::write_font_table_part(*again);
  check(second.ok());
  auto third_model = tavro::oxml::read_font_table_part(*second);
  check(third_model.ok());
  auto third = tavro::oxml::write_font_table_part(*third_model);
  check(third.ok() && *third == *second);
  return 0;
}

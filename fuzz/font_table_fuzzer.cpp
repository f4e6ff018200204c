// Reads bytes that pass the XML gate as a font table and checks that writing what was
// read settles (settling_round_trip.h).
#include <cstdint>
#include <string_view>

#include "oxml/font_table/font_table.h"
#include "oxml/font_table/font_table_writer.h"
#include "settling_round_trip.h"

namespace font_table_fuzzer {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::oxml;
  tavro::fuzzing::check_settling_round_trip(std::string_view(reinterpret_cast<const char*>(data), size),
                                            read_font_table_part, write_font_table_part, [](const CT_FontsList&) {});
  return 0;
}

}  // namespace font_table_fuzzer

// Reads bytes that pass the XML gate as a styles part and checks that writing what was
// read settles (settling_round_trip.h); walks a style chain of what was read on the way.
// Reading with and without property sharing must agree.
#include <cstdint>
#include <string_view>

#include "oxml/body/detail/property_interning.h"
#include "oxml/styles/styles.h"
#include "oxml/styles/styles_writer.h"
#include "settling_round_trip.h"

namespace styles_fuzzer {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::oxml;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tavro::fuzzing::check_reads_alike<detail::PropertyInterningOff>(bytes, read_styles_part, write_styles_part);
  tavro::fuzzing::check_settling_round_trip(
      bytes, read_styles_part, write_styles_part,
      [](const CT_Styles& styles) {
        // One chain: each walk is quadratic in the number of styles.
        if (!styles.styles.empty()) (void)style_chain(styles, styles.styles.back().style_id);
      });
  return 0;
}

}  // namespace styles_fuzzer

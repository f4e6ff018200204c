// Reads bytes that pass the XML gate as a styles part and checks that writing what was
// read settles (settling_round_trip.h); walks a style chain of what was read on the way.
#include <cstdint>
#include <string_view>

#include "oxml/styles/styles.h"
#include "oxml/styles/styles_writer.h"
#include "settling_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::oxml;
  tavro::fuzzing::check_settling_round_trip(
      std::string_view(reinterpret_cast<const char*>(data), size), read_styles_part, write_styles_part,
      [](const CT_Styles& styles) {
        // One chain: each walk is quadratic in the number of styles.
        if (!styles.styles.empty()) (void)style_chain(styles, styles.styles.back().style_id);
      });
  return 0;
}

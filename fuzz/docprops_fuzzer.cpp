// Drives the three document-property readers over arbitrary bytes and checks the
// round trip: whatever a reader accepts, its writer writes, and reading that again
// succeeds with the same model.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "oxml/docprops/app_properties.h"
#include "oxml/docprops/app_properties_writer.h"
#include "oxml/docprops/core_properties.h"
#include "oxml/docprops/core_properties_writer.h"
#include "oxml/docprops/custom_properties.h"
#include "oxml/docprops/custom_properties_writer.h"

namespace docprops_fuzzer {

using tavro::fuzzing::check;

template <class Read, class Write>
void round_trip(std::string_view input, Read read, Write write) {
  auto model = read(input);
  if (!model) return;
  const std::string written = write(*model);
  auto again = read(written);
  check(again.ok());
  check(*again == *model);
  check(write(*again) == written);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  round_trip(input, tavro::oxml::read_core_properties_part, tavro::oxml::write_core_properties_part);
  round_trip(input, tavro::oxml::read_app_properties_part, tavro::oxml::write_app_properties_part);
  round_trip(input, tavro::oxml::read_custom_properties_part, tavro::oxml::write_custom_properties_part);
  return 0;
}

}  // namespace docprops_fuzzer

// Reads bytes that pass the XML gate (as document open requires of every part) as a
// numbering part and checks that writing what was read settles
// (settling_round_trip.h).
#include <cstdint>
#include <string_view>

#include "oxml/numbering/numbering.h"
#include "oxml/numbering/numbering_writer.h"
#include "settling_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::oxml;
  tavro::fuzzing::check_settling_round_trip(std::string_view(reinterpret_cast<const char*>(data), size),
                                            read_numbering_part, write_numbering_part, [](const CT_Numbering&) {});
  return 0;
}

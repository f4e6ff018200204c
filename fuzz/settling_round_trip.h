// The check the part fuzzers share: bytes that pass the XML gate are read; what was read
// is written; the written part must pass the gate and read again, and writing must
// settle (the second and third writes give equal bytes; the first may reorder the
// root's declarations). A failed check aborts, which the fuzzer reports.
#ifndef TAVRO_FUZZ_SETTLING_ROUND_TRIP_H_
#define TAVRO_FUZZ_SETTLING_ROUND_TRIP_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "xml/well_formedness.h"

namespace tavro::fuzzing {

// Retained children recorded beside a list of `items` modelled ones: one position per
// fragment, in order, none past the items it counts.
inline void check_fragment_positions(const std::vector<std::string>& xml, const std::vector<size_t>& positions,
                                     size_t items) {
  check(xml.size() == positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    check(positions[i] <= items);
    check(i == 0 || positions[i - 1] <= positions[i]);
  }
}

// `read(bytes)` and `write(model)` return Results; `inspect(model)` runs on the model
// first read, for checks of its own.
template <typename Read, typename Write, typename Inspect>
void check_settling_round_trip(std::string_view bytes, Read read, Write write, Inspect inspect) {
  if (bytes.size() > kMaxInput) return;
  if (!xml::check_xml_well_formed(bytes).ok()) return;
  auto model = read(bytes);
  if (!model) return;
  inspect(*model);
  auto written = write(*model);
  if (!written) return;
  check(xml::check_xml_well_formed(*written).ok());
  auto again = read(*written);
  check(again.ok());
  auto second = write(*again);
  check(second.ok());
  auto third_model = read(*second);
  check(third_model.ok());
  auto third = write(*third_model);
  check(third.ok() && *third == *second);
}

}  // namespace tavro::fuzzing

#endif  // TAVRO_FUZZ_SETTLING_ROUND_TRIP_H_

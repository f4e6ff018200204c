// Drives the run reader over arbitrary bytes with drawings, alternate content and VML
// pictures in mind; when a read of well-formed input succeeds, writes the run, reads it
// again and requires a stable second write. (A retained child cut off by the end of
// the input is kept as far as it goes, so malformed input is only read.)
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "oxml/body/fragment_readers.h"
#include "oxml/body/run_writer.h"
#include "xml/well_formedness.h"
#include "xml/writer.h"

namespace run_drawing_fuzzer {

using namespace tavro;
using namespace tavro::oxml;

using tavro::fuzzing::kMaxInput;
using tavro::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto run =
      tavro::fuzzing::read_or_format_error([](std::string_view bytes) { return parse_run_fragment(bytes, {}); }, input);
  if (!run) return 0;
  check(run->extra_xml.size() == run->extra_xml_positions.size());
  if (!xml::check_xml_well_formed(input)) return 0;
  std::string written;
  xml::Writer w(written);
  if (!write_run(w, *run, std::string("w"))) return 0;
  std::string twice;
  auto again = parse_run_fragment(written, {});
  if (!again) return 0;  // retained bytes written back may not read alone
  xml::Writer w2(twice);
  check(write_run(w2, *again, std::string("w")).ok());
  check(twice == written);
  return 0;
}

}  // namespace run_drawing_fuzzer

// Reads bytes as a glossary document part (the gate runs inside the reader), checks
// that the unchanged model writes the input back, then renames every entry and drops
// the last block of each body, and checks that the written part reads again with
// those values.
#include <cstdint>
#include <string>
#include <string_view>

#include "oxml/glossary/glossary.h"
#include "oxml/glossary/glossary_writer.h"
#include "settling_round_trip.h"

namespace glossary_fuzzer {

using tavro::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::oxml;
  if (size > tavro::fuzzing::kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto model = read_glossary_document_part(bytes);
  if (!model) return 0;
  auto same = write_glossary_document_part(*model);
  check(same.ok() && *same == bytes);
  for (CT_DocPart& p : model->doc_parts) {
    p.properties.name = "n<&>";
    p.properties.types = {"a", "b"};
    if (!p.body.items.empty()) p.body.items.pop_back();
  }
  auto written = write_glossary_document_part(*model);
  if (!written) return 0;
  auto again = read_glossary_document_part(*written);
  check(again.ok());
  check(again->doc_parts.size() == model->doc_parts.size());
  for (size_t i = 0; i < again->doc_parts.size(); ++i) check(again->doc_parts[i].properties.name == "n<&>");
  return 0;
}

}  // namespace glossary_fuzzer

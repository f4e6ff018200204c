// Drives the main document part reader over arbitrary bytes and, when a read succeeds,
// writes the model back: the write must succeed and the written part must read again, and
// so must a second write of what it reads. (The bytes are not compared: a body holding
// two w:sectPr reads the first as its section properties and writes them last, so the
// two trade places at every save.)
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"

namespace body_writer_fuzzer {

constexpr size_t kMaxInput = 1 << 18;

using tavro::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::oxml;
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto doc = read_document_part(bytes);
  if (!doc) return 0;
  auto written = write_document_part(*doc);
  check(written.ok());
  auto again = read_document_part(*written);
  check(again.ok());
  auto twice = write_document_part(*again);
  check(twice.ok());
  check(read_document_part(*twice).ok());
  return 0;
}

}  // namespace body_writer_fuzzer

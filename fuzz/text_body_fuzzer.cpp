// Drives the text body reader (and through it the list style, paragraph, run,
// paragraph-property and run-property readers) over arbitrary bytes; when a read
// succeeds, writes the value, reads the output again and requires the same model and
// a stable second write.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "drawing/text_body.h"
#include "drawing/text_body_writer.h"
#include "xml/writer.h"

namespace text_body_fuzzer {

using namespace tavro;
using namespace tavro::drawing;

constexpr size_t kMaxTextBodyInput = 1 << 16;

void require_text_body(bool ok) {
  if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxTextBodyInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto body = read_text_body(input);
  if (!body) {
    (void)body.error().to_string();
    return 0;
  }
  std::string written;
  xml::Writer w(written);
  if (!write_chart_text_properties(*body, w)) return 0;  // a value its writer refuses
  // A character XML forbids is left out by the event writer and refused by the part
  // writer that finishes the part; standing alone here, the output is not comparable.
  if (w.forbidden_character()) return 0;
  auto again = read_text_body(written);
  require_text_body(again.ok());
  require_text_body(*again == *body);
  std::string twice;
  xml::Writer w2(twice);
  require_text_body(write_chart_text_properties(*again, w2).ok());
  require_text_body(twice == written);
  return 0;
}

}  // namespace text_body_fuzzer

// Drives the content-control reader over arbitrary bytes at every level and, when a
// read succeeds, checks what the model promises (one properties slot when there are
// properties, at most one content slot, run sources and changes anchored at Run and
// RawXml items), then writes the control and reads the output again: it must read at
// the same level, and a second write must give the same bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_checks.h"
#include "oxml/content_control/content_control.h"
#include "oxml/content_control/content_control_writer.h"
#include "xml/writer.h"

namespace content_control_fuzzer {

using namespace tavro;
using namespace tavro::oxml;

using tavro::fuzzing::kMaxInput;
using tavro::fuzzing::check;

void check_control(const CT_Sdt& s) {
  size_t properties = 0, content = 0;
  for (const SdtSlot& slot : s.slots) {
    properties += slot.kind == SdtSlot::Kind::Properties ? 1 : 0;
    content += slot.kind == SdtSlot::Kind::Content ? 1 : 0;
  }
  check(properties == (s.properties ? 1u : 0u));
  check(content <= 1);
  for (const InlineRunSource& r : s.inline_run_sources)
    check(r.content_index < s.content.size() && std::holds_alternative<CT_R>(s.content[r.content_index]));
  for (const auto& [index, change] : s.revisions)
    check(index < s.content.size() && std::holds_alternative<RawXml>(s.content[index]));
}

std::string written(const CT_Sdt& s) {
  std::string out;
  xml::Writer w(out);
  check(write_content_control(w, s).ok());
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const uint8_t level = static_cast<uint8_t>(1 + data[0] % 5);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const WordPrefixScope scope{"w"};
  std::optional<CT_Sdt> sdt = parse_content_control_fragment(bytes, scope, level);
  if (!sdt) return 0;
  check_control(*sdt);
  const std::string first = written(*sdt);
  std::optional<CT_Sdt> again = parse_content_control_fragment(first, scope, level);
  check(again.has_value());
  check(written(*again) == first);
  return 0;
}

}  // namespace content_control_fuzzer

// Treats arbitrary bytes as a stored main document part: builds its retained
// namespace owners and merges the part with them. Checks that a merge that succeeds
// gives a part whose owners still read, and that without owners it is a plain copy.
// Then does what a save does with a part that reads: writes the body anew and merges
// that with the owners, which may refuse but must not crash.
#include <cstdint>
#include <string>
#include <string_view>

#include "document/merge/namespace_owners.h"
#include "document/merge/retained_merge.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "fuzz_checks.h"

namespace {

using tavro::fuzzing::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::document;
  if (size > 64 * 1024) return 0;  // the owner analysis is quadratic by design
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto owners = collect_retained_namespace_owners(input);
  if (!owners) return 0;
  if (auto merged = merge_retained_part_xml(input, *owners)) {
    if (owners->empty()) check(*merged == input);
    check(read_modeled_namespace_owner(*merged).ok());
  }
  if (auto body = tavro::oxml::read_document_part(input))
    if (auto written = tavro::oxml::write_document_part(*body))
      if (auto saved = merge_retained_part_xml(*written, *owners); saved && owners->empty()) check(*saved == *written);
  return 0;
}

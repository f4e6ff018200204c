// Reads bytes as an edit script over a generated document (incremental_layout_script.h)
// and lays the document out after every edit twice: with one engine kept across the
// edits and with a fresh engine. The two layouts must be alike item for item, so that
// nothing the output engine reuses outlives what it was made from.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_checks.h"
#include "incremental_layout_script.h"

namespace incremental_layout_fuzzer {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  // Each edit lays the document out twice: keep scripts short.
  if (size > 256) return 0;
  static const text::FontDatabase fonts = text::load_builtin_fonts();
  fuzzing::incremental::run_script(data, size, fonts, [](std::size_t, const std::string&) { std::abort(); });
  return 0;
}

}  // namespace incremental_layout_fuzzer

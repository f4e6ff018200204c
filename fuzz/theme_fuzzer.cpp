// Drives the theme reader over arbitrary bytes; when a read succeeds, writes the Theme,
// reads the output again and requires the same model and a stable second write.
#include <cstdint>
#include <string>
#include <string_view>

#include "drawing/theme.h"
#include "drawing/theme_writer.h"
#include "fuzz_checks.h"

namespace theme_fuzzer {

using namespace tavro::drawing;

using tavro::fuzzing::kMaxInput;
using tavro::fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto theme = tavro::fuzzing::read_or_format_error(read_theme_part, input);
  if (!theme) return 0;
  auto written = write_theme_part(*theme);
  check(written.ok());
  auto again = read_theme_part(*written);
  check(again.ok());
  check(*again == *theme);
  auto twice = write_theme_part(*again);
  check(twice.ok() && *twice == *written);
  return 0;
}

}  // namespace theme_fuzzer

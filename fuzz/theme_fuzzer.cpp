// Drives the theme reader over arbitrary bytes; when a read succeeds, writes the Theme,
// reads the output again and requires the same model and a stable second write.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "drawing/theme.h"
#include "drawing/theme_writer.h"

namespace {

using namespace tavro::drawing;

constexpr size_t kMaxInput = 1 << 16;

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto theme = read_theme_part(input);
  if (!theme) {
    (void)theme.error().to_string();
    return 0;
  }
  auto written = write_theme_part(*theme);
  check(written.ok());
  auto again = read_theme_part(*written);
  check(again.ok());
  check(*again == *theme);
  auto twice = write_theme_part(*again);
  check(twice.ok() && *twice == *written);
  return 0;
}

// Cross-checks the UTF-8 validator, decoder, lossy conversion and quoting on
// arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/quote.h"
#include "core/unicode.h"
#include "core/utf8.h"

namespace utf8_fuzzer {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const auto checked = tavro::validate_utf8(in);
  // Decoding to the end must succeed exactly when validation does, and stop where it failed.
  size_t pos = 0;
  std::string again;
  while (pos < in.size()) {
    auto c = tavro::decode_utf8(in, pos);
    if (!c) break;
    tavro::append_utf8(again, *c);
  }
  if (checked.ok() != (pos == in.size())) std::abort();
  if (!checked.ok() && pos != checked.error().valid_up_to) std::abort();
  if (checked.ok() && again != in) std::abort();
  if (!tavro::is_valid_utf8(tavro::utf8_lossy(in))) std::abort();
  if (!tavro::is_valid_utf8(tavro::quoted_form(in))) std::abort();
  (void)tavro::trim_white_space(in);
  return 0;
}

}  // namespace utf8_fuzzer

// What the fuzz targets share: a check whose failure aborts (which the fuzzer reports
// as a crash) and the input size past which a target does not look.
#ifndef TAVRO_FUZZ_FUZZ_CHECKS_H_
#define TAVRO_FUZZ_FUZZ_CHECKS_H_

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

namespace tavro::fuzzing {

inline constexpr size_t kMaxInput = 1 << 16;

inline void check(bool ok) {
  if (!ok) std::abort();
}

// The model `read(input)` gives, or nothing when it fails; a failure's text is formed
// first, since showing an error must not crash either.
template <typename Read>
auto read_or_format_error(Read read, std::string_view input) {
  auto model = read(input);
  using Model = typename decltype(model)::value_type;
  if (!model) {
    (void)model.error().to_string();
    return std::optional<Model>();
  }
  return std::optional<Model>(std::move(*model));
}

}  // namespace tavro::fuzzing

#endif  // TAVRO_FUZZ_FUZZ_CHECKS_H_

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

// A reading shortcut (property sharing, a per-part memo) changes nothing: `read` of the
// input with it and again while an `Off` guard lives fail alike (the same text) or give
// equal models that `write` turns into the same bytes.
template <class Off, typename Read, typename Write>
void check_reads_alike(std::string_view input, Read read, Write write) {
  if (input.size() > kMaxInput) return;
  auto with = read(input);
  std::optional<decltype(with)> without;
  {
    Off off;
    without.emplace(read(input));
  }
  check(with.ok() == without->ok());
  if (!with.ok()) {
    check(with.error().to_string() == without->error().to_string());
    return;
  }
  check(*with == **without);
  auto a = write(*with);
  auto b = write(**without);
  check(a.ok() == b.ok());
  if (a.ok()) check(*a == *b);
}

}  // namespace tavro::fuzzing

#endif  // TAVRO_FUZZ_FUZZ_CHECKS_H_

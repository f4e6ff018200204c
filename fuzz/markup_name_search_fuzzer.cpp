// Holds the name search behind the main part's quick scan against a plain search. The
// input is names and text: up to the first NUL byte, names separated by '|' (at most
// eight, an empty one included); after it, the text. Every kernel the machine runs
// must find each hit in turn where std::string_view::find of each name finds it, with
// the lowest index first; and the quick scan, given the names, must answer as its
// conditions spelled out with plain searches do.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "document/scan/detail/markup_search_kernels.h"
#include "document/scan/main_part_quick_scan.h"
#include "document/scan/markup_name_search.h"
#include "fuzz_checks.h"

namespace markup_name_search_fuzzer {

using namespace tavro;
using document::MarkupNameHit;

constexpr size_t kNpos = std::string_view::npos;

bool same_hit(const std::optional<MarkupNameHit>& a, const std::optional<MarkupNameHit>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->position == b->position && a->index == b->index);
}

void check_every_hit(std::string_view text, std::span<const std::string_view> names) {
  document::detail::PlainMarkupNameSearch plain(text, names);
  for (size_t from = 0; from <= text.size();) {
    const std::optional<MarkupNameHit> expected = plain.first_from(from);
    for (const document::detail::MarkupSearchKernel kernel : document::detail::available_markup_search_kernels())
      fuzzing::check(same_hit(document::detail::find_first_markup_name_with(kernel, text, names, from), expected));
    if (!expected) break;
    from = expected->position + 1;
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > tavro::fuzzing::kMaxInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  if (split == kNpos) return 0;
  std::vector<std::string_view> names;
  std::string_view list = input.substr(0, split);
  for (;;) {
    if (names.size() == document::kMaxMarkupNames) return 0;
    const size_t bar = list.find('|');
    names.push_back(list.substr(0, bar));
    if (bar == kNpos) break;
    list.remove_prefix(bar + 1);
  }
  const std::string_view text = input.substr(split + 1);
  check_every_hit(text, names);
  if (names.size() <= 5) {
    tavro::fuzzing::check(document::main_part_quick_scan_applies(text, names) ==
                          document::detail::main_part_quick_scan_applies_by_plain_search(text, names));
  }
  return 0;
}

}  // namespace markup_name_search_fuzzer

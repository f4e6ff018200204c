// The ways find_first_markup_name can step through a text, named so that checks can
// hold each one against a plain search: the machine picks one, and the others would go
// untested there. With that plain search, and the quick scan's answer spelled out with
// it, for the checks (tests and fuzz targets) alone. Defined in
// document/scan/markup_name_search.cpp and document/scan/main_part_quick_scan.cpp.
#ifndef TAVRO_DOCUMENT_SCAN_DETAIL_MARKUP_SEARCH_KERNELS_H_
#define TAVRO_DOCUMENT_SCAN_DETAIL_MARKUP_SEARCH_KERNELS_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "document/scan/markup_name_search.h"

namespace tavro::document::detail {

enum class MarkupSearchKernel {
  Scalar,  // one position at a time
  Sse2,    // 32 positions a step with 16-byte compares (every x86-64 processor)
  Avx2,    // 32 positions a step with 32-byte compares, where the processor has them
};

// The kernels this build and processor can run, Scalar first; find_first_markup_name
// uses the last.
[[nodiscard]] std::span<const MarkupSearchKernel> available_markup_search_kernels();

// find_first_markup_name through `kernel`, which must be one of the available ones.
[[nodiscard]] std::optional<MarkupNameHit> find_first_markup_name_with(MarkupSearchKernel kernel,
                                                                       std::string_view text,
                                                                       std::span<const std::string_view> needles,
                                                                       size_t from = 0);

// find_first_markup_name by std::string_view::find of each needle, for checks: each
// needle's next occurrence is kept and found again only once `from` passes it, so
// asking for every hit in turn (with `from` not going back) stays linear in the text
// for each needle. `text` and `needles` must outlive it.
class PlainMarkupNameSearch {
 public:
  PlainMarkupNameSearch(std::string_view text, std::span<const std::string_view> needles);
  [[nodiscard]] std::optional<MarkupNameHit> first_from(size_t from);

 private:
  std::string_view text_;
  std::span<const std::string_view> needles_;
  std::vector<size_t> next_;  // each needle's first occurrence at or after the last `from`, or npos
};

// main_part_quick_scan_applies as its conditions read, with std::string_view::find, for
// checks.
[[nodiscard]] bool main_part_quick_scan_applies_by_plain_search(std::string_view part,
                                                                std::span<const std::string_view> id_element_names);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_SCAN_DETAIL_MARKUP_SEARCH_KERNELS_H_

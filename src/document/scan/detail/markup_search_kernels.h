// The ways find_first_markup_name can step through a text, named so that checks can
// hold each one against a plain search: the machine picks one, and the others would go
// untested there. Defined in document/scan/markup_name_search.cpp.
#ifndef TAVRO_DOCUMENT_SCAN_DETAIL_MARKUP_SEARCH_KERNELS_H_
#define TAVRO_DOCUMENT_SCAN_DETAIL_MARKUP_SEARCH_KERNELS_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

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

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_SCAN_DETAIL_MARKUP_SEARCH_KERNELS_H_

// Writing a list of modelled items with retained fragments between them, each fragment
// recorded with the number of items before it. The story writers (headers, footers,
// notes) share it.
#ifndef TAVRO_OXML_COMMON_DETAIL_POSITIONED_FRAGMENTS_H_
#define TAVRO_OXML_COMMON_DETAIL_POSITIONED_FRAGMENTS_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "core/result.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml::detail {

// Calls `write_item(i)` for i in [0, count) and appends each fragment verbatim before
// the item its position counts; positions at or past `count` go after the last item,
// and so do all fragments when the two lists differ in length. Fragments of one
// position keep their list order. The first error of `write_item` ends the walk.
// O(count + n log n) for n fragments.
template <typename WriteItem>
[[nodiscard]] Result<void, xml::OxmlError> write_with_positioned_fragments(xml::Writer& writer, size_t count,
                                                                         const std::vector<std::string>& fragments,
                                                                         const std::vector<size_t>& positions,
                                                                         WriteItem&& write_item) {
  const bool placed = positions.size() == fragments.size();
  const auto position = [&](size_t i) { return placed ? std::min(positions[i], count) : count; };
  std::vector<size_t> order(fragments.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return position(a) < position(b); });
  size_t next = 0;
  for (size_t item = 0; item <= count; ++item) {
    for (; next < order.size() && position(order[next]) == item; ++next) writer.append_raw(fragments[order[next]]);
    if (item < count) TAVRO_TRY(write_item(item));
  }
  return Ok{};
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_POSITIONED_FRAGMENTS_H_

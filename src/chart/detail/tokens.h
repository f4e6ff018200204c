// Enumeration tokens of single-value elements: a token list in value order, looked up
// with token_enum (core/token_table.h). Tested through the element readers.
#ifndef TAVRO_CHART_DETAIL_TOKENS_H_
#define TAVRO_CHART_DETAIL_TOKENS_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "chart/chart_error.h"
#include "chart/value_elements.h"
#include "core/result.h"
#include "core/token_table.h"

namespace tavro::chart::detail {

// A single-value element whose required `val` is one of `tokens`; otherwise "ChartML
// {local} has invalid @val: {val or <missing>}".
template <class E, size_t N>
Result<Recorded<E>, ChartError> read_token_value(std::string_view raw, std::string_view local,
                                                 const std::array<std::string_view, N>& tokens) {
  TAVRO_ASSIGN_OR_RETURN(auto read, read_required_value_element(raw, local));
  const std::optional<E> value = token_enum<E>(tokens, read.value);
  if (!value) return Err(chart_invalid_attribute_error(local, "val", read.value));
  return Recorded<E>{*value, std::move(read.record)};
}

}  // namespace tavro::chart::detail

#endif  // TAVRO_CHART_DETAIL_TOKENS_H_

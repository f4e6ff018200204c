// The small element readers shared by every chart reader: single-value elements (a
// `val` attribute) in their text, unsigned, boolean and required forms, and text
// elements (an element whose content is text). Tested by
// tests/cpp/chart/value_elements_test.cpp.
//
// Each runs a fresh pull reader over the element's captured bytes and keeps what it
// does not type in an ElementRecord. Linear in the bytes.
//
//   TAVRO_ASSIGN_OR_RETURN(auto idx, read_u32_value_element(raw, "idx"));
#ifndef TAVRO_CHART_VALUE_ELEMENTS_H_
#define TAVRO_CHART_VALUE_ELEMENTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "chart/chart_error.h"
#include "chart/reading_frame.h"
#include "core/result.h"

namespace tavro::chart {

// What a single-value or text element keeps beside its value.
struct ElementRecord {
  AttributeList extra_attributes;  // single-value: all but `val`; text element: all
  RetainedXml extra_xml;           // text-like content (text element: comments, PIs at 0 or 1)
  friend bool operator==(const ElementRecord&, const ElementRecord&) = default;
};

// A typed value with the record of the element it came from.
template <class T>
struct Recorded {
  T value{};
  ElementRecord record;
  friend bool operator==(const Recorded&, const Recorded&) = default;
};

// The optional `val` of a single-value element named `local` (prefix not resolved).
// Errors: "ChartML requires {local}" for bytes without an element; "unexpected ChartML
// element: {qname}" for another root; "unexpected ChartML element: {local}" for element
// content; "missing required element: closing {local}"; the xmlns:c check; XmlRead.
[[nodiscard]] Result<Recorded<std::optional<std::string>>, ChartError> read_value_element(std::string_view raw,
                                                                                         std::string_view local);
// As read_value_element with `val` required: "ChartML {local} has invalid @val: <missing>".
[[nodiscard]] Result<Recorded<std::string>, ChartError> read_required_value_element(std::string_view raw,
                                                                                    std::string_view local);
// `val` an unsigned 32-bit decimal (optional '+'); else "ChartML {local} has invalid @val: {val}".
[[nodiscard]] Result<Recorded<uint32_t>, ChartError> read_u32_value_element(std::string_view raw,
                                                                            std::string_view local);
// `val` "true"/"1" or "false"/"0"; absent reads as true; else the invalid-@val message.
[[nodiscard]] Result<Recorded<bool>, ChartError> read_boolean_value_element(std::string_view raw,
                                                                            std::string_view local);
// The text of the element `c:{local}`, entered with the chart entry checks in `scope`.
// Errors: "ChartML requires c:{local}"; "unexpected ChartML element: {qname}" for another
// root or a child element; text_utf8_error for CDATA that is not UTF-8; "missing required
// element: closing c:{local}"; the entry checks; XmlRead.
[[nodiscard]] Result<Recorded<std::string>, ChartError> read_text_element(std::string_view raw,
                                                                          std::string_view local,
                                                                          const NamespaceScope& scope);

// Stores `value` in an empty slot; a filled slot is "ChartML contains duplicate {name}".
template <class T, class U>
[[nodiscard]] Result<void, ChartError> set_once(std::optional<T>& slot, U&& value, std::string_view name) {
  if (slot) return Err(ChartError::duplicate(std::string(name)));
  slot.emplace(std::forward<U>(value));
  return Ok{};
}

// set_once for a value read with its record: the value to `slot`, the record beside it.
template <class T>
[[nodiscard]] Result<void, ChartError> set_recorded_once(std::optional<T>& slot, std::optional<ElementRecord>& record,
                                                         Recorded<T> read, std::string_view name) {
  TAVRO_TRY(set_once(slot, std::move(read.value), name));
  record = std::move(read.record);
  return Ok{};
}

}  // namespace tavro::chart

#endif  // TAVRO_CHART_VALUE_ELEMENTS_H_

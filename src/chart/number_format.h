// Chart number formats: the `c:numFmt` model and reader, the XML character check every
// chart reader applies to text it keeps, and the small set of format codes the system
// applies to label values. Tested by tests/cpp/chart/number_format_test.cpp.
//
// Applied codes: "General", "0", "0." followed by zeros, each of the last two with one
// trailing "%". Any other code reads and is kept but fails when applied. A code asking
// for more than kMaxFormatDecimals decimals is refused as unsupported rather than
// expanded.
//
//   apply_number_format_code("0.00", 0.125)  -> "0.12"
//   apply_number_format_code("General", 1e21) -> "1000000000000000000000"
#ifndef TAVRO_CHART_NUMBER_FORMAT_H_
#define TAVRO_CHART_NUMBER_FORMAT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "chart/chart_error.h"
#include "chart/reading_frame.h"
#include "core/result.h"
#include "xml/event.h"

namespace tavro::chart {

// The most decimals a fixed-decimal code may ask for.
inline constexpr size_t kMaxFormatDecimals = 1000;

struct ChartNumberFormat {
  std::string format_code;         // non-empty, XML characters only
  bool source_linked = false;
  AttributeList extra_attributes;  // all but formatCode and sourceLinked
  RetainedXml extra_xml;           // text-like content, at position 0
  friend bool operator==(const ChartNumberFormat&, const ChartNumberFormat&) = default;
};

// The attributes of a `c:numFmt` tag with the content its element reader kept.
// Errors: the xmlns:c check; "ChartML numFmt has invalid @formatCode: <missing>";
// missing_source_linked_error; "... @sourceLinked: {value}" for another value than
// true/1/false/0; check_number_format_code; XmlRead.
[[nodiscard]] Result<ChartNumberFormat, ChartError> read_number_format_attributes(const xml::Event& tag,
                                                                                  RetainedXml content);
// A whole `c:numFmt` element. Errors: "ChartML requires c:numFmt"; "unexpected ChartML
// element: {qname}" for another root, "... c:numFmt" for element content; "missing
// required element: closing c:numFmt"; those of read_number_format_attributes.
[[nodiscard]] Result<ChartNumberFormat, ChartError> read_number_format_element(std::string_view raw);

// Tab, line feed, carriage return, U+0020..U+D7FF, U+E000..U+FFFD, U+10000 and above;
// otherwise "ChartML {name} has invalid value: {value}". Bytes that are not UTF-8 fail too.
[[nodiscard]] Result<void, ChartError> check_xml_char_value(std::string_view value, std::string_view name);
// Non-empty and XML characters, under the name "c:numFmt/@formatCode".
[[nodiscard]] Result<void, ChartError> check_number_format_code(std::string_view code);
// `value` as the code shows it. Errors: "ChartML c:numFmt value has invalid value: {x}"
// for a non-finite value (before the code is looked at, and after scaling by 100);
// "ChartML c:numFmt/@formatCode projection has invalid value: {code}" for a code that
// is not applied.
[[nodiscard]] Result<std::string, ChartError> apply_number_format_code(std::string_view code, double value);
// With a format its code, without one "General"; `source_linked` is not consulted.
[[nodiscard]] Result<std::string, ChartError> format_data_label_value(const std::optional<ChartNumberFormat>& format,
                                                                      double value);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_NUMBER_FORMAT_H_

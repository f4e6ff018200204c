// Data labels: `c:dLbls` of a plot family or a series read into DataLabelOptions, and
// the children of one `c:dLbl` override applied in schema order. Tested by
// tests/cpp/chart/data_labels_test.cpp.
//
// The number format, label position, six show flags and separator are typed; every
// other child (the `c:dLbl` overrides included) is kept raw with a position from 0 to 9.
// Children of `c:dLbls` may come in any order; only `c:dLbl` checks its order.
#ifndef TAVRO_CHART_DATA_LABELS_H_
#define TAVRO_CHART_DATA_LABELS_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/chart_error.h"
#include "chart/drawingml_fragment.h"
#include "chart/number_format.h"
#include "chart/reading_frame.h"
#include "chart/value_elements.h"
#include "core/result.h"

namespace tavro::chart {

enum class ST_DLblPos : uint8_t { BestFit, B, Ctr, InBase, InEnd, L, OutEnd, R, T };

std::optional<ST_DLblPos> data_label_position_from_token(std::string_view token);
// `c:dLblPos`: "ChartML dLblPos has invalid @val: {val or <missing>}" otherwise.
[[nodiscard]] Result<Recorded<ST_DLblPos>, ChartError> read_data_label_position(std::string_view raw);

struct DataLabelOptions {
  static constexpr std::string_view kElement = "c:dLbls";
  std::optional<ChartNumberFormat> number_format;
  std::optional<ST_DLblPos> position;
  std::optional<ElementRecord> position_xml;
  bool show_legend_key = false;
  bool show_value = false;
  bool show_category_name = false;
  bool show_series_name = false;
  bool show_percent = false;
  bool show_bubble_size = false;
  // Records of the show flags that were present, in the order of the flags above.
  std::optional<ElementRecord> show_xml[6];
  std::optional<std::string> separator;
  std::optional<ElementRecord> separator_xml;
  AttributeList extra_attributes;
  std::vector<std::pair<std::string, std::string>> inherited_bindings;
  RetainedXml retained;  // positions 0..9
  friend bool operator==(const DataLabelOptions&, const DataLabelOptions&) = default;
};

// A whole `c:dLbls` with the scope of its holder's children. Errors: "ChartML requires
// c:dLbls"; "unexpected ChartML element: {name}"; the namespace checks; the child
// readers' errors; "ChartML contains duplicate c:{child}"; "ChartML c:numFmt/@formatCode
// has invalid value: {}" and "ChartML c:separator has invalid value: {}" at the end;
// "missing required element: closing c:dLbls"; XmlRead.
[[nodiscard]] Result<DataLabelOptions, ChartError> read_data_labels_fragment(std::string_view raw,
                                                                             const NamespaceScope& scope);

// One `c:dLbl`, typed values only.
struct DataLabelOverride {
  std::optional<uint32_t> index;
  std::optional<bool> delete_label;
  std::optional<ChartNumberFormat> number_format;
  std::optional<ST_DLblPos> position;
  std::optional<bool> show[6];  // legend key, value, category, series, percent, bubble size
  std::optional<std::string> separator;
  std::optional<ChartTextProperties> rich_text;  // c:tx/c:rich, the label's own text, typed
  std::optional<ChartError> rich_text_error;     // why that text could not be typed
  friend bool operator==(const DataLabelOverride&, const DataLabelOverride&) = default;
};

// Applies one child of a `c:dLbl` (local name none outside the chart namespace).
// `order` starts at 0 for each `c:dLbl`. Errors: "ChartML c:dLbl has invalid value:
// c:{local} is out of schema order"; "ChartML contains duplicate c:dLbl/c:{local}";
// the child readers' errors. A c:tx is read for its c:rich (read_chart_tx_rich_text);
// as the text was never a reason to refuse a label, its failure goes to
// `rich_text_error`, not to the caller.
[[nodiscard]] Result<void, ChartError> read_data_label_child(const std::optional<std::string>& local,
                                                             DataLabelOverride& label, std::string_view raw,
                                                             const NamespaceScope& scope, uint32_t& order);

// One whole retained `c:dLbl` in `scope` (the scope in force at its c:dLbls): its
// children applied in order. Errors: "ChartML requires c:dLbl/c:idx" without c:idx;
// "ChartML requires c:dLbl" and "unexpected ChartML element: {qname}" for another
// root; those of read_data_label_child; XmlRead.
[[nodiscard]] Result<DataLabelOverride, ChartError> read_data_label_override(std::string_view raw,
                                                                             const NamespaceScope& scope);
// The `c:dLbl` children of `options` keyed by their c:idx, read in the scope of the
// declarations kept with them; other retained children are passed over. Errors:
// "ChartML contains duplicate c:dLbl[c:idx={n}]"; read_data_label_override's.
[[nodiscard]] Result<std::map<uint32_t, DataLabelOverride>, ChartError> read_data_label_overrides(
    const DataLabelOptions& options);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_DATA_LABELS_H_

// Data references and their caches: the `c:numRef` and `c:strRef` inside a series
// wrapper (`c:tx`, `c:cat`, `c:val`, `c:xVal`, `c:yVal`, `c:bubbleSize`). Tested by
// tests/cpp/chart/data_reference_test.cpp.
//
// Formulas are kept as text and never evaluated; every value a chart shows comes from
// the cache. `c:ptCount` is a claim of the file over a sparse cache: nothing is sized
// from it, only the points present are stored, and their indices must rise strictly
// and stay below it. Number values must be finite. Linear in the bytes read.
#ifndef TAVRO_CHART_DATA_REFERENCE_H_
#define TAVRO_CHART_DATA_REFERENCE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/chart_error.h"
#include "chart/reading_frame.h"
#include "chart/value_elements.h"
#include "core/result.h"

namespace tavro::chart {

enum class ChartReferenceKind : uint8_t { Number, String };

struct CachedPointXml {
  AttributeList extra_attributes;  // all but idx
  RetainedXml extra_xml;           // 0 before c:v, 1 after
  ElementRecord value_xml;         // of c:v
  friend bool operator==(const CachedPointXml&, const CachedPointXml&) = default;
};

struct ChartDataReference {
  ChartReferenceKind kind = ChartReferenceKind::Number;
  std::string formula;  // never blank
  ElementRecord formula_xml;
  AttributeList extra_attributes;  // of the reference element, xmlns:c dropped
  RetainedXml extra_xml;           // 0 before c:f, 1 after, 2 after the cache
  std::optional<std::string> format_code;  // Number only; "General" when absent
  bool format_code_absent = false;
  std::optional<ElementRecord> format_code_xml;
  uint32_t point_count = 0;
  ElementRecord point_count_xml;
  std::vector<uint32_t> point_indices;  // strictly increasing, each below point_count
  std::vector<double> numbers;          // Number: one finite value per point
  std::vector<std::string> texts;       // String: one text per point
  std::vector<CachedPointXml> points_xml;
  AttributeList cache_attributes;
  RetainedXml cache_xml;
  size_t size() const { return point_indices.size(); }
  friend bool operator==(const ChartDataReference&, const ChartDataReference&) = default;
};

// The typed content of one series wrapper.
struct ChartDataSource {
  ChartDataReference reference;
  AttributeList extra_attributes;
  RetainedXml extra_xml;  // 0 before the reference, 1 after
  friend bool operator==(const ChartDataSource&, const ChartDataSource&) = default;
};

// A wrapper read up to its reference child.
struct WrapperContent {
  AttributeList extra_attributes;
  RetainedXml extra_xml;
  std::optional<std::pair<std::string, std::string>> reference;  // local name, raw bytes
};

// `accepted` holds "numRef", "strRef" or both. Errors: "ChartML contains duplicate c:{wrapper}
// reference"; the entry checks; XmlRead.
[[nodiscard]] Result<WrapperContent, ChartError> read_series_data_source(std::string_view raw,
                                                                         std::string_view wrapper,
                                                                         const std::vector<std::string_view>& accepted,
                                                                         const NamespaceScope& scope);
// Errors: "ChartML requires c:f" (empty reference or no c:f), "ChartML c:f has invalid
// value: {f}" (blank or non-XML formula), "ChartML requires c:numCache|c:strCache",
// "ChartML contains duplicate c:f|c:numCache|c:strCache"; of the cache "ChartML requires
// c:ptCount", "ChartML contains duplicate c:ptCount|c:formatCode", "ChartML ptCount has
// invalid @val: {}", "ChartML c:ptCount has invalid value: {n}", "ChartML pt has invalid
// @idx: {}" (missing, malformed, not below the count, not increasing); of a point
// "ChartML requires c:v", "ChartML contains duplicate c:v"; "ChartML c:v has invalid
// value: {text}" for a number that is not finite; "ChartML c:formatCode has invalid
// value: {}"; "ChartML c:strCache/c:pt/c:v has invalid value: {}" for a string with a
// non-XML character; the entry checks of each element; XmlRead.
[[nodiscard]] Result<ChartDataReference, ChartError> read_number_reference(std::string_view raw,
                                                                           const NamespaceScope& scope);
[[nodiscard]] Result<ChartDataReference, ChartError> read_string_reference(std::string_view raw,
                                                                           const NamespaceScope& scope);
// The read-time rules again, for references built elsewhere: non-blank formula, format
// code non-empty and XML characters, finite values, at most 4294967295 points.
[[nodiscard]] Result<void, ChartError> validate_number_reference(const ChartDataReference& reference);
// Empty or White_Space-only text fails with "ChartML {context} has invalid value: {text}";
// then the XML character check.
[[nodiscard]] Result<void, ChartError> check_nonblank_chart_text(std::string_view text, std::string_view context);
// A count above 4294967295 fails with "ChartML {context} has invalid value: {count}".
[[nodiscard]] Result<void, ChartError> check_point_count_limit(uint64_t count, std::string_view context);
// The decimal grammar of cached numbers (sign, digits with an optional point, optional
// exponent; no blanks); none when the text is not a finite number.
std::optional<double> parse_cached_number(std::string_view text);

}  // namespace tavro::chart

#endif  // TAVRO_CHART_DATA_REFERENCE_H_

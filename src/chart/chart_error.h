// ChartError: the one error of the chart model. Tested by tests/cpp/chart/chart_error_test.cpp.
//
// Every chart reader, check and formatter returns it. The XML variant wraps the
// reading error of the XML layer unchanged; the two DrawingML variants carry the
// shape-properties and text-body errors of the DrawingML embedded in a chart and show
// the DrawingML message alone. The other variants carry owned names and show them with
// no quoting.
//
//   ChartError::missing("c:chart").to_string() == "ChartML requires c:chart"
#ifndef TAVRO_CHART_CHART_ERROR_H_
#define TAVRO_CHART_CHART_ERROR_H_

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/utf8.h"
#include "drawing/drawing_error.h"
#include "xml/error.h"
#include "xml/oxml_error.h"

namespace tavro::chart {

class ChartError {
 public:
  // Declaration order is part of the contract.
  enum class Kind {
    XmlRead,                 // OxmlError          its own text
    DrawingShape,            // ShapePropertiesError  its own text
    DrawingText,             // TextError          its own text
    UnexpectedChartElement,  // name               "unexpected ChartML element: {}"
    MissingChartElement,     // name               "ChartML requires {}"
    DuplicateChartElement,   // name               "ChartML contains duplicate {}"
    InvalidChartAttribute,   // element, attr, val "ChartML {} has invalid @{}: {}"
    InvalidChartValue,       // context, message   "ChartML {} has invalid value: {}"
  };

  ChartError(xml::OxmlError e)  // NOLINT(google-explicit-constructor)
      : kind_(Kind::XmlRead), payload_(std::move(e)) {}
  ChartError(xml::Error e) : ChartError(xml::OxmlError(std::move(e))) {}  // NOLINT
  ChartError(Utf8Error e) : ChartError(xml::OxmlError(e)) {}              // NOLINT

  ChartError(drawing::ShapePropertiesError e)  // NOLINT(google-explicit-constructor)
      : kind_(Kind::DrawingShape), payload_(std::move(e)) {}
  ChartError(drawing::TextError e)  // NOLINT(google-explicit-constructor)
      : kind_(Kind::DrawingText), payload_(std::move(e)) {}
  static ChartError unexpected(std::string name) { return {Kind::UnexpectedChartElement, {std::move(name)}}; }
  static ChartError missing(std::string name) { return {Kind::MissingChartElement, {std::move(name)}}; }
  static ChartError duplicate(std::string name) { return {Kind::DuplicateChartElement, {std::move(name)}}; }
  static ChartError invalid_attribute(std::string element, std::string attribute, std::string value) {
    return {Kind::InvalidChartAttribute, {std::move(element), std::move(attribute), std::move(value)}};
  }
  static ChartError invalid_value(std::string context, std::string message) {
    return {Kind::InvalidChartValue, {std::move(context), std::move(message)}};
  }
  // The XML layer's "missing required element: closing {name}" for an element whose
  // end tag never came.
  static ChartError missing_end(std::string_view display_name);

  Kind kind() const { return kind_; }
  // XmlRead only.
  const xml::OxmlError& xml_error() const { return std::get<xml::OxmlError>(payload_); }
  // DrawingShape only.
  const drawing::ShapePropertiesError& shape_properties_error() const {
    return std::get<drawing::ShapePropertiesError>(payload_);
  }
  // DrawingText only.
  const drawing::TextError& text_error() const { return std::get<drawing::TextError>(payload_); }
  // The payload texts of the other variants, in the order listed above (unused ones empty).
  const std::array<std::string, 3>& fields() const { return std::get<Fields>(payload_); }

  std::string to_string() const;

  friend bool operator==(const ChartError&, const ChartError&) = default;

 private:
  using Fields = std::array<std::string, 3>;
  ChartError(Kind k, Fields f) : kind_(k), payload_(std::move(f)) {}

  Kind kind_;
  std::variant<xml::OxmlError, drawing::ShapePropertiesError, drawing::TextError, Fields> payload_;
};

// Appends the text form to `sink`; the error's only display operation.
void fmt_chart_error(const ChartError& error, std::string& sink);
inline std::string error_text(const ChartError& e) { return e.to_string(); }

// "ChartML {element} has invalid @{attribute}: {value}".
ChartError chart_invalid_attribute_error(std::string_view element, std::string_view attribute,
                                         std::string_view value);
// "ChartML c:{local} has invalid value: cannot decode input using UTF-8: {error}".
ChartError text_utf8_error(std::string_view local_name, const Utf8Error& error);
// "ChartML numFmt has invalid @sourceLinked: <missing>".
ChartError missing_source_linked_error();

}  // namespace tavro::chart

#endif  // TAVRO_CHART_CHART_ERROR_H_

// Tested by tests/cpp/chart/chart_error_test.cpp.
#include "chart/chart_error.h"

#include "core/str_cat.h"

namespace tavro::chart {

// Builds the text form of ChartError and the few errors that need composed or fixed wording.
// to_string starts with an empty string and lets fmt_chart_error append to it, while the helpers
// below fill the payload fields in the order that function reads them.
ChartError ChartError::missing_end(std::string_view display_name) {
  return xml::OxmlError::missing_element(str_cat({"closing ", display_name}));
}

// Works in two steps because the payload type depends on the kind. The three wrapped errors print
// their own text and return first, since fields() on them would throw std::bad_variant_access.
void fmt_chart_error(const ChartError& error, std::string& sink) {
  switch (error.kind()) {
    case ChartError::Kind::XmlRead: sink += error.xml_error().to_string(); return;
    case ChartError::Kind::DrawingShape: sink += error.shape_properties_error().to_string(); return;
    case ChartError::Kind::DrawingText: sink += error.text_error().to_string(); return;
    default: break;
  }
  const auto& f = error.fields();
  // This switch has no default, so a compiler that warns about unhandled enumerators points out a
  // new kind.
  switch (error.kind()) {
    case ChartError::Kind::XmlRead:
    case ChartError::Kind::DrawingShape:
    case ChartError::Kind::DrawingText: break;  // handled above
    case ChartError::Kind::UnexpectedChartElement: sink += str_cat({"unexpected ChartML element: ", f[0]}); break;
    case ChartError::Kind::MissingChartElement: sink += str_cat({"ChartML requires ", f[0]}); break;
    case ChartError::Kind::DuplicateChartElement: sink += str_cat({"ChartML contains duplicate ", f[0]}); break;
    case ChartError::Kind::InvalidChartAttribute:
      sink += str_cat({"ChartML ", f[0], " has invalid @", f[1], ": ", f[2]});
      break;
    case ChartError::Kind::InvalidChartValue:
      sink += str_cat({"ChartML ", f[0], " has invalid value: ", f[1]});
      break;
  }
}

std::string ChartError::to_string() const {
  std::string out;
  fmt_chart_error(*this, out);
  return out;
}

ChartError chart_invalid_attribute_error(std::string_view element, std::string_view attribute,
                                         std::string_view value) {
  return ChartError::invalid_attribute(std::string(element), std::string(attribute), std::string(value));
}

// Files the decoding failure as an invalid value of the element, not as an XmlRead error.
ChartError text_utf8_error(std::string_view local_name, const Utf8Error& error) {
  return ChartError::invalid_value(str_cat({"c:", local_name}),
                                   str_cat({"cannot decode input using UTF-8: ", error_text(error)}));
}

ChartError missing_source_linked_error() {
  return chart_invalid_attribute_error("numFmt", "sourceLinked", "<missing>");
}

}  // namespace tavro::chart

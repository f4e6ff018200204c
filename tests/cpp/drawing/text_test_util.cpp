// Test helpers of the DrawingML text tests.
#include "text_test_util.h"

#include <gtest/gtest.h>

#include "drawing/text_body.h"
#include "drawing/text_body_writer.h"
#include "xml/writer.h"

namespace tavro::drawing::testing {

std::string text_body_round_trip(std::string_view xml) {
  auto body = read_text_body(xml);
  if (!body) return "error: " + body.error().to_string();
  std::string out;
  xml::Writer writer(out);
  auto written = write_chart_text_properties(*body, writer);
  if (!written) return "write error: " + written.error().to_string();
  auto again = read_text_body(out);
  EXPECT_TRUE(again.ok() && *again == *body) << out;
  return out;
}

std::string paragraph_round_trip(std::string_view paragraph_xml) {
  const std::string prefix = "<c:txPr><a:bodyPr/>";
  std::string out = text_body_round_trip(prefix + std::string(paragraph_xml) + "</c:txPr>");
  if (out.starts_with("error") || out.starts_with("write error")) return out;
  const std::string_view suffix = "</c:txPr>";
  EXPECT_TRUE(out.starts_with(prefix) && out.ends_with(suffix)) << out;
  return out.substr(prefix.size(), out.size() - prefix.size() - suffix.size());
}

}  // namespace tavro::drawing::testing

// Test helpers of the DrawingML text tests.
#include "text_test_util.h"

#include <gtest/gtest.h>

#include "drawing/text_body.h"
#include "drawing/text_body_writer.h"
#include "support/round_trip.h"
#include "xml/writer.h"

namespace tavro::drawing::testing {

// Runs text markup through the reader and the writer and reduces the outcome to one string for
// comparison; the paragraph form adds a minimal text body around its input and cuts it off again.
std::string text_body_round_trip(std::string_view xml) {
  return tavro::testing::read_write_read(xml, read_text_body, write_chart_text_properties);
}

std::string paragraph_round_trip(std::string_view paragraph_xml) {
  const std::string prefix = "<c:txPr><a:bodyPr/>";
  std::string out = text_body_round_trip(prefix + std::string(paragraph_xml) + "</c:txPr>");
  // An error has no wrapper to cut, so it is returned whole.
  if (out.starts_with("error") || out.starts_with("write error")) return out;
  const std::string_view suffix = "</c:txPr>";
  EXPECT_TRUE(out.starts_with(prefix) && out.ends_with(suffix)) << out;
  return out.substr(prefix.size(), out.size() - prefix.size() - suffix.size());
}

}  // namespace tavro::drawing::testing

// Tests of src/oxml/drawing/drawing_comparison_writer.cpp.
#include "oxml/drawing/drawing_comparison_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "oxml/drawing/drawing_writer.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace drawing_comparison_writer_test {

// Checks that write_run_graphic_for_comparison gives the same bytes as write_run_graphic, the
// writer on the save path. The helper runs the save-path writer into a fresh string, and the first
// test takes that as the expected value. A second test pins the picture markup as a literal, so a
// change made to both writers alike still shows. The last passes text that XML cannot carry, where
// the comparison call must return an error.
std::string save_path_bytes(const GraphicTarget& target, int64_t cx, int64_t cy,
                            const std::optional<std::string>& name) {
  std::string out;
  xml::Writer w(out);
  write_run_graphic(w, target, cx, cy, name);
  return out;
}

// The comparison sees the bytes the save path writes, appended to what the lent buffer
// already holds, for every shape of graphic.
TEST(RunGraphicForComparison, AppendsTheSavePathBytes) {
  struct Case {
    GraphicTarget target;
    int64_t cx, cy;
    std::optional<std::string> name;
  };
  // The rows cover an absent, an empty and an escaped name, and both ends of the int64_t range.
  // The minimum matters because its negation does not fit in int64_t, so a formatter that negates
  // first would go wrong.
  const Case cases[] = {
      {PictureTarget{"rId1"}, 914400, 457200, std::nullopt},
      {PictureTarget{"rId1"}, 0, 0, "Picture 1"},
      {PictureTarget{"r&1"}, -5, std::numeric_limits<int64_t>::min(), "a<b & \"c\"\t"},
      {PictureTarget{""}, std::numeric_limits<int64_t>::max(), 1, ""},
      {ChartTarget{"rId9"}, 1, 2, "ignored"},
  };
  for (const Case& c : cases) {
    // The buffer starts non-empty so that a writer which cleared or overwrote it would fail the
    // comparison.
    std::string lent = "<before/>";
    ASSERT_TRUE(write_run_graphic_for_comparison(lent, c.target, c.cx, c.cy, c.name).ok());
    EXPECT_EQ(lent, "<before/>" + save_path_bytes(c.target, c.cx, c.cy, c.name));
  }
}

TEST(RunGraphicForComparison, WritesTheFixedGraphic) {
  std::string picture;
  ASSERT_TRUE(write_run_graphic_for_comparison(picture, PictureTarget{"rId4"}, 12, -34, "x>y").ok());
  EXPECT_EQ(picture,
            "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
            "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
            "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
            "<pic:nvPicPr><pic:cNvPr id=\"0\" name=\"x&gt;y\"/><pic:cNvPicPr/></pic:nvPicPr>"
            "<pic:blipFill><a:blip r:embed=\"rId4\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
            "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"12\" cy=\"-34\"/></a:xfrm>"
            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
            "</a:graphicData></a:graphic>");
  std::string chart;
  ASSERT_TRUE(write_run_graphic_for_comparison(chart, ChartTarget{"rId2"}, 1, 2, std::nullopt).ok());
  EXPECT_EQ(chart.find("pic:"), std::string::npos);
  // The first and the last match share one position, which rules out a second c:chart.
  EXPECT_EQ(chart.find("<c:chart "), chart.rfind("<c:chart ")) << "exactly one c:chart";
}

// The save path leaves such a character out and its part writer refuses the part; the
// comparison refuses the call the same way.
TEST(RunGraphicForComparison, RefusesACharacterXmlCannotCarry) {
  std::string out;
  // XML 1.0 excludes U+0002 even as a character reference, so escaping cannot rescue this name.
  const auto r = write_run_graphic_for_comparison(out, PictureTarget{"rId1"}, 0, 0, std::string("a\x02"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().to_string(), "invalid value: text holds U+0002, a character XML 1.0 does not allow");
}

}  // namespace drawing_comparison_writer_test
}  // namespace tavro::oxml

// Tests of src/drawing/line_properties.cpp and src/drawing/line_properties_writer.cpp.
#include "drawing/line_properties.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing/line_properties_writer.h"
#include "xml/writer.h"

namespace tavro::drawing {
namespace line_properties_test {

// Pins the exact text that line properties produce when read and written, and the exact message
// when either step refuses them. Table rows go through round_trip, which reads the XML, hands the
// model to write and reads the result again; the last test builds models in code and calls write
// directly. Failures become strings too, prefixed "write error: " for the writer and "error: " for
// the reader, so one comparison covers both outcomes and shows which side failed.
std::string write(const LineProperties& line) {
  std::string out;
  xml::Writer w(out);
  auto written = write_line_properties(line, w);
  return written ? out : "write error: " + written.error().to_string();
}

// Returns the text of the first write, or the read error before anything is written. The output
// may differ from the input in order and spelling, so the loss check compares models rather than
// strings.
std::string round_trip(std::string_view xml) {
  auto line = read_line_properties(xml);
  if (!line) return "error: " + line.error().to_string();
  const std::string out = write(*line);
  auto again = read_line_properties(out);
  // The ok() test comes first so that a failed second read is reported as a failed expectation and
  // its missing value is not dereferenced.
  EXPECT_TRUE(again.ok() && *again == *line) << out;
  return out;
}

TEST(LineProperties, ReadsAndWritesBack) {
  // Outputs follow the writer's fixed order, not the input's: cmpd, algn, w comes out as w, cmpd,
  // algn, and a fill read after a:tailEnd is written before it. Values are normalised, so "+5"
  // becomes "5" and a:prstDash without val gains "solid". When a slot is filled twice, the first
  // child is the model and the later one is kept behind it, as with a:miter followed by a:round.
  const std::pair<const char*, const char*> cases[] = {
      {"<a:ln/>", "<a:ln/>"},
      {"<a:ln w=\"20116800\"></a:ln>", "<a:ln w=\"20116800\"/>"},
      {"<a:ln w=\"+5\" cap=\"flat\"/>", "<a:ln w=\"5\" cap=\"flat\"/>"},
      {"<a:ln cmpd=\"sng\" algn=\"ctr\" w=\"9525\"/>", "<a:ln w=\"9525\" cmpd=\"sng\" algn=\"ctr\"/>"},
      {"<a:ln><a:prstDash/></a:ln>", "<a:ln><a:prstDash val=\"solid\"/></a:ln>"},
      {"<a:ln><a:prstDash val=\"sysDashDotDot\"><a:extLst/></a:prstDash></a:ln>",
       "<a:ln><a:prstDash val=\"sysDashDotDot\"><a:extLst/></a:prstDash></a:ln>"},
      {"<a:ln><a:tailEnd type=\"arrow\" w=\"lg\" len=\"sm\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
       "</a:ln>",
       "<a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill><a:tailEnd type=\"arrow\" w=\"lg\" len=\"sm\"/>"
       "</a:ln>"},
      {"<a:ln><a:extLst/></a:ln>", "<a:ln><a:extLst/></a:ln>"},
      {"<a:ln><a:tailEnd/><a:extLst/><a:headEnd/></a:ln>", "<a:ln><a:headEnd/><a:tailEnd/><a:extLst/></a:ln>"},
      {"<a:ln><a:miter/></a:ln>", "<a:ln><a:miter/></a:ln>"},
      {"<a:ln><a:miter lim=\"800000\"/><a:round/></a:ln>", "<a:ln><a:miter lim=\"800000\"/><a:round/></a:ln>"},
      {"<a:ln><a:custDash><a:ds d=\"1\" sp=\"2\"/><a:x/><a:ds d=\"3\" sp=\"4\"/></a:custDash></a:ln>",
       "<a:ln><a:custDash><a:ds d=\"1\" sp=\"2\"/><a:x/><a:ds d=\"3\" sp=\"4\"/></a:custDash></a:ln>"},
      {"<a:ln><a:custDash/></a:ln>", "<a:ln><a:custDash/></a:ln>"},
      // A picture fill is no line fill: it is kept as it was.
      {"<a:ln><a:blipFill><a:blip/></a:blipFill></a:ln>", "<a:ln><a:blipFill><a:blip/></a:blipFill></a:ln>"},
      // Former bug: a second dash replaced the first; both are kept.
      {"<a:ln><a:prstDash val=\"dot\"/><a:prstDash val=\"dash\"/></a:ln>",
       "<a:ln><a:prstDash val=\"dot\"/><a:prstDash val=\"dash\"/></a:ln>"},
      // Former bug, found by fuzzing: a repeat read after an earlier-slot child was
      // written before its modelled twin, which a second read then took as the model.
      {"<a:ln><a:tailEnd type=\"arrow\"/><a:headEnd/><a:tailEnd type=\"oval\"/></a:ln>",
       "<a:ln><a:headEnd/><a:tailEnd type=\"arrow\"/><a:tailEnd type=\"oval\"/></a:ln>"},
      {"<a:ln><a:round/><a:noFill/><a:bevel/></a:ln>", "<a:ln><a:noFill/><a:round/><a:bevel/></a:ln>"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip(in), out) << in;
}

TEST(LineProperties, Errors) {
  // The width limit and the number syntax fail differently: 20116801 parses and is reported as out
  // of range, while "-1" and even "-0" are invalid values, because the minus sign itself is
  // refused. Positions in attribute errors count from just after the opening bracket: in a:ln
  // w="1" w="2" the second w is byte 11. Unlike a repeated child, a repeated attribute is an
  // error.
  const std::pair<const char*, const char*> cases[] = {
      {"", "error: missing required element: DrawingML line properties"},
      {"<a:line/>", "error: unexpected DrawingML line element: a:line"},
      {"<a:ln w=\"20116801\"/>", "error: DrawingML line width is outside 0 to 20116800: 20116801"},
      {"<a:ln w=\"-1\"/>", "error: DrawingML ln has invalid @w: -1"},
      {"<a:ln w=\"-0\"/>", "error: DrawingML ln has invalid @w: -0"},
      {"<a:ln w=\"\"/>", "error: DrawingML ln has invalid @w: "},
      {"<a:ln cap=\"round\"/>", "error: DrawingML ln has invalid @cap: round"},
      {"<a:ln w=\"1\" w=\"2\"/>", "error: XML attribute error: duplicate attribute w at byte 11"},
      {"<a:ln><a:prstDash val=\"dotted\"/></a:ln>", "error: DrawingML prstDash has invalid @val: dotted"},
      {"<a:ln><a:custDash><a:ds d=\"0\" sp=\"1\"/></a:custDash></a:ln>", "error: DrawingML ds has invalid @d: 0"},
      {"<a:ln><a:custDash><a:ds sp=\"1\"/></a:custDash></a:ln>", "error: DrawingML ds requires @d"},
      {"<a:ln><a:custDash><a:ds d=\"1\" sp=\"x\"/></a:custDash></a:ln>", "error: DrawingML ds has invalid @sp: x"},
      {"<a:ln><a:miter lim=\"0\"/></a:ln>", "error: DrawingML miter has invalid @lim: 0"},
      {"<a:ln><a:headEnd type=\"big\"/></a:ln>", "error: DrawingML headEnd has invalid @type: big"},
      {"<a:ln><a:solidFill><a:srgbClr val=\"1\"/></a:solidFill></a:ln>",
       "error: DrawingML RGB colour must be exactly six hexadecimal digits: 1"},
      {"<a:ln><a:custDash>", "error: missing required element: closing a:custDash"},
      {"<a:ln>", "error: missing required element: closing a:ln"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip(in), out) << in;
}

TEST(LineProperties, WriterChecksTheModel) {
  LineProperties line;
  // One past the limit, so the message must show 20116801. The reader refuses such a width, so
  // only code that sets the field can reach this check.
  line.width = kMaxLineWidth + 1;
  EXPECT_EQ(write(line), "write error: DrawingML line width is outside 0 to 20116800: 20116801");
  line.width.reset();
  // The reader keeps a:blipFill as a retained child and does not put it in fill, so a PictureFill
  // here can only come from an edited model.
  line.fill = PictureFill{};
  EXPECT_EQ(write(line), "write error: unexpected DrawingML line element: a:blipFill");
  // Replaces the refused picture fill; each bad value is cleared before the next is set, so that
  // the expected error belongs to the new one.
  line.fill = NoFill{};
  line.join = MiterJoin{-3, {}};
  EXPECT_EQ(write(line), "write error: DrawingML miter has invalid @lim: -3");
  line.join.reset();
  // The first number, 1, is a valid d, so the check gets as far as the zero in sp.
  line.dash = CustomDash{{DashStop{1, 0, {}}}, {}};
  EXPECT_EQ(write(line), "write error: DrawingML ds has invalid @sp: 0");
}

}  // namespace line_properties_test
}  // namespace tavro::drawing

// Tests of src/drawing/fill_writer.cpp on model values the reader does not produce.
#include "drawing/fill_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "xml/writer.h"

namespace tavro::drawing {
namespace fill_writer_test {

// Returns the written text, or only the error text on failure; whatever the writer had put into
// out by then is dropped.
std::string write(const Fill& fill) {
  std::string out;
  xml::Writer w(out);
  auto r = write_fill(fill, w);
  return r ? out : "error: " + r.error().to_string();
}

TEST(FillWriter, StopPositionsAreCheckedAgain) {
  GradientFill g;
  // 100000 is the last valid position, so this stop must pass before the next one fails by a
  // single step.
  g.stops.push_back({100000, std::nullopt, {}});
  EXPECT_EQ(write(g), "<a:gradFill><a:gsLst><a:gs pos=\"100000\"/></a:gsLst></a:gradFill>");
  g.stops.push_back({100001, std::nullopt, {}});
  EXPECT_EQ(write(g), "error: DrawingML gradient stop is outside 0 to 100000: 100001");
  // Changes the bad stop in place, so the same list now breaks the lower bound.
  g.stops.back().pos = -1;
  EXPECT_EQ(write(g), "error: DrawingML gradient stop is outside 0 to 100000: -1");
}

TEST(FillWriter, RetainedChildrenGoToTheirSlots) {
  GradientFill g;
  g.stops = {{0, std::nullopt, {}}, {1, std::nullopt, {}}};
  // The number is how many stops come before the child. With two stops the slots are 0, 1 and 2,
  // so slot 3 is never reached and that child is not written. The children are listed out of order
  // to show that the slot decides the place.
  g.stop_list_retained = {{"<k2/>", 2}, {"<k0/>", 0}, {"<nowhere/>", 3}};
  g.shading = LinearShading{};
  EXPECT_EQ(write(g),
            "<a:gradFill><a:gsLst><k0/><a:gs pos=\"0\"/><a:gs pos=\"1\"/><k2/></a:gsLst><a:lin ang=\"0\"/>"
            "</a:gradFill>");
  PictureFill p;
  // Zero is written because the value is present; only an unset dpi leaves the attribute out.
  p.dpi = 0;
  p.blip = Blip{};
  p.retained = {{"<s3/>", 3}, {"<s1/>", 1}};
  EXPECT_EQ(write(p), "<a:blipFill dpi=\"0\"><a:blip/><s1/><s3/></a:blipFill>");
}

}  // namespace fill_writer_test
}  // namespace tavro::drawing

// Tests of src/drawing/shape_properties.cpp and src/drawing/shape_properties_writer.cpp.
#include "drawing/shape_properties.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing/shape_properties_writer.h"
#include "support/round_trip.h"
#include "xml/writer.h"

namespace tavro::drawing {
namespace shape_properties_test {

// Sends shape properties through a read, a write and a second read, and compares the resulting
// string with the expected XML or error. The last test instead fills a model by hand and calls the
// writers, to check where retained children land and how an error inside the line is passed up.
// The chart writer puts c:spPr as the root whatever prefix was read, so a pic:spPr or a:spPr input
// comes back under another name.
std::string round_trip(std::string_view xml) {
  return tavro::testing::read_write_read(xml, read_shape_properties, write_chart_shape_properties);
}

TEST(ShapeProperties, ReadsAndWritesBack) {
  // Modelled children are written in the order transform, geometry, fill, line, effects, whatever
  // order they had. Retained children keep their place relative to those slots: an a:extLst read
  // before all of them is still first. A second a:solidFill is retained behind the first. Flags
  // are normalised as well: flipV="true" becomes "1", and flipH="0" is left out.
  const std::pair<const char*, const char*> cases[] = {
      {"<c:spPr/>", "<c:spPr/>"},
      {"<c:spPr xmlns:c=\"urn:c\" bwMode=\"a&amp;b\"></c:spPr>", "<c:spPr xmlns:c=\"urn:c\" bwMode=\"a&amp;b\"/>"},
      {"<c:spPr><a:prstGeom prst=\"rect\"/><a:xfrm/><a:u/></c:spPr>",
       "<c:spPr><a:xfrm/><a:prstGeom prst=\"rect\"/><a:u/></c:spPr>"},
      {"<c:spPr><a:solidFill/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>",
       "<c:spPr><a:solidFill/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>"},
      {"<c:spPr><a:grpFill/><a:ln/></c:spPr>", "<c:spPr><a:grpFill/><a:ln/></c:spPr>"},
      {"<pic:spPr><a:extLst/><a:effectLst/><a:scene3d/><a:ln w=\"1\"/><a:noFill/></pic:spPr>",
       "<c:spPr><a:extLst/><a:noFill/><a:ln w=\"1\"/><a:effectLst/><a:scene3d/></c:spPr>"},
      {"<a:spPr><a:xfrm rot=\"+5400000\" flipV=\"true\" flipH=\"0\"><a:off x=\"1\" y=\"-2\"/><a:ext cx=\"0\" "
       "cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"3\" cy=\"4\"/></a:xfrm></a:spPr>",
       "<c:spPr><a:xfrm rot=\"5400000\" flipV=\"1\"><a:off x=\"1\" y=\"-2\"/><a:ext cx=\"0\" cy=\"0\"/>"
       "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"3\" cy=\"4\"/></a:xfrm></c:spPr>"},
      // An offset holding an element is kept whole; a later plain one is modelled.
      {"<a:spPr><a:xfrm><a:off x=\"1\" y=\"1\"><a:x/></a:off><a:off x=\"2\" y=\"2\"> </a:off></a:xfrm></a:spPr>",
       "<c:spPr><a:xfrm><a:off x=\"1\" y=\"1\"><a:x/></a:off><a:off x=\"2\" y=\"2\"/></a:xfrm></c:spPr>"},
      // Former bug: with both geometries only the custom one was written.
      {"<a:spPr><a:custGeom><a:pathLst/></a:custGeom><a:prstGeom prst=\"rect\"/></a:spPr>",
       "<c:spPr><a:custGeom><a:pathLst></a:pathLst></a:custGeom><a:prstGeom prst=\"rect\"/></c:spPr>"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip(in), out) << in;
}

TEST(ShapeProperties, Errors) {
  // With several elements open at the end of input, the innermost is named: an unclosed a:ln is
  // reported before its parent. Whitespace around integers is not trimmed, so the message for " 1"
  // holds two spaces, its own and the value's. Extents refuse negative numbers, though offsets
  // accept them. Attribute names are checked in nested elements too, down to the colour inside a
  // line's fill.
  const std::pair<const char*, const char*> cases[] = {
      {"", "error: missing required element: DrawingML shape properties"},
      {"<c:txPr/>", "error: unexpected DrawingML shape-properties element: c:txPr"},
      {"<c:spPr><a:ln/>", "error: missing required element: closing DrawingML shape properties"},
      {"<c:spPr><a:ln>", "error: missing required element: closing a:ln"},
      {"<c:spPr><a:custGeom/></c:spPr>", "error: custom geometry requires a path list"},
      {"<c:spPr><a:xfrm rot=\"1.5\"/></c:spPr>", "error: DrawingML xfrm has invalid @rot: 1.5"},
      {"<c:spPr><a:xfrm rot=\" 1\"/></c:spPr>", "error: DrawingML xfrm has invalid @rot:  1"},
      {"<c:spPr><a:xfrm rot=\"2147483648\"/></c:spPr>", "error: DrawingML xfrm has invalid @rot: 2147483648"},
      {"<c:spPr><a:xfrm><a:ext cx=\"-1\" cy=\"0\"/></a:xfrm></c:spPr>", "error: DrawingML ext has invalid @cx: -1"},
      {"<c:spPr><a:xfrm><a:off x=\"1\"/></a:xfrm></c:spPr>", "error: DrawingML off requires @y"},
      {"<c:spPr><a:ln><a:solidFill><a:srgbClr val=\"12345\"/></a:solidFill></a:ln></c:spPr>",
       "error: DrawingML RGB colour must be exactly six hexadecimal digits: 12345"},
      // Former bug, found by fuzzing: the pull reader takes any bytes before "=" as a name,
      // and a kept name holding "<" or a quote was written back as unreadable XML.
      {"<c:spPr bw<x''=\"1\"/>", "error: invalid value: attribute name bw<x'' is not a qualified XML name"},
      {"<c:spPr><a:ln a:b:c=\"1\"/></c:spPr>", "error: invalid value: attribute name a:b:c is not a qualified XML name"},
      {"<c:spPr><a:ln><a:solidFill><a:srgbClr val=\"000000\" 1x=\"1\"/></a:solidFill></a:ln></c:spPr>",
       "error: invalid value: attribute name 1x is not a qualified XML name"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip(in), out) << in;
  // The message of a nested error does not tell which part it came from, so the kind is checked as
  // well: a bad width inside a:ln must arrive as Line.
  EXPECT_EQ(read_shape_properties("<c:spPr><a:ln w=\"x\"/></c:spPr>").error().kind(),
            ShapePropertiesError::Kind::Line);
}

TEST(ShapeProperties, WriterPlacesRetainedChildrenAndReportsChildErrors) {
  ShapeProperties sp;
  sp.effects = EffectList{};
  // The list is deliberately out of order. The writer goes by position, not by list order, so 8,
  // 5, 7 comes out as 5, 7, 8, all behind the effects.
  sp.retained = {{"<p8/>", 8}, {"<p5/>", 5}, {"<p7/>", 7}};
  std::string out;
  xml::Writer w(out);
  // This writer takes the root name from its caller, while the chart variant used below supplies
  // c:spPr itself.
  ASSERT_TRUE(write_shape_properties(sp, "wps:spPr", w).ok());
  EXPECT_EQ(out, "<wps:spPr><a:effectLst/><p5/><p7/><p8/></wps:spPr>");
  sp.line = LineProperties{};
  // Reading cannot give a line this fill, so the error has to come from the line writer, and the
  // shape writer must pass it on with its text unchanged.
  sp.line->fill = PictureFill{};
  // The writer still appends to out, so out is not compared after this call.
  auto r = write_chart_shape_properties(sp, w);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), ShapePropertiesError::Kind::Line);
  EXPECT_EQ(r.error().to_string(), "unexpected DrawingML line element: a:blipFill");
}

}  // namespace shape_properties_test
}  // namespace tavro::drawing

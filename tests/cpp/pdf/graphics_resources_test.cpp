/*
 * Checks how page opacities and gradients become numbered PDF resources. The first half calls the
 * registration functions directly: each takes the next free object number by reference and moves
 * it on, and the results are read back from the shared resources object. The second half writes a
 * complete document and compares single objects by number, so its expectations depend on the order
 * in which the writer hands out numbers. Both halves build their gradients on the same small
 * triangle, with the stops passed in by each case.
 */
#include "pdf/detail/graphics_resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pdf/document_writer.h"
#include "pdf_test_support.h"

namespace graphics_resources_test {

using namespace tavro;
using namespace tavro::pdf::detail;

TEST(GraphicsResources, AlphaStates) {
  std::set<uint32_t> set;
  // The three values 0.75, 0.25 and -0.2 yield states. The repeated 0.75 collapses in the set, and
  // 1.0, 1.5, NaN and infinity add nothing further, since full opacity needs no state.
  for (const double a : {1.0, 1.5, std::nan(""), std::numeric_limits<double>::infinity(), 0.75, 0.25, 0.75, -0.2}) {
    add_alpha(a, set);
  }
  GraphicsResources r;
  ObjectNumber next = 10;
  assign_alpha_states(set, next, r);
  ASSERT_EQ(r.alpha_states.size(), 3u);
  // Names follow the set's ascending order, not the order of insertion, so -0.2 comes first
  // although it was added last. Numbers start at 10, which gives the third state object 12 and
  // leaves 13 as the next free one.
  EXPECT_EQ(r.alpha_state(-0.2)->name, "GS0");
  EXPECT_EQ(r.alpha_state(0.25)->name, "GS1");
  EXPECT_EQ(r.alpha_state(0.75)->name, "GS2");
  EXPECT_EQ(r.alpha_state(0.75)->object, 12);
  EXPECT_EQ(r.alpha_state(1.0), nullptr);
  EXPECT_EQ(next, 13);
}

// Builds a filled triangle without a stroke. The radius matters only when radial is set; otherwise
// the gradient axis runs from (0,0) to (10,0).
text::Shape gradient_shape(std::vector<text::GradientStop> stops, bool radial = false, double radius = 5) {
  text::Shape s;
  s.element.path.commands = {text::MoveTo{{0, 0}}, text::LineTo{{10, 0}}, text::LineTo{{0, 10}}, text::Close{}};
  if (radial) {
    s.element.fill = text::RadialPaint{{5, 5}, radius, std::move(stops)};
  } else {
    s.element.fill = text::LinearPaint{{0, 0}, {10, 0}, std::move(stops)};
  }
  return s;
}

// Returns the stops as registration has normalised them, using a page with a single shape. A
// gradient that registers no pattern gives an empty list, so the first pattern is not read when
// there is none.
std::vector<PatternStop> stops_of(std::vector<text::GradientStop> stops) {
  std::vector<text::PageItem> items = {gradient_shape(std::move(stops))};
  const std::vector<pdf::PdfPage> pages = {{items, 100, 792}};
  GraphicsResources r;
  ObjectNumber next = 1;
  register_gradient_patterns(pages, next, r);
  return r.patterns.empty() ? std::vector<PatternStop>{} : r.patterns[0].stops;
}

// Keeps three characters of each number, which cuts to one decimal instead of rounding: 0.25 would
// show as 0.2. Expected values therefore need to be exact at one decimal.
std::string dump(const std::vector<PatternStop>& stops) {
  std::string out;
  for (const PatternStop& s : stops) {
    out += "(" + std::to_string(s.offset).substr(0, 3) + ":" + std::to_string(s.r).substr(0, 3) + "," +
           std::to_string(s.g).substr(0, 3) + "," + std::to_string(s.b).substr(0, 3) + ")";
  }
  return out;
}

TEST(GraphicsResources, GradientStops) {
  const text::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  // The cases cover, in order: one stop stretched over 0 to 1; unsorted stops, sorted and padded
  // at both ends; two stops at one offset, where the later wins; a NaN offset taken as 0,
  // displacing the stop there, and 7 brought down to 1; half-transparent red mixed with white, so
  // green becomes 0 * 0.5 + 0.5 = 0.5; and no stops, hence no pattern.
  const struct {
    std::vector<text::GradientStop> stops;
    const char* dump;
  } cases[] = {
      {{{0.3, red}}, "(0.0:1.0,0.0,0.0)(1.0:1.0,0.0,0.0)"},
      {{{0.8, blue}, {0.2, red}}, "(0.0:1.0,0.0,0.0)(0.2:1.0,0.0,0.0)(0.8:0.0,0.0,1.0)(1.0:0.0,0.0,1.0)"},
      {{{0.5, red}, {0.5, blue}}, "(0.0:0.0,0.0,1.0)(1.0:0.0,0.0,1.0)"},
      {{{0, {1, 0, 0, 0.5}}, {std::nan(""), blue}, {7, blue}}, "(0.0:0.0,0.0,1.0)(1.0:0.0,0.0,1.0)"},
      {{{0, {1, 0, 0, 0.5}}, {1, blue}}, "(0.0:1.0,0.5,0.5)(1.0:0.0,0.0,1.0)"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(stops_of(c.stops)), c.dump);
}

TEST(GraphicsResources, PatternObjects) {
  // Stops at 0.2 and 0.8 gain padding at 0 and 1, so four stops make three neighbouring pairs and
  // the fill needs three pair functions.
  text::Shape both = gradient_shape({{0.2, {1, 0, 0, 1}}, {0.8, {0, 0, 1, 1}}});
  // The stroke's stops already reach 0 and 1, so it needs one pair function (13), followed by
  // pattern 14, shading 15 and function 16.
  both.element.stroke = text::Stroke{text::RadialPaint{{5, 5}, -1, {{0, {0, 1, 0, 1}}, {1, {0, 0, 0, 1}}}}, 1};
  std::vector<text::PageItem> items = {text::PlainText{}, both};
  pdf::PdfInput input;
  input.pages = {{items, 100, 792}};
  const std::string file = pdf::write_document_pdf(input);
  using pdf_test_support::object_text;
  // Fill: pair functions 7, 8, 9, pattern 10, shading 11, function 12; stroke from 13.
  EXPECT_EQ(object_text(file, 10),
            "10 0 obj\n<<\n  /Type /Pattern\n  /PatternType 2\n  /Shading 11 0 R\n  /Matrix [1 0 0 -1 0 792]\n>>\nendobj");
  EXPECT_EQ(object_text(file, 11),
            "11 0 obj\n<<\n  /ShadingType 2\n  /Coords [0 0 10 0]\n  /ColorSpace /DeviceRGB\n  /Domain [0 1]\n"
            "  /Extend [true true]\n  /Function 12 0 R\n>>\nendobj");
  // The stitching function joins the pair functions. Bounds lists just the inner offsets, one
  // fewer than the functions, while Encode has one 0 1 pair for each function.
  EXPECT_EQ(object_text(file, 12),
            "12 0 obj\n<<\n  /FunctionType 3\n  /Domain [0 1]\n  /Functions [7 0 R 8 0 R 9 0 R]\n  /Bounds [0.2 0.8]\n"
            "  /Encode [0 1 0 1 0 1]\n>>\nendobj");
  // The first pair covers the padding from 0 to 0.2, so both of its ends are the same red.
  EXPECT_EQ(object_text(file, 7),
            "7 0 obj\n<<\n  /FunctionType 2\n  /Domain [0 1]\n  /C0 [1 0 0]\n  /C1 [1 0 0]\n  /N 1\n>>\nendobj");
  // The radius of -1 is written as 0.
  EXPECT_NE(object_text(file, 15).find("/ShadingType 3\n  /Coords [5 5 0 5 5 0]"), std::string::npos);
  // A single pair has no inner offset, which leaves Bounds empty but still present.
  EXPECT_NE(object_text(file, 16).find("/Bounds []\n  /Encode [0 1]"), std::string::npos);
  EXPECT_NE(object_text(file, 5).find("/Pattern <<\n      /P0 10 0 R\n      /P1 14 0 R\n    >>"), std::string::npos)
      << object_text(file, 5);
  const std::string stream = pdf_test_support::stream_data(object_text(file, 6));
  // Lower-case operators select the fill colour and upper-case ones the stroke colour, so each
  // pattern must appear with its own set.
  EXPECT_NE(stream.find("/Pattern cs\n/P0 scn\n"), std::string::npos) << stream;
  EXPECT_NE(stream.find("/Pattern CS\n/P1 SCN\n"), std::string::npos) << stream;
}

// The shading's Coords start at a radial gradient's focal point (its centre when it has
// none) and its Extend entries are the paint's own flags.
TEST(GraphicsResources, ShadingGeometryAndExtend) {
  const std::vector<text::GradientStop> stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
  const struct {
    const char* what;
    text::Paint paint;
    const char* shading;  // the Coords and Extend lines
  } cases[] = {
      {"linear, extended both ways", text::LinearPaint{{0, 0}, {10, 0}, stops},
       "/Coords [0 0 10 0]\n  /ColorSpace /DeviceRGB\n  /Domain [0 1]\n  /Extend [true true]"},
      {"linear, extended after only", text::LinearPaint{{1, 2}, {3, 4}, stops, {false, true}},
       "/Coords [1 2 3 4]\n  /ColorSpace /DeviceRGB\n  /Domain [0 1]\n  /Extend [false true]"},
      {"radial without a focal point", text::RadialPaint{{5, 5}, 4, stops, {false, false}},
       "/Coords [5 5 0 5 5 4]\n  /ColorSpace /DeviceRGB\n  /Domain [0 1]\n  /Extend [false false]"},
      {"radial with a focal point", text::RadialPaint{{5, 5}, 4, stops, {true, false}, text::Point{3, 6.5}},
       "/Coords [3 6.5 0 5 5 4]\n  /ColorSpace /DeviceRGB\n  /Domain [0 1]\n  /Extend [true false]"},
  };
  for (const auto& c : cases) {
    // The helper supplies the path; its linear fill is then replaced by the case's paint. The
    // stops span 0 to 1 exactly, so the object numbers are the same for every case.
    text::Shape shape = gradient_shape(stops);
    shape.element.fill = c.paint;
    std::vector<text::PageItem> items = {shape};
    pdf::PdfInput input;
    input.pages = {{items, 100, 792}};
    const std::string file = pdf::write_document_pdf(input);
    // One pair function (7), then pattern 8 and shading 9.
    EXPECT_NE(pdf_test_support::object_text(file, 9).find(c.shading), std::string::npos)
        << c.what << "\n" << pdf_test_support::object_text(file, 9);
  }
}

}  // namespace graphics_resources_test

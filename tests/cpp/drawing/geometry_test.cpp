// Tests of src/drawing/geometry.cpp and src/drawing/geometry_writer.cpp.
#include "drawing/geometry.h"

#include <gtest/gtest.h>

#include <string>

#include "core/str_cat.h"
#include "drawing/geometry_writer.h"
#include "xml/writer.h"

namespace tavro::drawing {
namespace geometry_test {

// Reads a preset geometry, writes it and reads the result again. The returned text lets a caller
// check the spelling, while the second read checks that the written form carries the same model,
// which a comparison of text alone would not prove.
std::string round_trip_preset(std::string_view xml) {
  auto g = read_preset_geometry(xml);
  // A failed first read is a result and not a test failure, so the error rows can use this
  // function too.
  if (!g) return "error: " + g.error().to_string();
  std::string out;
  xml::Writer w(out);
  write_preset_geometry(*g, w);
  auto again = read_preset_geometry(out);
  // The ok test has to come first, because a failed second read has no value to compare. EXPECT is
  // used since the ASSERT macros return without a value and do not compile in a function that
  // returns a string.
  EXPECT_TRUE(again.ok() && *again == *g) << out;
  return out;
}

// The same read, write and read again for custom geometry. It matters more here, since children
// may be reordered on write and the second read must still build an equal model from the new
// order.
std::string round_trip_custom(std::string_view xml) {
  auto g = read_custom_geometry(xml);
  if (!g) return "error: " + g.error().to_string();
  std::string out;
  xml::Writer w(out);
  write_custom_geometry(*g, w);
  auto again = read_custom_geometry(out);
  // The written text is printed on failure, as it is the input of the read that went wrong.
  EXPECT_TRUE(again.ok() && *again == *g) << out;
  return out;
}

// The preset shape names of the file format; the reader keeps any name as written, so
// each comes back unchanged with its adjust values.
constexpr const char* kPresetNames[] = {
    "line", "lineInv", "triangle", "rtTriangle", "rect", "diamond", "parallelogram", "trapezoid", "nonIsoscelesTrapezoid",
    "pentagon", "hexagon", "heptagon", "octagon", "decagon", "dodecagon", "star4", "star5", "star6", "star7", "star8",
    "star10", "star12", "star16", "star24", "star32", "roundRect", "round1Rect", "round2SameRect", "round2DiagRect",
    "snipRoundRect", "snip1Rect", "snip2SameRect", "snip2DiagRect", "plaque", "ellipse", "teardrop", "homePlate",
    "chevron", "pieWedge", "pie", "blockArc", "donut", "noSmoking", "rightArrow", "leftArrow", "upArrow", "downArrow",
    "stripedRightArrow", "notchedRightArrow", "bentUpArrow", "leftRightArrow", "upDownArrow", "leftUpArrow",
    "leftRightUpArrow", "quadArrow", "leftArrowCallout", "rightArrowCallout", "upArrowCallout", "downArrowCallout",
    "leftRightArrowCallout", "upDownArrowCallout", "quadArrowCallout", "bentArrow", "uturnArrow", "circularArrow",
    "leftCircularArrow", "leftRightCircularArrow", "curvedRightArrow", "curvedLeftArrow", "curvedUpArrow",
    "curvedDownArrow", "swooshArrow", "cube", "can", "lightningBolt", "heart", "sun", "moon", "smileyFace",
    "irregularSeal1", "irregularSeal2", "foldedCorner", "bevel", "frame", "halfFrame", "corner", "diagStripe", "chord",
    "arc", "leftBracket", "rightBracket", "leftBrace", "rightBrace", "bracketPair", "bracePair", "straightConnector1",
    "bentConnector2", "bentConnector3", "bentConnector4", "bentConnector5", "curvedConnector2", "curvedConnector3",
    "curvedConnector4", "curvedConnector5", "callout1", "callout2", "callout3", "accentCallout1", "accentCallout2",
    "accentCallout3", "borderCallout1", "borderCallout2", "borderCallout3", "accentBorderCallout1",
    "accentBorderCallout2", "accentBorderCallout3", "wedgeRectCallout", "wedgeRoundRectCallout", "wedgeEllipseCallout",
    "cloudCallout", "cloud", "ribbon", "ribbon2", "ellipseRibbon", "ellipseRibbon2", "leftRightRibbon",
    "verticalScroll", "horizontalScroll", "wave", "doubleWave", "plus", "flowChartProcess", "flowChartDecision",
    "flowChartInputOutput", "flowChartPredefinedProcess", "flowChartInternalStorage", "flowChartDocument",
    "flowChartMultidocument", "flowChartTerminator", "flowChartPreparation", "flowChartManualInput",
    "flowChartManualOperation", "flowChartConnector", "flowChartPunchedCard", "flowChartPunchedTape",
    "flowChartSummingJunction", "flowChartOr", "flowChartCollate", "flowChartSort", "flowChartExtract",
    "flowChartMerge", "flowChartOfflineStorage", "flowChartOnlineStorage", "flowChartMagneticTape",
    "flowChartMagneticDisk", "flowChartMagneticDrum", "flowChartDisplay", "flowChartDelay",
    "flowChartAlternateProcess", "flowChartOffpageConnector", "actionButtonBlank", "actionButtonHome",
    "actionButtonHelp", "actionButtonInformation", "actionButtonForwardNext", "actionButtonBackPrevious",
    "actionButtonEnd", "actionButtonBeginning", "actionButtonReturn", "actionButtonDocument", "actionButtonSound",
    "actionButtonMovie", "gear6", "gear9", "funnel", "mathPlus", "mathMinus", "mathMultiply", "mathDivide",
    "mathEqual", "mathNotEqual", "cornerTabs", "squareTabs", "plaqueTabs", "chartX", "chartStar", "chartPlus",
};

// Runs every name through two forms, without and with an adjust list, because an absent list must
// stay absent and a given one must survive with its formula.
TEST(Geometry, EveryPresetNameIsKept) {
  for (const char* name : kPresetNames) {
    // Already in the writer's own spelling, with one self-closing tag, so the input doubles as the
    // expected output.
    const std::string empty = str_cat({"<a:prstGeom prst=\"", name, "\"/>"});
    EXPECT_EQ(round_trip_preset(empty), empty);
    // The guide name adj is used for every shape, including shapes that have no such adjustment:
    // the reader does not compare guide names with the preset.
    const std::string with_adjust =
        str_cat({"<a:prstGeom prst=\"", name, "\"><a:avLst><a:gd name=\"adj\" fmla=\"val 16667\"/></a:avLst></a:prstGeom>"});
    EXPECT_EQ(round_trip_preset(with_adjust), with_adjust);
  }
}

TEST(Geometry, PresetReadsAndWritesBack) {
  // The shape name is free text: an unknown or even an empty prst is kept, and only a missing
  // attribute is an error. An empty a:avLst is written back and not dropped. Of two adjust lists
  // the second stays behind the first, and a:x keeps its place in front of both.
  const std::pair<const char*, const char*> cases[] = {
      {"<a:prstGeom prst=\"noSuchShape\"></a:prstGeom>", "<a:prstGeom prst=\"noSuchShape\"/>"},
      {"<a:prstGeom prst=\"\"/>", "<a:prstGeom prst=\"\"/>"},
      {"<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>", "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"},
      {"<a:prstGeom prst=\"rect\"><a:x/><a:avLst/><a:avLst/></a:prstGeom>",
       "<a:prstGeom prst=\"rect\"><a:x/><a:avLst/><a:avLst/></a:prstGeom>"},
      {"", "error: unexpected custom geometry element: EOF"},
      {"<a:custGeom/>", "error: unexpected custom geometry element: a:custGeom"},
      {"<a:prstGeom/>", "error: DrawingML prstGeom requires @prst"},
      {"<a:prstGeom prst=\"rect\">", "error: missing closing a:prstGeom"},
  };
  // Success and error rows are compared alike, as the function returns a string for both.
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip_preset(in), out) << in;
}

// Path data must survive exactly, so the long row uses each kind of value once or more: guide
// names such as w and h, whole and fractional numbers, booleans and negative zero, whose sign is
// kept in the text.
TEST(Geometry, CustomReadsAndWritesBack) {
  // The path list is written as an open and close pair even when empty, while a second list is
  // kept as read, so its form depends on the input. In the second row a:u is read after a:pathLst
  // and takes that rank; a:avLst then moves to the front and a:u stays last. An a:lnTo with two
  // points keeps both. Sizes are numbers, so 21600 comes back without a decimal point, and false
  // and true become 0 and 1.
  const std::pair<const char*, const char*> cases[] = {
      {"<a:custGeom><a:pathLst/></a:custGeom>", "<a:custGeom><a:pathLst></a:pathLst></a:custGeom>"},
      // Any order is read; the writer puts the schema order back, an unknown child
      // keeps the highest rank before it.
      {"<a:custGeom><a:pathLst/><a:u/><a:avLst/></a:custGeom>",
       "<a:custGeom><a:avLst/><a:pathLst></a:pathLst><a:u/></a:custGeom>"},
      {"<a:custGeom><a:pathLst/><a:pathLst><a:path/></a:pathLst></a:custGeom>",
       "<a:custGeom><a:pathLst></a:pathLst><a:pathLst><a:path/></a:pathLst></a:custGeom>"},
      {"<a:custGeom><a:avLst/><a:gdLst><a:gd name=\"x\" fmla=\"*/ w 1 2\"/></a:gdLst><a:ahLst/><a:cxnLst/>"
       "<a:rect l=\"l\" t=\"0\" r=\"r\" b=\"0.25\"/><a:pathLst><a:path w=\"21600\" h=\"0.5\" fill=\"none\" "
       "stroke=\"false\" extrusionOk=\"true\"><a:moveTo><a:pt x=\"0\" y=\"-0\"/></a:moveTo><a:lnTo><a:pt x=\"w\" "
       "y=\"h\"/><a:pt x=\"1\" y=\"1\"/></a:lnTo><a:arcTo wR=\"1\" hR=\"2\" stAng=\"0\" swAng=\"5400000\"/>"
       "<a:cubicBezTo><a:pt x=\"1\" y=\"2\"/><a:pt x=\"3\" y=\"4\"/><a:pt x=\"5\" y=\"6\"/></a:cubicBezTo><a:close/>"
       "</a:path></a:pathLst></a:custGeom>",
       "<a:custGeom><a:avLst/><a:gdLst><a:gd name=\"x\" fmla=\"*/ w 1 2\"/></a:gdLst><a:ahLst/><a:cxnLst/>"
       "<a:rect l=\"l\" t=\"0\" r=\"r\" b=\"0.25\"/><a:pathLst><a:path w=\"21600\" h=\"0.5\" fill=\"none\" "
       "stroke=\"0\" extrusionOk=\"1\"><a:moveTo><a:pt x=\"0\" y=\"-0\"/></a:moveTo><a:lnTo><a:pt x=\"w\" "
       "y=\"h\"/><a:pt x=\"1\" y=\"1\"/></a:lnTo><a:arcTo wR=\"1\" hR=\"2\" stAng=\"0\" swAng=\"5400000\"/>"
       "<a:cubicBezTo><a:pt x=\"1\" y=\"2\"/><a:pt x=\"3\" y=\"4\"/><a:pt x=\"5\" y=\"6\"/></a:cubicBezTo><a:close/>"
       "</a:path></a:pathLst></a:custGeom>"},
      // Matching is by local name.
      {"<a:custGeom><a:pathLst><a:path><a:moveTo><q:pt x=\"1\" y=\"2\"/></a:moveTo></a:path></a:pathLst></a:custGeom>",
       "<a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x=\"1\" y=\"2\"/></a:moveTo></a:path></a:pathLst></a:custGeom>"},
      {"<a:custGeom><a:pathLst><a:path w=\"0\"/></a:pathLst></a:custGeom>",
       "<a:custGeom><a:pathLst><a:path w=\"0\"/></a:pathLst></a:custGeom>"},
  };
  // The function also reads its own output again, so one row can fail on the text, on the model,
  // or on both.
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip_custom(in), out) << in;
}

// Each input has a single fault, so the expected text does not depend on the order in which the
// reader makes its checks.
TEST(Geometry, CustomErrors) {
  // The path list must be there but may be empty, so only its absence is an error. Path sizes must
  // be finite and not negative: -1, nan and 1e999, which overflows a double, are refused, while 0
  // passes in the table above. An a:lnTo needs at least one point and an a:cubicBezTo needs three,
  // so two are refused. A coordinate may be a guide name, yet "infinity" is refused as a
  // non-finite number and not taken for a name. The last a:arcTo has all its attributes and fails
  // only for its missing end tag.
  const std::pair<const char*, const char*> cases[] = {
      {"<a:custGeom/>", "error: custom geometry requires a path list"},
      {"<a:custGeom><a:avLst/></a:custGeom>", "error: custom geometry requires a path list"},
      {"<a:custGeom><a:pathLst><a:path w=\"-1\"/></a:pathLst></a:custGeom>",
       "error: DrawingML path has invalid @w: -1"},
      {"<a:custGeom><a:pathLst><a:path h=\"1e999\"/></a:pathLst></a:custGeom>",
       "error: DrawingML path has invalid @h: 1e999"},
      {"<a:custGeom><a:pathLst><a:path h=\"nan\"/></a:pathLst></a:custGeom>",
       "error: DrawingML path has invalid @h: nan"},
      {"<a:custGeom><a:pathLst><a:path stroke=\"yes\"/></a:pathLst></a:custGeom>",
       "error: DrawingML path has invalid @stroke: yes"},
      {"<a:custGeom><a:pathLst><a:path><a:lnTo/></a:path></a:pathLst></a:custGeom>",
       "error: DrawingML lnTo requires point children"},
      {"<a:custGeom><a:pathLst><a:path><a:cubicBezTo><a:pt x=\"1\" y=\"1\"/><a:pt x=\"1\" y=\"1\"/>"
       "</a:cubicBezTo></a:path></a:pathLst></a:custGeom>",
       "error: DrawingML cubicBezTo requires 3 point children"},
      {"<a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x=\"\" y=\"1\"/></a:moveTo></a:path></a:pathLst></a:custGeom>",
       "error: empty guide operand"},
      {"<a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x=\"infinity\" y=\"1\"/></a:moveTo></a:path></a:pathLst>"
       "</a:custGeom>",
       "error: non-finite value: infinity"},
      {"<a:custGeom><a:pathLst><a:path><a:moveTo><a:pt y=\"1\"/></a:moveTo></a:path></a:pathLst></a:custGeom>",
       "error: DrawingML pt requires @x"},
      {"<a:custGeom><a:rect l=\"0\" t=\"0\" r=\"0\"/><a:pathLst/></a:custGeom>", "error: DrawingML rect requires @b"},
      {"<a:custGeom><a:pathLst><a:path><a:arcTo wR=\"1\" hR=\"1\" stAng=\"1\" swAng=\"1\">", "error: missing closing a:arcTo"},
  };
  // Printing the input identifies the row, which helps here because several rows differ in one
  // attribute only.
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip_custom(in), out) << in;
}

}  // namespace geometry_test
}  // namespace tavro::drawing

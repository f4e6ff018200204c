// Tests of src/drawing/effect_list.cpp and src/drawing/effect_list_writer.cpp.
#include "drawing/effect_list.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing/effect_list_writer.h"
#include "support/round_trip.h"
#include "xml/writer.h"

namespace tavro::drawing {
namespace effect_list_test {

// Passes the effect list reader and writer to the shared helper and hands back one string: the
// written XML, or "error: " and the text when a step fails. Good and bad input can therefore use
// the same kind of table, an input beside its expected string.
std::string round_trip(std::string_view xml) {
  return tavro::testing::read_write_read(xml, read_effect_list, write_effect_list);
}

// The writer has its own spelling and does not copy the source's: prefix x becomes a, an empty
// a:effectLst pair becomes one self-closing tag, "true" becomes "1", and the shadow attributes
// come out in one order whatever order they were read in. Attributes absent from the input stay
// absent and get no default.
TEST(EffectList, ReadsAndWritesBack) {
  const std::pair<const char*, const char*> cases[] = {
      {"<a:effectLst/>", "<a:effectLst/>"},
      {"<x:effectLst></x:effectLst>", "<a:effectLst/>"},
      {"<a:effectLst><a:outerShdw rotWithShape=\"0\" dir=\"5400000\" dist=\"23000\" blurRad=\"40000\">"
       "<a:srgbClr val=\"000000\"/></a:outerShdw></a:effectLst>",
       "<a:effectLst><a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\">"
       "<a:srgbClr val=\"000000\"/></a:outerShdw></a:effectLst>"},
      {"<a:effectLst><a:outerShdw rotWithShape=\"true\" algn=\"ctr\" kx=\"-5400000\" sx=\"-7\">"
       "<a:prstClr val=\"black\"/></a:outerShdw></a:effectLst>",
       "<a:effectLst><a:outerShdw sx=\"-7\" kx=\"-5400000\" algn=\"ctr\" rotWithShape=\"1\">"
       "<a:prstClr val=\"black\"/></a:outerShdw></a:effectLst>"},
      // A colour the model does not know is kept; a second colour follows the first.
      {"<a:effectLst><a:outerShdw><a:hslClr hue=\"0\"/></a:outerShdw></a:effectLst>",
       "<a:effectLst><a:outerShdw><a:hslClr hue=\"0\"/></a:outerShdw></a:effectLst>"},
      {"<a:effectLst><a:outerShdw><a:srgbClr val=\"111111\"/><a:srgbClr val=\"222222\"/></a:outerShdw>"
       "</a:effectLst>",
       "<a:effectLst><a:outerShdw><a:srgbClr val=\"111111\"/><a:srgbClr val=\"222222\"/></a:outerShdw>"
       "</a:effectLst>"},
      // Other effects before and after, and a second outer shadow, stay in place.
      {"<a:effectLst><a:glow rad=\"1\"/><a:outerShdw dir=\"21599999\"><a:srgbClr val=\"000000\"/></a:outerShdw>"
       "<a:outerShdw><a:x/></a:outerShdw><a:softEdge rad=\"2\"/></a:effectLst>",
       "<a:effectLst><a:glow rad=\"1\"/><a:outerShdw dir=\"21599999\"><a:srgbClr val=\"000000\"/></a:outerShdw>"
       "<a:outerShdw><a:x/></a:outerShdw><a:softEdge rad=\"2\"/></a:effectLst>"},
  };
  // EXPECT_EQ lets the rest of the table run after a mismatch, and the printed input tells which
  // row failed.
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip(in), out) << in;
}

TEST(EffectList, Errors) {
  // The a:x child in the attribute rows counts as the required colour, so the attribute is the
  // only fault left to report. Ranges are probed at their edges: dir 21599999 passes in the table
  // above and 21600000 is refused here. In the last two rows the input ends early; an unclosed
  // a:glow is reported as the missing end of a:effectLst, because the list keeps such a child
  // without modelling it.
  const std::pair<const char*, const char*> cases[] = {
      {"", "error: missing required element: DrawingML effect list"},
      {"<a:effectDag/>", "error: unexpected DrawingML effect element: a:effectDag"},
      {"<a:effectLst><a:outerShdw/></a:effectLst>", "error: DrawingML outerShdw requires a colour child"},
      {"<a:effectLst><a:outerShdw></a:outerShdw></a:effectLst>", "error: DrawingML outerShdw requires a colour child"},
      {"<a:effectLst><a:outerShdw dir=\"21600000\"><a:x/></a:outerShdw></a:effectLst>",
       "error: DrawingML outerShdw has invalid @dir: 21600000"},
      {"<a:effectLst><a:outerShdw kx=\"5400000\"><a:x/></a:outerShdw></a:effectLst>",
       "error: DrawingML outerShdw has invalid @kx: 5400000"},
      {"<a:effectLst><a:outerShdw ky=\"-5400001\"><a:x/></a:outerShdw></a:effectLst>",
       "error: DrawingML outerShdw has invalid @ky: -5400001"},
      {"<a:effectLst><a:outerShdw blurRad=\"-1\"><a:x/></a:outerShdw></a:effectLst>",
       "error: DrawingML outerShdw has invalid @blurRad: -1"},
      {"<a:effectLst><a:outerShdw dist=\"27273042316901\"><a:x/></a:outerShdw></a:effectLst>",
       "error: DrawingML outerShdw has invalid @dist: 27273042316901"},
      {"<a:effectLst><a:outerShdw dir=\"1.5\"><a:x/></a:outerShdw></a:effectLst>",
       "error: DrawingML outerShdw has invalid @dir: 1.5"},
      {"<a:effectLst><a:outerShdw algn=\"center\"><a:x/></a:outerShdw></a:effectLst>",
       "error: DrawingML outerShdw has invalid @algn: center"},
      {"<a:effectLst><a:outerShdw><a:srgbClr val=\"1\"/></a:outerShdw></a:effectLst>",
       "error: DrawingML RGB colour must be exactly six hexadecimal digits: 1"},
      {"<a:effectLst><a:glow>", "error: missing required element: closing a:effectLst"},
      {"<a:effectLst><a:outerShdw>", "error: missing required element: closing a:outerShdw"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip(in), out) << in;
}

// A model can be filled in by hand without passing the reader, so the writer has to repeat the
// reader's checks. The texts match the reader's, without the "error: " prefix that round_trip
// adds.
TEST(EffectList, WriterChecksTheShadowAgain) {
  EffectList list;
  // A default shadow has neither a colour nor a retained child, which leaves nothing for the
  // required colour place.
  list.outer_shadow = OuterShadowEffect{};
  std::string out;
  xml::Writer w(out);
  EXPECT_EQ(write_effect_list(list, w).error().to_string(), "DrawingML outerShdw requires a colour child");
  // One retained child, raw XML with its slot number, is enough to meet the colour requirement. It
  // is added before the direction is spoiled, so that -1 is the only thing wrong in the second
  // call.
  list.outer_shadow->retained.push_back({"<a:x/>", 0});
  list.outer_shadow->direction = -1;
  EXPECT_EQ(write_effect_list(list, w).error().to_string(), "DrawingML outerShdw has invalid @dir: -1");
}

}  // namespace effect_list_test
}  // namespace tavro::drawing

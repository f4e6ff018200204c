// Tests of src/drawing/fill.cpp (through the writer of src/drawing/fill_writer.cpp).
#include "drawing/fill.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing/fill_writer.h"
#include "support/round_trip.h"
#include "xml/writer.h"

namespace tavro::drawing {
namespace fill_test {

// The fill read from `xml` and written again, or "error: " and the error text.
std::string round_trip(std::string_view xml) {
  // The fragment reader finds the fill element itself, passing over a leading XML comment, so rows
  // can hold bare fragments.
  return tavro::testing::read_write_read(xml, read_fill_fragment, write_fill);
}

// One row of the tables below. Successes and failures have the same shape because round_trip turns
// both into a string.
struct Case {
  const char* in;
  const char* out;  // written form, or "error: " and the text
};

TEST(Fill, ReadsAndWritesBack) {
  // Expected text differs from the input only where the writer normalises: "+100000" becomes
  // "100000", "true" becomes "1", an empty pair becomes a self-closing tag, and children move to
  // their fixed order. In the row with three stop lists, the stops at 1 and 2 and the a:x behind
  // them end up in one list, while the empty list is kept as a child of its own and written after
  // it. A pattern name is kept without a check, so noSuchPattern passes.
  const Case cases[] = {
      {"<!-- c --><a:noFill/>", "<a:noFill/>"},
      {"<a:noFill><a:extLst/></a:noFill>", "<a:noFill><a:extLst/></a:noFill>"},
      {"<a:solidFill/>", "<a:solidFill/>"},
      {"<a:solidFill></a:solidFill>", "<a:solidFill/>"},
      {"<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>",
       "<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>"},
      // A colour the model does not know is kept before the colour slot.
      {"<a:solidFill><a:hslClr hue=\"0\" sat=\"0\" lum=\"0\"/></a:solidFill>",
       "<a:solidFill><a:hslClr hue=\"0\" sat=\"0\" lum=\"0\"/></a:solidFill>"},
      {"<a:gradFill/>", "<a:gradFill/>"},
      {"<a:gradFill flip=\"xy\" rotWithShape=\"true\"></a:gradFill>", "<a:gradFill flip=\"xy\" rotWithShape=\"1\"/>"},
      {"<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"+100000\"/></a:gsLst>"
       "</a:gradFill>",
       "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs pos=\"100000\"/></a:gsLst>"
       "</a:gradFill>"},
      // Stops of two lists accumulate; an empty list is no stop list.
      {"<a:gradFill><a:gsLst><a:gs pos=\"1\"/></a:gsLst><a:gsLst/><a:gsLst><a:gs pos=\"2\"/><a:x/></a:gsLst>"
       "</a:gradFill>",
       "<a:gradFill><a:gsLst><a:gs pos=\"1\"/><a:gs pos=\"2\"/><a:x/></a:gsLst><a:gsLst/></a:gradFill>"},
      {"<a:gradFill><a:lin ang=\"0\"/></a:gradFill>", "<a:gradFill><a:lin ang=\"0\"/></a:gradFill>"},
      {"<a:gradFill><a:lin ang=\"5400000\" scaled=\"false\"/></a:gradFill>",
       "<a:gradFill><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>"},
      {"<a:gradFill><a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"-1\"/></a:path></a:gradFill>",
       "<a:gradFill><a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"-1\"/></a:path></a:gradFill>"},
      // Slots: before the stops, after the tile rectangle.
      {"<a:gradFill><a:u/><a:tileRect/><a:extLst/><a:gsLst><a:gs pos=\"5\"/></a:gsLst></a:gradFill>",
       "<a:gradFill><a:u/><a:gsLst><a:gs pos=\"5\"/></a:gsLst><a:tileRect/><a:extLst/></a:gradFill>"},
      {"<a:pattFill prst=\"noSuchPattern\"/>", "<a:pattFill prst=\"noSuchPattern\"/>"},
      {"<a:pattFill prst=\"pct5\"><a:fgClr><a:srgbClr val=\"000000\"/></a:fgClr></a:pattFill>",
       "<a:pattFill prst=\"pct5\"><a:fgClr><a:srgbClr val=\"000000\"/></a:fgClr></a:pattFill>"},
      {"<a:pattFill><a:bgClr><a:prstClr val=\"red\"/></a:bgClr><a:fgClr><a:sysClr val=\"window\"/></a:fgClr>"
       "</a:pattFill>",
       "<a:pattFill><a:fgClr><a:sysClr val=\"window\"/></a:fgClr><a:bgClr><a:prstClr val=\"red\"/></a:bgClr>"
       "</a:pattFill>"},
      {"<a:blipFill dpi=\"+96\" rotWithShape=\"1\" xmlns:r=\"urn:r\"/>",
       "<a:blipFill dpi=\"96\" rotWithShape=\"1\" xmlns:r=\"urn:r\"/>"},
      // The relationship attributes come back under `r` with their own declaration,
      // whatever prefix the source used; other blip attributes are kept.
      {"<a:blipFill><a:blip xmlns:q=\"urn:q\" q:embed=\"rId4\" cstate=\"print\"><a:extLst/></a:blip>"
       "<a:srcRect/><a:stretch><a:fillRect/></a:stretch></a:blipFill>",
       "<a:blipFill><a:blip xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
       "r:embed=\"rId4\" xmlns:q=\"urn:q\" cstate=\"print\"><a:extLst/></a:blip><a:srcRect/><a:stretch>"
       "<a:fillRect/></a:stretch></a:blipFill>"},
      {"<a:blipFill><a:blip/><a:tile tx=\"-12700\" flip=\"xy\" algn=\"ctr\"/></a:blipFill>",
       "<a:blipFill><a:blip/><a:tile tx=\"-12700\" flip=\"xy\" algn=\"ctr\"/></a:blipFill>"},
  };
  // A mismatch does not end the loop, and the input is printed to identify the row.
  for (const Case& c : cases) EXPECT_EQ(round_trip(c.in), c.out) << c.in;
}

// Former bug: a second modelled child replaced the first. The first is modelled; the
// repeat stays where it stood.
TEST(Fill, RepeatedChildrenAreKeptInPlace) {
  // Some children compete for one place: a:lin and a:path are both the shading, a:stretch and
  // a:tile both the fill mode, so the second counts as a repeat even though its name differs. A
  // repeat has to be written after the modelled child, or the next read would model the wrong one.
  // With stretch, blip, tile the blip moves to the front, yet stretch still precedes tile. The
  // spelling shows which path a child took: a modelled empty colour holder is written as an open
  // and close pair, while a repeated one comes back as it was read.
  const Case cases[] = {
      {"<a:solidFill><a:srgbClr val=\"111111\"/><a:srgbClr val=\"222222\"/></a:solidFill>",
       "<a:solidFill><a:srgbClr val=\"111111\"/><a:srgbClr val=\"222222\"/></a:solidFill>"},
      {"<a:gradFill><a:lin ang=\"1\"/><a:path path=\"rect\"/></a:gradFill>",
       "<a:gradFill><a:lin ang=\"1\"/><a:path path=\"rect\"/></a:gradFill>"},
      {"<a:blipFill><a:stretch/><a:tile/></a:blipFill>", "<a:blipFill><a:stretch/><a:tile/></a:blipFill>"},
      {"<a:pattFill><a:fgClr><a:srgbClr val=\"111111\"/></a:fgClr><a:fgClr/></a:pattFill>",
       "<a:pattFill><a:fgClr><a:srgbClr val=\"111111\"/></a:fgClr><a:fgClr/></a:pattFill>"},
      // Found by fuzzing: an empty stop list or colour holder was dropped, moving what
      // followed it to another slot.
      {"<a:gradFill><a:gsLst></a:gsLst><a:x/></a:gradFill>", "<a:gradFill><a:gsLst></a:gsLst><a:x/></a:gradFill>"},
      {"<a:pattFill><a:fgClr/><a:x/></a:pattFill>", "<a:pattFill><a:fgClr></a:fgClr><a:x/></a:pattFill>"},
      // Found by fuzzing: a repeat read after an earlier-slot child went before its
      // modelled twin on write, and a second read modelled the repeat instead.
      {"<a:blipFill><a:stretch/><a:blip/><a:tile/></a:blipFill>", "<a:blipFill><a:blip/><a:stretch/><a:tile/></a:blipFill>"},
      {"<a:gradFill><a:tileRect/><a:lin ang=\"1\"/><a:tileRect l=\"5\"/></a:gradFill>",
       "<a:gradFill><a:lin ang=\"1\"/><a:tileRect/><a:tileRect l=\"5\"/></a:gradFill>"},
      {"<a:pattFill><a:bgClr/><a:fgClr/><a:bgClr><a:srgbClr val=\"222222\"/></a:bgClr></a:pattFill>",
       "<a:pattFill><a:fgClr></a:fgClr><a:bgClr></a:bgClr><a:bgClr><a:srgbClr val=\"222222\"/></a:bgClr></a:pattFill>"},
  };
  // The comparison is on exact text, so a child that moves to another slot fails here even when
  // nothing is lost.
  for (const Case& c : cases) EXPECT_EQ(round_trip(c.in), c.out) << c.in;
}

// Errors from reading and from writing arrive in the same form, so a row shows the text but not
// which of the two steps refused the input.
TEST(Fill, Errors) {
  // A stop position fails in two ways: a whole number out of range, such as 100001 or -1, is
  // reported as outside 0 to 100000, while text that is no whole number, such as 50%, is an
  // invalid attribute. An attribute that is present but empty is invalid, not absent, which is why
  // the flip text ends right after the colon. For input that ends early the innermost open element
  // is named, a:gs before a:gsLst. The xmlns:a rows are refused because the writer uses the prefix
  // a with a fixed meaning, and a kept declaration would rebind it.
  const Case cases[] = {
      {"", "error: missing required element: DrawingML fill"},
      {"<a:grpFill/>", "error: unexpected DrawingML fill element: a:grpFill"},
      {"<x:grpFill></x:grpFill>", "error: unexpected DrawingML fill element: x:grpFill"},
      {"<a:gradFill><a:gsLst><a:gs pos=\"100001\"/></a:gsLst></a:gradFill>",
       "error: DrawingML gradient stop is outside 0 to 100000: 100001"},
      {"<a:gradFill><a:gsLst><a:gs pos=\"-1\"/></a:gsLst></a:gradFill>",
       "error: DrawingML gradient stop is outside 0 to 100000: -1"},
      {"<a:gradFill><a:gsLst><a:gs pos=\"50%\"/></a:gsLst></a:gradFill>", "error: DrawingML gs has invalid @pos: 50%"},
      {"<a:gradFill><a:gsLst><a:gs/></a:gsLst></a:gradFill>", "error: DrawingML gs requires @pos"},
      {"<a:gradFill><a:gsLst><a:gs pos=\"1\">", "error: missing required element: closing a:gs"},
      {"<a:gradFill><a:gsLst>", "error: missing required element: closing a:gsLst"},
      {"<a:gradFill><a:lin/></a:gradFill>", "error: DrawingML lin requires @ang"},
      {"<a:gradFill><a:lin ang=\"1\" scaled=\"yes\"/></a:gradFill>", "error: DrawingML lin has invalid @scaled: yes"},
      {"<a:gradFill><a:path/></a:gradFill>", "error: DrawingML path requires @path"},
      {"<a:gradFill><a:path path=\"Circle\"/></a:gradFill>", "error: DrawingML path has invalid @path: Circle"},
      {"<a:gradFill flip=\"\"/>", "error: DrawingML gradFill has invalid @flip: "},
      {"<a:gradFill><a:tileRect l=\"1.5\"/></a:gradFill>", "error: DrawingML tileRect has invalid @l: 1.5"},
      {"<a:blipFill dpi=\"-96\"/>", "error: DrawingML blipFill has invalid @dpi: -96"},
      {"<a:blipFill dpi=\"96.0\"/>", "error: DrawingML blipFill has invalid @dpi: 96.0"},
      {"<a:blipFill><a:tile algn=\"center\"/></a:blipFill>", "error: DrawingML tile has invalid @algn: center"},
      {"<a:solidFill><a:srgbClr val=\"12345\"/></a:solidFill>",
       "error: DrawingML RGB colour must be exactly six hexadecimal digits: 12345"},
      {"<a:solidFill><a:srgbClr xmlns:a=\"urn:x\" val=\"123456\"/></a:solidFill>",
       "error: invalid value: xmlns:a conflicts with the fixed DrawingML writer namespace"},
      {"<a:noFill xmlns:a=\"urn:x\"/>",
       "error: invalid value: xmlns:a conflicts with the fixed DrawingML writer namespace"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip(c.in), c.out) << c.in;
  // The text of a colour error is passed through unchanged, so only the kind shows that it reached
  // the caller as a colour failure inside a fill. round_trip reduces errors to text, hence the
  // direct call to the reader.
  EXPECT_EQ(read_fill_fragment("<a:solidFill><a:srgbClr val=\"1\"/></a:solidFill>").error().kind(),
            FillError::Kind::Colour);
}

// Callers can use this check to tell a fill from its siblings before reading it, so it has to
// agree with the reader on which elements are fills.
TEST(Fill, ElementNames) {
  // Whatever stands before the colon is ignored, and a name without a prefix is accepted too.
  for (const char* name : {"noFill", "a:solidFill", "x:gradFill", "pattFill", "a:blipFill"})
    EXPECT_TRUE(is_fill_element_name(name)) << name;
  // The local name must match in full and in case: a:nofill fails on one letter. grpFill is
  // refused here just as the reader refuses it.
  for (const char* name : {"grpFill", "a:nofill", "a:fill", ""}) EXPECT_FALSE(is_fill_element_name(name)) << name;
}

}  // namespace fill_test
}  // namespace tavro::drawing

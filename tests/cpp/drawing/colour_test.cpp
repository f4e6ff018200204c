// Tests of src/drawing/colour.cpp.
#include "drawing/colour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::drawing {
namespace colour_test {

// Reads the one colour element of `xml` as a container would: a start tag through
// read_colour_choice, an empty-element tag through the guard and colour_choice_from_tag.
Result<ColourChoice, ColourError> read_colour(std::string_view xml) {
  xml::Reader reader(xml);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(ColourError(ev.error()));
    if (ev->is_start()) return read_colour_choice(reader, *ev);
    if (ev->is_empty()) return colour_choice_from_tag(*ev, {}, {});
    if (ev->is_eof()) return Err(ColourError::unexpected_element("nothing"));
  }
}

std::string write(const ColourChoice& c) {
  std::string out;
  xml::Writer w(out);
  write_colour_choice(c, w);
  return out;
}

// The colour read and written again, or the error text.
std::string round_trip(std::string_view xml) {
  auto c = read_colour(xml);
  return c.ok() ? write(*c) : "error: " + c.error().to_string();
}

TEST(Colour, ReadsAndWritesBack) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"<a:srgbClr val=\"ff8000\"/>", "<a:srgbClr val=\"FF8000\"/>"},
      {"<srgbClr val=\"00aAbB\"></srgbClr>", "<a:srgbClr val=\"00AABB\"/>"},
      {"<a:sysClr val=\"windowText\"/>", "<a:sysClr val=\"windowText\"/>"},
      {"<a:sysClr val=\"window\" lastClr=\"ffffff\"/>", "<a:sysClr val=\"window\" lastClr=\"FFFFFF\"/>"},
      {"<a:schemeClr val=\"notASlot\"/>", "<a:schemeClr val=\"notASlot\"/>"},
      {"<a:prstClr val=\"A&amp;B\"/>", "<a:prstClr val=\"A&amp;B\"/>"},
      // Modifiers in order, repeats kept, '+' dropped, no range check.
      {"<a:schemeClr val=\"accent1\"><a:lumMod val=\"+50000\"/><a:lumMod val=\"-1\"/><a:alpha val=\"200000\"/>"
       "</a:schemeClr>",
       "<a:schemeClr val=\"accent1\"><a:lumMod val=\"50000\"/><a:lumMod val=\"-1\"/><a:alpha val=\"200000\"/>"
       "</a:schemeClr>"},
      // Former bug: a declaration whose prefix is `val` was taken for the value and
      // then lost on write; it is no value, and it is kept.
      {"<a:srgbClr xmlns:val=\"ABCDEF\"/>", "error: DrawingML srgbClr requires @val"},
      {"<a:srgbClr xmlns:val=\"urn:v\" val=\"ABCDEF\"/>", "<a:srgbClr val=\"ABCDEF\" xmlns:val=\"urn:v\"/>"},
      // A modifier with only blank text or a comment inside is still a modifier.
      {"<a:srgbClr val=\"000000\"><a:alpha val=\"40000\">\n  <!-- c --></a:alpha></a:srgbClr>",
       "<a:srgbClr val=\"000000\"><a:alpha val=\"40000\"/></a:srgbClr>"},
      // With a child element it is kept whole, in its place.
      {"<a:srgbClr val=\"000000\"><a:tint val=\"1\"/><a:alpha val=\"40000\"><a:extLst/></a:alpha><a:gray/></a:srgbClr>",
       "<a:srgbClr val=\"000000\"><a:tint val=\"1\"/><a:alpha val=\"40000\"><a:extLst/></a:alpha><a:gray/></a:srgbClr>"},
      // An unknown child between the second and third modifier; text inside is dropped.
      {"<a:srgbClr val=\"000000\">text<a:tint val=\"1\"/><a:shade val=\"2\"/><x:y/><a:inv/></a:srgbClr>",
       "<a:srgbClr val=\"000000\"><a:tint val=\"1\"/><a:shade val=\"2\"/><x:y/><a:inv/></a:srgbClr>"},
      // Attributes the model does not name are kept, on the colour and on modifiers.
      {"<a:srgbClr val=\"000000\" x:k=\"v\"><a:comp val=\"1\"/><a:tint val=\"5\" w=\"t\"/></a:srgbClr>",
       "<a:srgbClr val=\"000000\" x:k=\"v\"><a:comp val=\"1\"/><a:tint val=\"5\" w=\"t\"/></a:srgbClr>"},
      // `val` by local name; the unprefixed one wins, so the other cannot clash on write.
      {"<a:schemeClr x:val=\"bg1\"/>", "<a:schemeClr val=\"bg1\"/>"},
      {"<a:schemeClr x:val=\"bg1\" val=\"tx1\"/>", "<a:schemeClr val=\"tx1\" x:val=\"bg1\"/>"},
      {"<a:schemeClr val=\"tx1\"><a:tint x:val=\"1\" val=\"2\"/></a:schemeClr>",
       "<a:schemeClr val=\"tx1\"><a:tint val=\"2\" x:val=\"1\"/></a:schemeClr>"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip(c.in), c.out) << c.in;
}

TEST(Colour, Errors) {
  struct Case {
    const char* in;
    const char* message;
  };
  const Case cases[] = {
      {"<a:srgbClr val=\"FF80\"/>", "DrawingML RGB colour must be exactly six hexadecimal digits: FF80"},
      {"<a:srgbClr val=\"FF80000\"/>", "DrawingML RGB colour must be exactly six hexadecimal digits: FF80000"},
      {"<a:srgbClr val=\"#FF800\"/>", "DrawingML RGB colour must be exactly six hexadecimal digits: #FF800"},
      {"<a:srgbClr val=\"GG8000\"/>", "DrawingML RGB colour must be exactly six hexadecimal digits: GG8000"},
      {"<a:srgbClr val=\" F8000\"/>", "DrawingML RGB colour must be exactly six hexadecimal digits:  F8000"},
      {"<a:sysClr val=\"w\" lastClr=\"12345\"/>", "DrawingML RGB colour must be exactly six hexadecimal digits: 12345"},
      {"<a:sysClr lastClr=\"000000\"/>", "DrawingML sysClr requires @val"},
      {"<a:hslClr hue=\"0\"/>", "DrawingML hslClr requires @val"},
      {"<a:fooClr val=\"1\"/>", "unexpected DrawingML colour element: a:fooClr"},
      {"<a:srgbClr val=\"000000\"><a:alpha/></a:srgbClr>", "DrawingML alpha requires @val"},
      {"<a:srgbClr val=\"000000\"><a:alpha val=\"50%\"/></a:srgbClr>", "DrawingML alpha has invalid @val: 50%"},
      {"<a:srgbClr val=\"000000\"><a:alpha val=\"1e3\"></a:alpha></a:srgbClr>", "DrawingML alpha has invalid @val: 1e3"},
      {"<a:srgbClr val=\"000000\"><a:alpha val=\"2147483648\"/></a:srgbClr>",
       "DrawingML alpha has invalid @val: 2147483648"},
      {"<a:srgbClr val=\"000000\"><a:alpha val=\"+\"/></a:srgbClr>", "DrawingML alpha has invalid @val: +"},
      {"<a:schemeClr val=\"tx1\">", "missing required element: closing schemeClr colour element"},
      {"<a:schemeClr xmlns:a=\"urn:other\" val=\"tx1\"></a:schemeClr>",
       "invalid value: xmlns:a conflicts with the fixed DrawingML writer namespace"},
      {"<a:schemeClr val=\"tx1\"><a:tint xmlns:a=\"urn:o\" val=\"1\"/></a:schemeClr>",
       "invalid value: xmlns:a conflicts with the fixed DrawingML writer namespace"},
  };
  for (const Case& c : cases) {
    auto r = read_colour(c.in);
    ASSERT_FALSE(r.ok()) << c.in;
    EXPECT_EQ(r.error().to_string(), c.message) << c.in;
  }
}

TEST(Colour, Model) {
  auto c = read_colour("<a:srgbClr val=\"ff8000\"><a:tint val=\"1\"/><x:u/><a:shade val=\"2\"/></a:srgbClr>");
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(std::get<SrgbColour>(c->value).rgb, (Rgb{255, 128, 0}));
  ASSERT_EQ(c->modifiers.size(), 2u);
  EXPECT_EQ(c->modifiers[1].kind, ColourModifierKind::Shade);
  EXPECT_EQ(c->retained, (std::vector<RetainedChild>{{"<x:u/>", 1}}));
  auto system = read_colour("<a:sysClr val=\"windowText\"/>");
  ASSERT_TRUE(system.ok());
  EXPECT_FALSE(std::get<SystemColour>(system->value).last_colour.has_value());
}

TEST(Colour, Names) {
  for (std::string_view n : {"a:srgbClr", "sysClr", "x:schemeClr", "a:prstClr"}) EXPECT_TRUE(is_colour_element_name(n));
  for (std::string_view n : {"a:hslClr", "a:scrgbClr", "a:SrgbClr", "srgbClrX"}) EXPECT_FALSE(is_colour_element_name(n));
  for (size_t i = 0; i < kColourModifierKindCount; ++i) {
    const auto kind = static_cast<ColourModifierKind>(i);
    EXPECT_EQ(colour_modifier_from_name(colour_modifier_name(kind)), kind);
  }
  EXPECT_EQ(colour_modifier_name(ColourModifierKind::InvGamma), "invGamma");
  EXPECT_FALSE(colour_modifier_has_value(ColourModifierKind::Gamma));
  EXPECT_TRUE(colour_modifier_has_value(ColourModifierKind::BlueMod));
}

TEST(Colour, RetainedChildPastTheLastModifierIsNotWritten) {
  ColourChoice c;
  c.value = SchemeColour{"tx1"};
  c.modifiers.push_back({ColourModifierKind::Inv, std::nullopt, {}});
  c.retained = {{"<a:kept/>", 1}, {"<a:lost/>", 2}};
  EXPECT_EQ(write(c), "<a:schemeClr val=\"tx1\"><a:inv/><a:kept/></a:schemeClr>");
}

}  // namespace colour_test
}  // namespace tavro::drawing

// Tests of src/drawing/text_property_reading.cpp.
#include "drawing/text_property_reading.h"

#include <gtest/gtest.h>

#include <string>

#include "xml/reader.h"

namespace tavro::drawing {
namespace text_property_reading_test {

// Exercises the small readers that text properties are built from: a typeface element, a boolean
// attribute, and the loop that sorts children into slots. Two helpers flatten a result into one
// string, with "error: " before a failure, so that a table row needs only input and expected text.
// The boolean test has no helper and fills in an XML event by hand.
std::string typeface(std::string_view xml) {
  auto t = read_text_typeface(xml, "latin");
  if (!t) return "error: " + t.error().to_string();
  std::string out = t->typeface;
  for (const auto& [name, value] : t->extra_attributes) out += " " + name + "=" + value;
  return out;
}

// A prefixed a:typeface does not count as typeface, so that row fails as if the attribute were
// absent. Whitespace and comments inside the element are ignored, but text or a child element is
// an error.
TEST(TextPropertyReading, Typeface) {
  const std::pair<const char*, const char*> cases[] = {
      {"<a:latin typeface=\"Calibri\" panose=\"020F0502\" a:x=\"1&amp;2\"/>", "Calibri panose=020F0502 a:x=1&2"},
      {"<a:latin typeface=\"C\"> <!-- c --> </a:latin>", "C"},
      {"<a:latin typeface=\"\"/>", "error: DrawingML latin requires @typeface"},
      {"<a:latin a:typeface=\"C\"/>", "error: DrawingML latin requires @typeface"},
      {"<a:latin typeface=\"C\">x</a:latin>", "error: unexpected DrawingML text element: latin"},
      {"<a:latin typeface=\"C\"><a:x/></a:latin>", "error: unexpected DrawingML text element: a:x"},
      {"<a:latin typeface=\"C\">", "error: missing required element: closing DrawingML latin"},
      {"<a:ea typeface=\"C\"/>", "error: unexpected DrawingML text element: a:ea"},
      {"", "error: missing required element: latin"},
      {"<a:latin xmlns:a=\"urn:x\" typeface=\"C\"/>",
       "error: invalid value: xmlns:a conflicts with the fixed DrawingML writer namespace"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(typeface(in), out) << in;
}

TEST(TextPropertyReading, Booleans) {
  // The event is filled in as the XML reader would do for an empty tag: the content is the tag
  // text without its angle brackets.
  xml::Event tag;
  tag.kind = xml::EventKind::Empty;
  tag.name = "a:rPr";
  for (const char* v : {"true", "false", "1", "0"}) {
    // A named string keeps the text alive during the read, whether or not the event copies it.
    const std::string content = std::string("a:rPr b=\"") + v + "\"";
    tag.content = content;
    EXPECT_TRUE(read_boolean_attribute(tag, "b").ok()) << v;
  }
  const std::string yes = "a:rPr b=\"yes\"";
  tag.content = yes;
  EXPECT_EQ(read_boolean_attribute(tag, "b").error().to_string(), "DrawingML rPr has invalid @b: yes");
  const std::string none = "a:rPr";
  tag.content = none;
  // An absent attribute is a success without a value, not an error, so callers can tell it from a
  // bad one.
  EXPECT_EQ(*read_boolean_attribute(tag, "b"), std::nullopt);
}

// Slot 1 modelled, slot 10 retained.
std::string slotted(std::string_view xml) {
  // Entries with true go to the callback and those with false are retained as raw markup. The
  // names buNone and buAutoNum share slot 3, so one after the other is a duplicate although the
  // names differ.
  constexpr TextSlot kTable[] = {{"lnSpc", 1, true}, {"spcBef", 2, true}, {"buNone", 3, false}, {"buAutoNum", 3, false},
                                 {"extLst", 10, false}};
  xml::Reader reader(xml);
  // The start tag has to be consumed first, because the child loop begins right after it and runs
  // to the matching end tag.
  auto start = reader.next();
  std::vector<RetainedChild> retained;
  std::string modelled;
  // Records names in document order; returning Ok lets the loop go on to the next child.
  auto r = read_slotted_children(reader, "pPr", kTable, retained, [&](std::string_view name, std::string_view) {
    modelled += std::string(name) + ";";
    return Result<void, TextError>(Ok{});
  });
  if (!r) return "error: " + r.error().to_string();
  std::string out = modelled;
  for (const RetainedChild& c : retained) out += std::to_string(c.position) + c.raw + ";";
  return out;
}

TEST(TextPropertyReading, SlotRule) {
  // In the second row a:x comes before any known child and gets 0. Then spcBef raises the counter
  // to 2, which a:y takes. A retained child with a slot of its own gets that slot less one, so
  // a:extLst in slot 10 gives 9.
  const std::pair<const char*, const char*> cases[] = {
      {"<a:pPr><a:extLst/></a:pPr>", "9<a:extLst/>;"},
      {"<a:pPr><a:x/><a:spcBef/><a:y/><a:lnSpc/></a:pPr>", "spcBef;lnSpc;0<a:x/>;2<a:y/>;"},
      {"<a:pPr><a:buNone/><a:buAutoNum/></a:pPr>", "error: DrawingML text contains duplicate buAutoNum"},
      {"<a:pPr><a:lnSpc/><a:lnSpc/></a:pPr>", "error: DrawingML text contains duplicate lnSpc"},
      {"<a:pPr><a:x>", "error: missing required element: closing DrawingML pPr"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(slotted(in), out) << in;
}

}  // namespace text_property_reading_test
}  // namespace tavro::drawing

/*
 * Steps a reader to its first start tag, lets read_element_text read on from there, and uses the
 * next event to see where that call stopped. The three steps share the reader's position, so their
 * order matters. References are also tested alone, on events filled in by hand without a reader.
 */
#include "xml/element_text.h"

#include <gtest/gtest.h>

#include <string>

#include "xml/reader.h"

namespace tavro::xml {
namespace element_text_test {

struct TextCase {
  const char* label;
  std::string_view input;  // the first start tag is the element read
  bool trimming;           // reader settings on entry (restored afterwards)
  std::string expected;
  std::string_view next_event;  // content of the event after the element ("" for Eof)
};

TEST(ReadElementText, GathersCharacterData) {
  const TextCase cases[] = {
      {"mixed content in order", "<w:t>  a &amp; b<w:r>child</w:r><![CDATA[<c>]]></w:t><n/>", true,
       "  a & bchild<c>", "n"},
      {"whitespace kept whatever the reader trims", "<t>\n  x  \n</t>", true, "\n  x  \n", ""},
      {"references resolve, unknown ones stay literal", "<t>&#x41;&#66;&lt;&nbsp;&#0;</t>", false,
       "AB<&nbsp;&#0;", ""},
      {"carriage returns are not normalised", "<t>a\r\nb</t>", false, "a\r\nb", ""},
      {"nested same-named element is counted", "<t>a<t>b</t>c</t><after/>", false, "abc", "after"},
      {"only child elements", "<t><a/><b></b></t>", false, "", ""},
      {"nothing", "<t></t>", false, "", ""},
      {"invalid UTF-8 text is skipped", "<t>a<b>\xFF</b>c</t>", false, "ac", ""},
      {"end of input ends the text", "<t>abc", false, "abc", ""},
      {"a reader error ends the text", "<t>ab<x></y>cd</t>", false, "ab", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.label);
    ReaderSettings settings;
    settings.trim_text_start = settings.trim_text_end = c.trimming;
    Reader reader(c.input, settings);
    auto start = reader.next();
    ASSERT_TRUE(start.ok() && start->is_start());
    // Trimming is on in the first row, yet the two spaces before "a" must come through, and the
    // child's text joins at its own place.
    EXPECT_EQ(read_element_text(reader, start->name), c.expected);
    EXPECT_EQ(reader.settings().trim_text_start, c.trimming);
    EXPECT_EQ(reader.settings().trim_text_end, c.trimming);
    // Shows that the right end tag was consumed: in "<t>a<t>b</t>c</t><after/>" stopping at the
    // inner </t> would give "c" here instead of "after".
    auto after = reader.next();
    // After malformed input this read may fail too, so next_event is compared only when an event
    // comes back.
    if (after.ok()) {
      EXPECT_EQ(after->content, c.next_event);
    }
  }
}

// A reference without a valid character is put back between '&' and ';': D800 is a surrogate and
// 110000 is one past the last code point, 10FFFF. A name that is not UTF-8 gives nothing.
TEST(ReferenceEventText, ResolvesOrKeepsTheReference) {
  const struct {
    std::string_view name;
    std::string expected;
  } cases[] = {
      {"#x41", "A"},        {"#65", "A"},          {"lt", "<"},        {"amp", "&"},
      {"apos", "'"},        {"quot", "\""},        {"gt", ">"},        {"#x1F600", "\xF0\x9F\x98\x80"},
      {"nbsp", "&nbsp;"},   {"#xD800", "&#xD800;"}, {"#x110000", "&#x110000;"}, {"#", "&#;"},
      {"#xZZ", "&#xZZ;"},   {"\xFF", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Event ev;
    ev.kind = EventKind::Reference;
    ev.content = c.name;
    EXPECT_EQ(reference_event_text(ev), c.expected);
  }
}

}  // namespace element_text_test
}  // namespace tavro::xml

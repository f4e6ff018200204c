// Tests of src/xml/writer.cpp.
#include "xml/writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "xml/reader.h"

namespace tavro::xml {
namespace writer_test {

TEST(WriterTest, EscapesExactlyFiveCharacters) {
  std::string out;
  append_escaped(out, "a&b<c>d'e\"f\tg\nh\xC3\xA9");
  EXPECT_EQ(out, "a&amp;b&lt;c&gt;d&apos;e&quot;f\tg\nh\xC3\xA9");
}

TEST(WriterTest, EscapesWhatAReaderWouldNormalise) {
  struct Case {
    const char* what;
    std::string_view text, attribute, expected;
    std::optional<char32_t> forbidden;
  };
  const Case cases[] = {
      {"plain", "a\tb\nc", "a", "<e a=\"a\">a\tb\nc</e>", std::nullopt},
      // Former bugs: a reader turns these into line feeds and spaces.
      {"carriage return in text", "a\rb", "", "<e a=\"\">a&#xD;b</e>", std::nullopt},
      {"tab, line feed, carriage return in a value", "", "\t\n\r", "<e a=\"&#x9;&#xA;&#xD;\"></e>", std::nullopt},
      // Former bug: a forbidden character was written, and the part was not well-formed.
      {"forbidden characters are left out and reported", "a\x01" "b\xEF\xBF\xBF", "\x1F", "<e a=\"\">ab</e>", 0x1F},
      // Other characters whose first byte is 0xEF, and a cut one at the end, are kept.
      {"0xEF leads", "\xEF\xBC\x81<\xEF\xBF\xBE\xEF\xBF", "\xEF\xBB\xBF", "<e a=\"\xEF\xBB\xBF\">\xEF\xBC\x81&lt;\xEF\xBF</e>",
       0xFFFE},
  };
  for (const Case& c : cases) {
    std::string out;
    Writer w(out);
    w.start("e", {{"a", c.attribute}});
    w.text(c.text);
    w.end("e");
    EXPECT_EQ(out, c.expected) << c.what;
    EXPECT_EQ(w.forbidden_character(), c.forbidden) << c.what;
  }
  std::string attr;
  append_escaped_attribute(attr, "\t\"\x02");
  EXPECT_EQ(attr, "&#x9;&quot;");
}

TEST(WriterTest, BuildsTagsWithoutIndentation) {
  std::string out;
  Writer w(out);
  w.declaration();
  w.start("w:p", {{"w:a", "1"}, {"b", "x\"<&"}});
  w.text("a < b");
  w.empty("w:br");
  w.begin_tag("c");
  w.attribute_raw("d", "&amp;");
  w.finish_empty();
  w.reference("nbsp");
  w.cdata("<&>");
  w.comment(" c ");
  w.processing_instruction("pi x");
  w.end("w:p");
  EXPECT_EQ(out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<w:p w:a=\"1\" b=\"x&quot;&lt;&amp;\">a &lt; b<w:br/><c d=\"&amp;\"/>&nbsp;"
            "<![CDATA[<&>]]><!-- c --><?pi x?></w:p>");
}

TEST(WriterTest, Indentation) {
  std::string out;
  Writer w(out, Indent{' ', 2});
  w.declaration();
  w.start("Types");
  w.empty("Default", {{"Extension", "xml"}});
  w.start("Override");
  w.text("t");
  w.end("Override");
  w.start("a");
  w.start("b");
  w.end("b");
  w.end("a");
  w.end("Types");
  EXPECT_EQ(out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Types>\n"
            "  <Default Extension=\"xml\"/>\n"
            "  <Override>t</Override>\n"
            "  <a>\n"
            "    <b>\n"
            "    </b>\n"
            "  </a>\n"
            "</Types>");
}

TEST(WriterTest, RawAppendAndExplicitNewLineKeepTheRule) {
  std::string out;
  Writer w(out, Indent{'\t', 1});
  w.start("r");
  w.new_line();
  w.append_raw("<x:keep/>");
  w.empty("e");
  w.text("t");
  w.append_raw("<raw/>");
  w.empty("f");  // still directly after text: no line break
  w.end("r");
  EXPECT_EQ(out, "<r>\n\t<x:keep/>\n\t<e/>t<raw/><f/>\n</r>");
  EXPECT_EQ(w.depth(), 0u);
}

TEST(WriterTest, NewLineIsSilentWithoutIndentation) {
  std::string out;
  Writer w(out);
  w.start("a");
  w.new_line();
  w.end("a");
  EXPECT_EQ(out, "<a></a>");
}

TEST(WriterTest, ReemitsEventsInTheirByteForms) {
  const std::string_view in =
      "<?xml version='1.0'?><!DOCTYPE   r><r a = 'x' ><e /><![CDATA[c]]><!--k--><?p q?>t&amp;&#10;</r >";
  Reader r(in);
  std::string out;
  Writer w(out);
  for (;;) {
    auto ev = r.next();
    ASSERT_TRUE(ev.ok());
    if (ev->is_eof()) break;
    w.write(*ev);
  }
  // The two exceptions: blanks after DOCTYPE become one space, the blank before the
  // end tag's '>' goes.
  EXPECT_EQ(out,
            "<?xml version='1.0'?><!DOCTYPE r><r a = 'x' ><e /><![CDATA[c]]><!--k--><?p q?>t&amp;&#10;</r>");
}

}  // namespace writer_test
}  // namespace tavro::xml

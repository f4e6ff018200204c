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

// A writer over a caller's string and one that owns its string write the same bytes,
// whatever the lengths of the pieces against the writer's internal buffer; the caller's
// string is complete after every call.
TEST(WriterTest, OwningAndCallerStringWritersAgreeAcrossPieceLengths) {
  const auto write_all = [](Writer& w, size_t n) {
    const std::string plain(n, 'v');
    const std::string escaped = std::string(n, 'a') + "&<\"" + std::string(n, 'b');
    w.declaration();
    w.begin_tag(std::string(n, 'n'));
    w.attribute("p", plain);
    w.attribute("q", escaped);
    w.attribute_raw("r", plain);
    w.finish_start();
    for (size_t d = 0; d < 3; ++d) w.start("d");
    w.text(escaped);
    w.append_raw(plain);
    w.empty("e", {{"k", plain}});
    w.comment(plain);
    for (size_t d = 0; d < 3; ++d) w.end("d");
    w.end(std::string(n, 'n'));
  };
  for (const size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{16}, size_t{17}, size_t{31}, size_t{32},
                         size_t{33}, size_t{1000}, size_t{2040}, size_t{2047}, size_t{2048}, size_t{2049},
                         size_t{5000}, size_t{70000}, size_t{200000}}) {
    std::string out;
    Writer caller(out, Indent{' ', 2});
    Writer owning(Indent{' ', 2});
    write_all(caller, n);
    write_all(owning, n);
    EXPECT_EQ(owning.size(), out.size()) << n;
    EXPECT_EQ(caller.size(), out.size()) << n;
    const std::string name(n, 'n');
    const std::string plain(n, 'v');
    const std::string escaped = std::string(n, 'a') + "&amp;&lt;&quot;" + std::string(n, 'b');
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + name + " p=\"" + plain + "\" q=\"" +
        escaped + "\" r=\"" + plain + "\">\n  <d>\n    <d>\n      <d>" + escaped + plain + "<e k=\"" + plain +
        "\"/>\n        <!--" + plain + "-->\n      </d>\n    </d>\n  </d>\n</" + name + ">";
    EXPECT_EQ(out, expected) << n;
    EXPECT_EQ(owning.take(), expected) << n;
  }
}

TEST(WriterTest, CallerStringIsCompleteAfterEveryCall) {
  std::string out;
  Writer w(out, Indent{' ', 4});
  w.start("a", {{"k", "v&"}});
  EXPECT_EQ(out, "<a k=\"v&amp;\">");
  w.start("b");
  EXPECT_EQ(w.size(), out.size());
  w.text("t");
  w.end("b");
  EXPECT_EQ(out, "<a k=\"v&amp;\">\n    <b>t</b>");
  // Deeper than the writer's buffer: the indentation goes to the string directly.
  for (int i = 0; i < 600; ++i) w.start("c");
  w.new_line();
  EXPECT_EQ(out.size(), w.size());
  EXPECT_EQ(out.substr(out.size() - 2405), "\n" + std::string(601 * 4, ' '));
}

TEST(WriterTest, TakeHandsOverAndEmpties) {
  Writer w(Indent{});
  w.empty("a");
  EXPECT_EQ(w.buffer(), "<a/>");
  w.empty("b");
  EXPECT_EQ(w.take(), "<a/><b/>");
  EXPECT_EQ(w.size(), 0u);
  w.empty("c");
  EXPECT_EQ(w.take(), "<c/>");
}

// Output written in pieces, each from the position the whole had reached there, joins
// into the bytes of writing it in one go, whatever each piece ends on (markup, text,
// a raw fragment); the first forbidden character in order is the one kept.
TEST(WriterTest, PiecesWrittenApartJoinIntoTheWhole) {
  using Step = void (*)(Writer&);
  const Step steps[] = {
      [](Writer& w) { w.start("w:body"); },
      [](Writer& w) { w.empty("w:p", {{"a", "1"}}); },
      [](Writer& w) {
        w.start("w:t");
        w.text("x\x01");
      },
      [](Writer& w) { w.end("w:t"); },
      [](Writer& w) { w.append_raw("<raw/>"); },
      [](Writer& w) { w.text("y\x02"); },
      [](Writer& w) { w.start("w:p"); },
      [](Writer& w) { w.end("w:p"); },
      [](Writer& w) { w.end("w:body"); },
  };
  Writer whole(Indent{' ', 2});
  for (Step step : steps) step(whole);
  const std::optional<char32_t> forbidden = whole.forbidden_character();
  const std::string expected = whole.take();

  Writer joined(Indent{' ', 2});
  for (Step step : steps) {
    Writer piece(joined.indent(), joined.position());
    step(piece);
    joined.append_written(piece);
    EXPECT_EQ(piece.size(), 0u);
  }
  EXPECT_EQ(joined.forbidden_character(), forbidden);
  EXPECT_EQ(forbidden, std::optional<char32_t>(1));
  EXPECT_EQ(joined.take(), expected);
}

// A reservation only makes room, a large one (which asks for huge pages) included: what
// is written after it is what a writer without it writes.
TEST(WriterTest, ReservationChangesNothingWritten) {
  const auto write = [](size_t reserve) {
    Writer w(Indent{' ', 2});
    w.reserve(reserve);
    w.start("w:body");
    for (int i = 0; i < 20000; ++i) {
      w.start("w:p", {{"w:rsidR", "00AB3091"}});
      w.text("text & more text");
      w.end("w:p");
    }
    w.end("w:body");
    return w.take();
  };
  const std::string plain = write(0);
  EXPECT_GT(plain.size(), size_t{1} << 20);
  for (const size_t reserve : {size_t{100}, size_t{5} << 20, size_t{16} << 20}) EXPECT_EQ(write(reserve), plain);
}

}  // namespace writer_test
}  // namespace tavro::xml

#include "xml/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "support/corpus_archives.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::xml {
namespace capture_test {

// Reads up to the first start tag named `name` and returns it; the reader stays after it.
Event advance_to(Reader& reader, std::string_view name) {
  for (;;) {
    auto ev = reader.next();
    EXPECT_TRUE(ev.ok());
    if (!ev || ev->is_eof()) return Event{};
    if (ev->is_start() && ev->name == name) return *ev;
  }
}

struct CaptureCase {
  const char* label;
  std::string_view input;
  std::string_view element;  // qualified name of the element to capture
  ReaderSettings settings;
  std::string_view expected;
  std::string_view next_event;  // content of the event after the capture ("" for Eof)
};

ReaderSettings trimming() {
  ReaderSettings s;
  s.trim_text_start = true;
  s.trim_text_end = true;
  return s;
}

TEST(CaptureElementAsRawXml, ReturnsTheSourceBytes) {
  const CaptureCase cases[] = {
      {"same-named child, then a same-named empty tag",
       "<r><x:e a=\"1\"><x:e>inner</x:e><x:e/><y>t</y></x:e><after/></r>", "x:e", {},
       "<x:e a=\"1\"><x:e>inner</x:e><x:e/><y>t</y></x:e>", "after"},
      {"escapes and single quotes kept", "<r><w:t a='x&amp;y' b=\"&#x41;\">a &amp; b &lt; &nbsp;</w:t></r>",
       "w:t", {}, "<w:t a='x&amp;y' b=\"&#x41;\">a &amp; b &lt; &nbsp;</w:t>", "r"},
      {"every event kind",
       "<r><e><!--c--><?pi x?><![CDATA[<raw>]]>t&#10;<s/></e></r>", "e", {},
       "<e><!--c--><?pi x?><![CDATA[<raw>]]>t&#10;<s/></e>", "r"},
      {"non-trimming reader keeps whitespace", "<r><e>\n  <a/>\n  <b> x </b>\n</e></r>", "e", {},
       "<e>\n  <a/>\n  <b> x </b>\n</e>", "r"},
      {"trimming reader drops it", "<r><e>\n  <a/>\n  <b> x </b>\n</e></r>", "e", trimming(),
       "<e><a/><b>x</b></e>", "r"},
      {"whitespace before an end tag's '>' is dropped", "<r><e><a></a  ></e ></r>", "e", {},
       "<e><a></a></e>", "r"},
      {"the blanks after <!DOCTYPE become one space", "<r><e><!----><!DOCTYPE\t x></e></r>", "e", {},
       "<e><!----><!DOCTYPE x></e>", "r"},
      {"an empty-element tag of the same name does not nest", "<e><e/>x</e>", "e", {}, "<e><e/>x</e>", ""},
      {"names compared byte-exactly, prefix included", "<w:e><e>1</e><w:e>2</w:e></w:e>", "w:e", {},
       "<w:e><e>1</e><w:e>2</w:e></w:e>", ""},
      {"truncated input returns what was read", "<r><e a=\"1\"><b>text", "e", {}, "<e a=\"1\"><b>text", ""},
      {"truncated after a child end", "<r><e><b/></b2>", "e", ReaderSettings{.check_end_names = false},
       "<e><b/></b2>", ""},
  };
  for (const CaptureCase& c : cases) {
    SCOPED_TRACE(c.label);
    Reader reader(c.input, c.settings);
    const Event start = advance_to(reader, c.element);
    ASSERT_TRUE(start.is_start());
    auto captured = capture_element_as_raw_xml(reader, start);
    ASSERT_TRUE(captured.ok()) << error_text(captured.error());
    EXPECT_EQ(*captured, c.expected);
    auto after = reader.next();
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after->content, c.next_event);
  }
}

TEST(CaptureElementAsRawXml, ReaderErrorIsXml) {
  const std::string_view inputs[] = {
      "<r><e><a></b></e></r>",  // mismatched end tag
      "<r><e><a",               // input ends inside a tag
      "<r><e>&amp</e></r>",     // reference without ';'
  };
  for (std::string_view input : inputs) {
    SCOPED_TRACE(input);
    Reader reader(input);
    const Event start = advance_to(reader, "e");
    auto captured = capture_element_as_raw_xml(reader, start);
    ASSERT_FALSE(captured.ok());
    EXPECT_EQ(captured.error().kind(), OxmlError::Kind::Xml);
  }
}

// A reader in strict mode reports the unclosed element, and the capture passes it on.
TEST(CaptureElementAsRawXml, StrictReaderReportsTruncation) {
  Reader reader("<r><e>text", ReaderSettings{.strict = true});
  const Event start = advance_to(reader, "e");
  auto captured = capture_element_as_raw_xml(reader, start);
  ASSERT_FALSE(captured.ok());
  EXPECT_EQ(captured.error().xml_error().kind, ErrorKind::MissingEndTag);
}

TEST(SerializeEmptyElement, KeepsTheRawContent) {
  EXPECT_EQ(serialize_empty_element("w:b"), "<w:b/>");
  EXPECT_EQ(serialize_empty_element("w:b w:val='0' "), "<w:b w:val='0' />");
  Reader reader("<r><w:jc w:val=\"left\" /></r>");
  ASSERT_TRUE(reader.next().ok());
  auto ev = reader.next();
  ASSERT_TRUE(ev.ok() && ev->is_empty());
  EXPECT_EQ(serialize_empty_element(ev->content), "<w:jc w:val=\"left\" />");
}

// Each child of the root captured whole, start and empty-element tags alike; the
// reader stands after each one, so the next event read is the next child.
TEST(CaptureElement, StartAndEmptyTagsAlike) {
  Reader reader("<r><a x=\"1\"><b/>t</a><c /><d></d></r>");
  ASSERT_TRUE(reader.next().ok());
  std::vector<std::string> kept;
  for (;;) {
    auto ev = reader.next();
    ASSERT_TRUE(ev.ok());
    if (!ev->is_tag()) break;
    auto captured = capture_element(reader, *ev);
    ASSERT_TRUE(captured.ok());
    kept.push_back(*captured);
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"<a x=\"1\"><b/>t</a>", "<c />", "<d></d>"}));
}

// An element's source read again, once the reader is past it: the capture it made, and
// whether that capture is the source itself.
TEST(CaptureElementAgain, IsTheCaptureOfTheSourceRead) {
  struct Case {
    std::string_view element;
    ReaderSettings settings;
    bool verbatim;
  };
  const Case cases[] = {
      {"<a x=\"1\"><b/>t &amp; u<![CDATA[<]]><!-- c --><?p q?></a>", {}, true},
      {"<a><b></b ></a>", {}, false},
      {"<a><!-- </b > --></a>", {}, false},  // conservative: inside a comment too
      {"<a><!DOCTYPE x></a>", {}, false},
      {"<a>\n  <b>  t  </b>\n</a>", trimming(), true},
      {"<a><b>t", {}, true},  // the end of input inside the element
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const std::string input = std::string("<r>") + std::string(c.element);
    Reader reader(input, c.settings);
    const Event start = advance_to(reader, "a");
    auto captured = capture_element_as_raw_xml(reader, start);
    ASSERT_TRUE(captured.ok());
    const std::string_view source = std::string_view(input).substr(start.begin, reader.offset() - start.begin);
    auto again = capture_element_again(source, c.settings);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *captured);
    EXPECT_EQ(capture_copies_verbatim(source), c.verbatim);
    if (c.verbatim && c.settings == ReaderSettings{}) {
      EXPECT_EQ(*captured, source);
    }
  }
}

// The search form capture_copies_verbatim had before it looked at sixteen bytes a step:
// a search for each '<' and, after "</", for its '>'.
bool copies_verbatim_by_search(std::string_view bytes) {
  constexpr std::string_view kDoctype = "<!DOCTYPE";
  for (size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at + 1)) {
    if (at + 1 < bytes.size() && bytes[at + 1] == '/') {
      const size_t close = bytes.find('>', at + 2);
      if (close == std::string_view::npos) return false;
      for (size_t i = at + 2; i < close; ++i)
        if (is_xml_space(bytes[i])) return false;
    } else if (bytes.substr(at, kDoctype.size()) == kDoctype) {
      return false;
    }
  }
  return true;
}

// The answer of the search form on markup that straddles the sixteen-byte steps, ends
// the input, nests a '<' in an end tag or falls short of "<!DOCTYPE", at every offset.
TEST(CaptureCopiesVerbatim, AnswersAsTheSearchForm) {
  std::vector<std::string> inputs;
  for (const char* piece : {"</b >", "</b\t>", "</b>", "</b", "</", "<", "<!DOCTYPE x>", "<!DOCTYP", "<!DOCTYPE",
                            "</a<!DOCTYPE>", "</a<b c>", "</a</b c>", "<!-- </b > -->", "<b x='1 2'/>", "</\n>"}) {
    const std::string p = piece;
    for (size_t pad = 0; pad < 40; ++pad) {
      inputs.push_back(std::string(pad, 'x') + p);
      inputs.push_back(std::string(pad, 'x') + p + "<c>t</c>");
      inputs.push_back("<a>" + std::string(pad, 't') + p + std::string(pad % 7, ' ') + "</a>");
    }
  }
  std::mt19937 random(68);
  // Half without blanks, so that many end tags pass.
  const std::string alphabets[] = {"<</>> \tab!DOCTYPE", "<</>>ab!DOCTYPE"};
  for (int i = 0; i < 20000; ++i) {
    const std::string& bytes = alphabets[i % 2];
    std::string input;
    const size_t length = random() % 80;
    while (input.size() < length)
      input += random() % 9 == 0 ? std::string("<!DOCTYPE") : std::string(1, bytes[random() % bytes.size()]);
    inputs.push_back(input);
  }
  for (const std::string& input : inputs)
    EXPECT_EQ(capture_copies_verbatim(input), copies_verbatim_by_search(input)) << input;
}

TEST(SkipElement, ReturnsTheContentRange) {
  const std::string_view input = "<r><e a=\"1\"> <e>x</e><e/> </e><next/></r>";
  Reader reader(input, trimming());
  ASSERT_TRUE(advance_to(reader, "e").is_start());
  auto range = skip_element(reader, "e");
  ASSERT_TRUE(range.ok()) << error_text(range.error());
  EXPECT_EQ(input.substr(range->begin, range->end - range->begin), " <e>x</e><e/> ");
  EXPECT_TRUE(reader.settings().trim_text_start);  // restored
  auto after = reader.next();
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(after->name, "next");
}

TEST(SkipElement, Failures) {
  {
    Reader reader("<r><e><x>");
    advance_to(reader, "e");
    reader.settings().trim_text_start = true;
    auto range = skip_element(reader, "e");
    ASSERT_FALSE(range.ok());
    EXPECT_EQ(range.error().kind(), OxmlError::Kind::Xml);
    EXPECT_EQ(range.error().xml_error().kind, ErrorKind::MissingEndTag);
    EXPECT_EQ(range.error().xml_error().name, "e");
    EXPECT_TRUE(reader.settings().trim_text_start);
  }
  {
    const std::string input = "<r><\xC3(><x>";
    Reader reader(input);
    advance_to(reader, "\xC3(");
    auto range = skip_element(reader, "\xC3(");
    ASSERT_FALSE(range.ok());
    EXPECT_EQ(range.error().xml_error().kind, ErrorKind::NonUtf8Name);
  }
  {
    Reader reader("<r><e><x></y></e></r>");
    advance_to(reader, "e");
    auto range = skip_element(reader, "e");
    ASSERT_FALSE(range.ok());
    EXPECT_EQ(range.error().kind(), OxmlError::Kind::Xml);
    EXPECT_EQ(range.error().xml_error().kind, ErrorKind::MismatchedEndTag);
  }
}

// The capture as the event-by-event definition states it: every event written back
// with the event writer, nesting counted by the element's own name.
std::string capture_by_events(Reader& reader, const Event& start) {
  std::string out;
  Writer writer(out);
  writer.write(start);
  size_t depth = 1;
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) return out;
    if (ev->is_start() && ev->name == start.name) ++depth;
    writer.write(*ev);
    if (ev->is_end() && ev->content == start.name && --depth == 0) return out;
  }
}

// Every element at depths 1 to 3 of every corpus part, with and without trimming: the
// sliced capture equals the event-by-event one, and non-trimmed captures are the
// exact source bytes apart from end-tag whitespace.
TEST(CaptureElementAsRawXml, MatchesTheEventDefinitionOnTheCorpus) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t captures = 0;
  for (const tavro::testing::CorpusPart& part : tavro::testing::corpus_xml_parts()) {
    for (bool trim : {false, true}) {
      for (size_t depth = 1; depth <= 3; ++depth) {
        ReaderSettings settings;
        settings.trim_text_start = settings.trim_text_end = trim;
        Reader a(part.bytes, settings);
        Reader b(part.bytes, settings);
        for (;;) {
          auto ea = a.next();
          auto eb = b.next();
          ASSERT_EQ(ea.ok(), eb.ok());
          if (!ea || ea->is_eof()) break;
          if (!ea->is_start() || a.depth() != depth) continue;
          auto captured = capture_element_as_raw_xml(a, *ea);
          ASSERT_TRUE(captured.ok()) << part.where;
          const std::string expected = capture_by_events(b, *eb);
          ASSERT_EQ(*captured, expected) << part.where;
          if (!trim && expected.find(" >") == std::string::npos) {
            EXPECT_EQ(*captured, std::string_view(part.bytes).substr(ea->begin, b.offset() - ea->begin));
          }
          ++captures;
        }
      }
    }
  }
  EXPECT_GT(captures, 0u);
}

}  // namespace capture_test
}  // namespace tavro::xml

// Tests of src/xml/reader.cpp and src/xml/event.cpp.
#include "xml/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/event_dump.h"
#include "xml/writer.h"

namespace tavro::xml {
namespace reader_test {

using testing::dump_events;

// Drives Reader over literal inputs and compares what comes out with expected text. Many tests go
// through dump_events, which flattens the events and a closing eof or error into one string;
// others step the reader by hand to look at names, offsets and depth. The later tests set two
// readers side by side, one that read an element against one that skipped it, or one that went on
// against one resumed from its offset, open elements and settings. Writing the events back through
// Writer checks that no byte is lost on the way.
struct Case {
  const char* input;
  const char* events;
};

// Default settings: end names checked, no trimming, BOM skipped, empties kept.
TEST(ReaderTest, EventsWithDefaultSettings) {
  // Content is given raw: quotes and blanks in tags stay, and a reference is an event of its own
  // that splits the text around it. So t&amp;u gives text, reference and text, with the name amp
  // not decoded.
  const std::vector<Case> cases = {
      {"", "eof"},
      {"<a/>", "empty(a) eof"},
      {"<a />", "empty(a ) eof"},  // the space before "/>" stays in the raw content
      {"<a b=\"x>y\"/>", "empty(a b=\"x>y\") eof"},
      {"<a b='x>\"y'>t</a>", "start(a b='x>\"y') text(t) end(a) eof"},
      {"<a>x</a  >", "start(a) text(x) end(a) eof"},
      {"<a\n  b='1'\t>", "start(a\n  b='1'\t) eof"},
      {"<a>t&amp;u</a>", "start(a) text(t) reference(amp) text(u) end(a) eof"},
      {"<a>&nbsp;&#10;&#x41;</a>", "start(a) reference(nbsp) reference(#10) reference(#x41) end(a) eof"},
      {"<?xml version=\"1.0\"?><r/>", "decl(xml version=\"1.0\") empty(r) eof"},
      {"<?xml?>", "decl(xml) eof"},
      {"<?xml-stylesheet href='a'?>", "pi(xml-stylesheet href='a') eof"},
      {"<?pi?>", "pi(pi) eof"},
      {"<!-- c -- d -->", "comment( c -- d ) eof"},
      {"<!---->", "comment() eof"},
      {"<a><![CDATA[<&>]]></a>", "start(a) cdata(<&>) end(a) eof"},
      {"<!DOCTYPE  html>", "doctype(html) eof"},
      {"<!DOCTYPE r [<!ENTITY e \"a>b\"><!-- ] > -->]><r/>",
       "doctype(r [<!ENTITY e \"a>b\"><!-- ] > -->]) empty(r) eof"},
      {"\xEF\xBB\xBF<a/>", "empty(a) eof"},
      {"text only", "text(text only) eof"},
      {"<a>\r\n</a>", "start(a) text(\r\n) end(a) eof"},
      {"<w:p w:a=\"1\"><w:r/></w:p>", "start(w:p w:a=\"1\") empty(w:r) end(w:p) eof"},
      // End of input inside an element is the end of input, not an error.
      {"<a><b>text", "start(a) start(b) text(text) eof"},
      {"<>", "start() eof"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump_events(c.input), c.events) << c.input;
}

TEST(ReaderTest, Errors) {
  // The offset is that of the construct at fault, not of the place where the input ran out. In
  // "<a>x</b>" the end tag begins after 3 bytes of tag and 1 of text, hence byte 4. The UTF-16 row
  // is a plain C string and so ends at its first NUL: the reader sees the two mark bytes and '<'.
  const std::vector<Case> cases = {
      {"<a", "error(unclosed tag at byte 0)"},
      {"<a b='x>", "error(unclosed quoted value at byte 0)"},
      {"<", "error(unclosed tag at byte 0)"},
      {"</a", "error(unclosed tag at byte 0)"},
      {"<a>x</b>", "start(a) text(x) error(mismatched end tag: expected </a>, found </b> at byte 4)"},
      {"</a>", "error(unmatched end tag </a> at byte 0)"},
      {"a & b", "text(a ) error(reference without ';' at byte 2)"},
      {"&amp", "error(reference without ';' at byte 0)"},
      {"&a<b>;", "error(reference without ';' at byte 0)"},
      {"<!-- x", "error(unclosed comment at byte 0)"},
      {"<!-", "error(unclosed comment at byte 0)"},
      {"<!x>", "error(invalid markup after '<!' at byte 0)"},
      {"<!-x->", "error(invalid markup after '<!' at byte 0)"},
      {"<![CDATA[x", "error(unclosed cdata section at byte 0)"},
      {"<![CD", "error(unclosed cdata section at byte 0)"},
      {"<!DOCTYPE r", "error(unclosed doctype at byte 0)"},
      {"<!DOCTYPE>", "error(doctype without a name at byte 0)"},
      {"<!DOCTYPE  >", "error(doctype without a name at byte 0)"},
      {"<!DOCTYPEr>", "error(invalid markup after '<!' at byte 0)"},
      {"<!DOCTYPE r [ <!-- ]> ", "error(unclosed doctype at byte 0)"},
      {"<?xml version='1.0'", "error(unclosed xml declaration at byte 0)"},
      {"<?pi x", "error(unclosed processing instruction at byte 0)"},
      {"\xFF\xFE<\0a\0", "error(input is not utf-8 at byte 0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(dump_events(c.input), c.events) << c.input;
}

TEST(ReaderTest, ErrorsAreSticky) {
  Reader r("<a></b><c/>");
  ASSERT_TRUE(r.next().ok());
  const auto first = r.next();
  ASSERT_FALSE(first.ok());
  // The reader does not recover and go on to <c/>; a further call gives the same error, kind and
  // offset included.
  const auto again = r.next();
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(first.error(), again.error());
  EXPECT_EQ(first.error().kind, ErrorKind::MismatchedEndTag);
}

TEST(ReaderTest, EofRepeats) {
  Reader r("<a/>");
  ASSERT_TRUE(r.next().ok());
  // Reading past the end is allowed: it gives Eof again and not an error.
  for (int i = 0; i < 3; ++i) {
    auto ev = r.next();
    ASSERT_TRUE(ev.ok());
    EXPECT_TRUE(ev->is_eof());
  }
}

TEST(ReaderTest, Settings) {
  ReaderSettings trim;
  trim.trim_text_start = trim.trim_text_end = true;
  // Text that is blank throughout gives no event once trimmed. The blanks next to the reference
  // stay although both settings are on, because they lie inside the run of text: " x &amp; y "
  // keeps the blank after x and the one before y.
  EXPECT_EQ(dump_events("<a>\n  <b> x &amp; y </b>\n</a>", trim),
            "start(a) start(b) text(x ) reference(amp) text( y) end(b) end(a) eof");
  ReaderSettings start_only;
  start_only.trim_text_start = true;
  EXPECT_EQ(dump_events("<a>  x  </a>", start_only), "start(a) text(x  ) end(a) eof");
  ReaderSettings end_only;
  end_only.trim_text_end = true;
  EXPECT_EQ(dump_events("<a>  x  </a>", end_only), "start(a) text(  x) end(a) eof");

  ReaderSettings unchecked;
  unchecked.check_end_names = false;
  // With the check off, even </c>, which has no open element left to close, comes out as a plain
  // end event.
  EXPECT_EQ(dump_events("<a></b></c>", unchecked), "start(a) end(b) end(c) eof");

  ReaderSettings keep_bom;
  keep_bom.skip_bom = false;
  // Left in place, the three bytes of the mark are not markup and come out as text before the
  // first tag.
  EXPECT_EQ(dump_events("\xEF\xBB\xBF<a/>", keep_bom), "text(\xEF\xBB\xBF) empty(a) eof");

  ReaderSettings expand;
  expand.expand_empty_elements = true;
  // One tag in the input gives two events here; the attributes go with the start, and the end
  // carries just the name.
  EXPECT_EQ(dump_events("<r><a x='1'/></r>", expand), "start(r) start(a x='1') end(a) end(r) eof");

  ReaderSettings strict;
  strict.strict = true;
  // Strict turns an end of input inside an element into an error that names the innermost open
  // one. The offset is the input's length: 3 + 3 + 4 = 10.
  EXPECT_EQ(dump_events("<a><b>text", strict),
            "start(a) start(b) text(text) error(missing end tag </b> at byte 10)");
  // An empty element leaves nothing open, so strict has no complaint.
  EXPECT_EQ(dump_events("<a/>", strict), "empty(a) eof");
}

TEST(ReaderTest, TrimmingSwitchesMidStream) {
  Reader r("<a> x </a><b> y </b>");
  EXPECT_EQ(r.next()->content, "a");
  EXPECT_EQ(r.next()->content, " x ");
  EXPECT_EQ(r.next()->kind, EventKind::End);
  // settings() gives access to the live settings, so a change acts on the events read after it.
  // The same blanks around x were kept a moment before.
  r.settings().trim_text_start = true;
  r.settings().trim_text_end = true;
  EXPECT_EQ(r.next()->content, "b");
  EXPECT_EQ(r.next()->content, "y");
}

TEST(ReaderTest, OffsetsAndNames) {
  const std::string_view in = "<w:p a='1'>t&lt;</w:p >";
  Reader r(in);
  struct Expect { EventKind kind; std::string_view name; size_t begin, end; };
  // The ranges are half open and join without gaps: each event begins where the one before ended,
  // and Eof is the empty range at 23. References have no name; what stands between '&' and ';' is
  // their content.
  const std::vector<Expect> want = {
      {EventKind::Start, "w:p", 0, 11},  {EventKind::Text, "", 11, 12},
      {EventKind::Reference, "", 12, 16}, {EventKind::End, "w:p", 16, 23},
      {EventKind::Eof, "", 23, 23},
  };
  for (const Expect& w : want) {
    auto ev = r.next();
    ASSERT_TRUE(ev.ok());
    EXPECT_EQ(ev->kind, w.kind);
    EXPECT_EQ(ev->name, w.name);
    EXPECT_EQ(ev->begin, w.begin);
    EXPECT_EQ(ev->end, w.end);
    // After an event the reader stands at its end, which is what lets another reader be started
    // from offset().
    EXPECT_EQ(r.offset(), w.end);
  }
}

// The name of a tag is its content up to the first blank, whatever bytes come
// before it; the tag ends at the first '>' outside a quoted value. Names and values
// longer than sixteen bytes cross the scanner's block size.
TEST(ReaderTest, TagNamesAndEnds) {
  struct TagCase {
    std::string_view input;
    EventKind kind;
    std::string_view name, content;
  };
  // A slash makes the tag empty only directly before '>': "<a/ >" is a start tag named "a/".
  // Quotes keep a '>' from ending the tag but do not keep a blank from ending the name, so a"x y"
  // has the name a"x.
  const TagCase cases[] = {
      {"<a>", EventKind::Start, "a", "a"},
      {"<a/>", EventKind::Empty, "a", "a"},
      {"<a />", EventKind::Empty, "a", "a "},
      {"<a\tb='1'>", EventKind::Start, "a", "a\tb='1'"},
      {"<a\rb='1'/>", EventKind::Empty, "a", "a\rb='1'"},
      {"<a\nb='1'>", EventKind::Start, "a", "a\nb='1'"},
      {"<a/b>", EventKind::Start, "a/b", "a/b"},
      {"<a/ >", EventKind::Start, "a/", "a/ "},
      {"<a\"b\">", EventKind::Start, "a\"b\"", "a\"b\""},
      {"<a\"x y\">", EventKind::Start, "a\"x", "a\"x y\""},
      {"<a'>'/>", EventKind::Empty, "a'>'", "a'>'"},
      {"<abcdefghijklmnopqrstuvwxyz0123456789>", EventKind::Start, "abcdefghijklmnopqrstuvwxyz0123456789",
       "abcdefghijklmnopqrstuvwxyz0123456789"},
      {"<abcdefghijklmnopqrstuvwxyz0123456789/>", EventKind::Empty, "abcdefghijklmnopqrstuvwxyz0123456789",
       "abcdefghijklmnopqrstuvwxyz0123456789"},
      {"<abcdefghijklmnopq\"r s\"tuvwxyz0123456789 a='1'>", EventKind::Start, "abcdefghijklmnopq\"r",
       "abcdefghijklmnopq\"r s\"tuvwxyz0123456789 a='1'"},
      {"<a b='0123456789abcdef>\"'/>", EventKind::Empty, "a", "a b='0123456789abcdef>\"'"},
      {"<a b=\"'>'\" c='\">\"'>", EventKind::Start, "a", "a b=\"'>'\" c='\">\"'"},
      {"<w:p w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00D4E5F6\">", EventKind::Start, "w:p",
       "w:p w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00D4E5F6\""},
  };
  for (const TagCase& c : cases) {
    Reader r(c.input);
    auto ev = r.next();
    ASSERT_TRUE(ev.ok()) << c.input;
    EXPECT_EQ(ev->kind, c.kind) << c.input;
    EXPECT_EQ(ev->name, c.name) << c.input;
    EXPECT_EQ(ev->content, c.content) << c.input;
    // Each input is a single tag, so an end short of the input's size would mean that a quoted '>'
    // had been taken for the closing one.
    EXPECT_EQ(ev->end, c.input.size()) << c.input;
  }
  // Which error comes depends on whether a quote is still open when the input runs out. A double
  // quote does not close a value begun with a single one, so the fourth longest row here, <a
  // b='x>", counts as an unclosed value, while a closed value with no '>' after it is an unclosed
  // tag.
  const Case errors[] = {
      {"<abcdefghijklmnopqrstuvwxyz", "error(unclosed tag at byte 0)"},
      {"<a b", "error(unclosed tag at byte 0)"},
      {"<a\"", "error(unclosed quoted value at byte 0)"},
      {"<a\"b", "error(unclosed quoted value at byte 0)"},
      {"<a b='x>\"", "error(unclosed quoted value at byte 0)"},
      {"<a b='0123456789abcdef0123'", "error(unclosed tag at byte 0)"},
      {"<x><abcdefghijklmnopqrstuvwxyz", "start(x) error(unclosed tag at byte 3)"},
  };
  for (const Case& c : errors) EXPECT_EQ(dump_events(c.input), c.events) << c.input;
}

TEST(ReaderTest, RawAttributesAndNameHelpers) {
  Reader r("<w:rFonts w:ascii=\"Calibri\"/>");
  auto ev = r.next();
  ASSERT_TRUE(ev.ok());
  EXPECT_EQ(ev->name, "w:rFonts");
  // The raw attributes are the content after the name: the leading blank stays, and the slash of
  // the empty tag is not part of them.
  EXPECT_EQ(ev->raw_attributes(), " w:ascii=\"Calibri\"");
  EXPECT_EQ(local_name("w:p"), "p");
  // The prefix ends at the first colon, so a second colon belongs to the local name.
  EXPECT_EQ(local_name("a:b:c"), "b:c");
  EXPECT_EQ(local_name("p"), "p");
  EXPECT_EQ(name_prefix("w:p"), "w");
  EXPECT_EQ(name_prefix("p"), "");
  EXPECT_TRUE(local_name_matches("w:val", "val"));
  EXPECT_TRUE(local_name_matches("val", "val"));
  EXPECT_FALSE(local_name_matches("w:value", "val"));
  // This follows from the cut at the first colon: "b:val" is compared with "val", not the part
  // after the last colon.
  EXPECT_FALSE(local_name_matches("a:b:val", "val"));
}

// Puts the optional <b/> inside the innermost <a>, so it sits at level depth + 1.
std::string nested(size_t depth, bool empty_inside) {
  std::string s;
  for (size_t i = 0; i < depth; ++i) s += "<a>";
  if (empty_inside) s += "<b/>";
  for (size_t i = 0; i < depth; ++i) s += "</a>";
  return s;
}

// Reads to the end for the sake of the outcome: the macro returns the first error to the caller,
// and reaching Eof counts as success.
Result<void, Error> read_all(std::string_view in) {
  Reader r(in);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, r.next());
    if (ev.is_eof()) return Ok{};
  }
}

TEST(ReaderTest, NestingBound) {
  // The bound is inclusive, and an empty element takes up a level although it opens and closes in
  // one tag. So <b/> fits inside kMaxNestingDepth - 1 elements but fails below inside
  // kMaxNestingDepth of them.
  EXPECT_TRUE(read_all(nested(kMaxNestingDepth, false)).ok());
  EXPECT_TRUE(read_all(nested(kMaxNestingDepth - 1, true)).ok());
  const auto deep = read_all(nested(kMaxNestingDepth + 1, false));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().kind, ErrorKind::NestingTooDeep);
  // The error points at the first tag that is too deep. The 1024 tags before it take 3 bytes each,
  // which gives 3072.
  EXPECT_EQ(deep.error().offset, kMaxNestingDepth * 3);
  EXPECT_EQ(deep.error().to_string(), "element nesting deeper than 1024 at byte 3072");
  const auto deep_empty = read_all(nested(kMaxNestingDepth, true));
  ASSERT_FALSE(deep_empty.ok());
  EXPECT_EQ(deep_empty.error().kind, ErrorKind::NestingTooDeep);
  // Sequential elements never accumulate depth.
  std::string wide;
  for (int i = 0; i < 5000; ++i) wide += "<a></a>";
  EXPECT_TRUE(read_all(wide).ok());
}

// Writing every event back reproduces the input, apart from the documented exceptions.
TEST(ReaderTest, EventsWriteBackByteForByte) {
  // These hold what a rewrite could easily change: single quotes, CR LF, the blank in "<w:sectPr
  // />", and references that could have been decoded. In the second input the CDATA section closes
  // at the first "]]>" and is empty; the "]]>" after it is text.
  const std::vector<std::string_view> inputs = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document xmlns:w=\"u\">"
      "<w:body><w:p w:rsidR='00A1'><w:r><w:t xml:space=\"preserve\"> a &amp; b&#10;</w:t></w:r>"
      "<w:r><w:t>&lt;&gt;&quot;&apos;</w:t></w:r></w:p><!--c--><?pi x?><w:sectPr /></w:body></w:document>",
      "<!DOCTYPE r [<!ELEMENT r ANY>]><r><![CDATA[]]>]]></r>",
  };
  for (std::string_view in : inputs) {
    // The default settings matter here, since trimming would drop blanks and expanding would turn
    // one tag into two.
    Reader r(in);
    std::string out;
    Writer w(out);
    for (;;) {
      auto ev = r.next();
      ASSERT_TRUE(ev.ok()) << ev.error().to_string();
      if (ev->is_eof()) break;
      w.write(*ev);
    }
    EXPECT_EQ(out, in);
  }
}

TEST(ReaderTest, BlankTextIsXmlWhiteSpaceOnly) {
  // White space means the four XML characters, so the no-break space C2 A0 is not blank. A comment
  // is not blank text either, whatever it holds, because it is not a text event.
  const std::pair<std::string_view, bool> cases[] = {
      {"<r> \t\r\n</r>", true}, {"<r> x </r>", false}, {"<r>\xC2\xA0</r>", false}, {"<r><!--c--></r>", false},
  };
  for (const auto& [input, blank] : cases) {
    Reader reader(input);
    ASSERT_TRUE(reader.next().ok());
    auto ev = reader.next();
    ASSERT_TRUE(ev.ok()) << input;
    EXPECT_EQ(is_blank_text(*ev), blank) << input;
  }
}

// Skipping the rest of an open element leaves the reader where reading it would have:
// the same offset, depth and next events, and end names still checked against the
// elements outside it.
TEST(ReaderTest, SkipOpenElementUncheckedActsAsReadingIt) {
  // The element to skip holds an empty element of its own name, and the stray </e> at the end
  // makes the tail finish with an error from the end-name check.
  const std::string_view input = "<a><b x=\"1\"><c>t</c><b/></b>&amp;<d/></a></e>";
  Reader read(input);
  Reader skipped(input);
  for (Reader* r : {&read, &skipped}) {
    ASSERT_TRUE(r->next().ok());  // <a>
    auto b = r->next();
    ASSERT_TRUE(b.ok());
    ASSERT_TRUE(b->is_start());
  }
  size_t end = 0;
  for (;;) {
    auto ev = read.next();
    ASSERT_TRUE(ev.ok());
    // The depth has already dropped when the end event is handed out, so 1 means that just <a> is
    // still open and this tag closes the b begun above.
    if (ev->is_end() && ev->name == "b" && read.depth() == 1) {
      end = read.offset();
      break;
    }
  }
  // The offset must lie just past the matching end tag, with b the innermost open element. Here it
  // is 28: 3 for <a>, 9 for the start of b, 12 for what it holds and 4 for </b>.
  skipped.skip_open_element_unchecked(end);
  EXPECT_EQ(skipped.offset(), read.offset());
  EXPECT_EQ(skipped.depth(), read.depth());
  std::string rest_read;
  std::string rest_skipped;
  // The text of an error includes its offset, so comparing the two strings also compares where the
  // stray end tag was found.
  for (auto [r, out] : {std::pair{&read, &rest_read}, std::pair{&skipped, &rest_skipped}}) {
    for (;;) {
      auto ev = r->next();
      if (!ev.ok()) {
        out->append("error:").append(ev.error().to_string());
        break;
      }
      if (ev->is_eof()) break;
      out->append(std::string(event_kind_name(ev->kind))).append(":").append(ev->content).append(";");
    }
  }
  EXPECT_EQ(rest_skipped, rest_read);
  EXPECT_NE(rest_read.find("error:"), std::string::npos);  // </e> closes nothing open
}

// A reader made to go on from where another stood gives what that one gives from
// there: events, the end-name check against the elements open, the offsets of errors.
TEST(ReaderTest, GoesOnFromAnotherReadersPlace) {
  struct Resume {
    const char* input;
    size_t events_before;  // read by the first reader
  };
  const Resume cases[] = {
      {"<a><b>x</b><c/>text</a>", 2},
      {"<a><b>x</b><c/>text</a>", 4},
      {"<a><b><c/></b></a><d/>", 1},
      {"<a><b></c></a>", 2},                  // a mismatched end tag
      {"<a><b>&unterminated</b></a>", 2},     // an error past the place
      {"\xEF\xBB\xBF<a>t</a>", 1},         // past a byte-order mark
  };
  for (const Resume& c : cases) {
    SCOPED_TRACE(c.input);
    ReaderSettings settings;
    settings.trim_text_end = true;
    Reader first(c.input, settings);
    for (size_t i = 0; i < c.events_before; ++i) ASSERT_TRUE(first.next().ok());
    // The new reader gets the whole input and an offset into it, not a substring, so its offsets
    // count from the same start. It needs the open names as well: resumed after <a><b>, it could
    // not match </b> and </a> without them.
    Reader again(c.input, first.offset(), first.open_elements(), first.settings());
    EXPECT_EQ(dump_events(again), dump_events(first));
  }
}

// The stack of open names is kept inline up to a depth and on the heap past it: every
// depth around that edge, met going down, coming back and going down again, reads as
// any other, with the same end-name checks, strict end and resumed readers.
TEST(ReaderTest, NamesOpenPastTheInlineStackReadAsAnyOther) {
  const size_t edge = detail::OpenNames::kInline;
  // These depths lie just below, at and just above the inline capacity, then around twice that,
  // with 70 as a depth that does not follow the constant.
  for (const size_t depth : {edge - 1, edge, edge + 1, 2 * edge, 2 * edge + 1, size_t{70}}) {
    SCOPED_TRACE(depth);
    std::string input;
    std::string events;
    // Names differ by level, so one lost or swapped when the stack leaves its inline storage shows
    // up as a mismatched end tag. With equal names it would pass unnoticed.
    const auto name = [](size_t i) { return "e" + std::to_string(i); };
    // Adds the tags to the input and the expected events together, so the two stay in step. The
    // range runs from the first level opened up to, but not including, the last bound.
    const auto down = [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i) {
        input += "<" + name(i) + ">";
        events += "start(" + name(i) + ") ";
      }
    };
    // Closes levels from - 1 down to to, innermost first. Counting i one above the level keeps the
    // unsigned index from wrapping when to is 0.
    const auto up = [&](size_t from, size_t to) {
      for (size_t i = from; i > to; --i) {
        input += "</" + name(i - 1) + ">";
        events += "end(" + name(i - 1) + ") ";
      }
    };
    // Down, back up to a few levels, down again, all the way up.
    down(0, depth);
    // Leaves e0, e1 and e2 open, so the next descent fills places in the stack that held names
    // before.
    up(depth, 3);
    down(3, depth);
    input += "<x/>";
    events += "empty(x) ";
    up(depth, 0);
    EXPECT_EQ(dump_events(input), events + "eof");
    // An end tag of another name at the deepest place, one past the root, and the end
    // of input with every element open (strict).
    const std::string open_at_end = input.substr(0, input.find("<x/>"));
    const std::string innermost = name(depth - 1);
    // In both the mismatch and the strict case the fault lies where the cut input ends, so one
    // suffix serves the two.
    const std::string at_cut = " at byte " + std::to_string(open_at_end.size()) + ")";
    EXPECT_NE(dump_events(open_at_end + "</y>")
                  .find("error(mismatched end tag: expected </" + innermost + ">, found </y>" + at_cut),
              std::string::npos);
    // By now the root is closed as well, so </z> meets an empty stack and is unmatched rather than
    // mismatched.
    EXPECT_NE(dump_events(input + "</z>").find("error(unmatched end tag </z> at byte " + std::to_string(input.size())),
              std::string::npos);
    ReaderSettings strict;
    strict.strict = true;
    EXPECT_NE(dump_events(open_at_end, strict).find("error(missing end tag </" + innermost + ">" + at_cut),
              std::string::npos);
    // A reader resumed, and one copied, at every place read the rest alike.
    Reader first(input);
    // Starts at step 0, before anything is read, and moves one event at a time, so places on both
    // sides of the inline edge are tried.
    for (size_t steps = 0;; ++steps) {
      // The copy is read to its end while first goes on from here, so the two must not share their
      // stack of names.
      Reader copy = first;
      Reader resumed(input, first.offset(), first.open_elements(), first.settings());
      const std::string rest = dump_events(copy);
      EXPECT_EQ(dump_events(resumed), rest) << steps;
      // Two readers that failed alike would pass the comparison; these lines require that the rest
      // was read through to eof without an error.
      EXPECT_NE(rest.find("eof"), std::string::npos);
      EXPECT_EQ(rest.find("error"), std::string::npos) << steps;
      auto ev = first.next();
      ASSERT_TRUE(ev.ok());
      if (ev->is_eof()) break;
    }
  }
}

}  // namespace reader_test
}  // namespace tavro::xml

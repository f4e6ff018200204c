// Tests of src/xml/read_markup_walk.h.
#include "xml/read_markup_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/reader.h"

namespace tavro::xml {
namespace {

// Holds walk_read_markup against Reader: both are run over the same input and their events,
// written out as text, must be equal. Kind, byte range, content and name all go into that text, so
// a tag cut one byte off shows as a difference. Further tests look at how a walk ends: Done at the
// end of the input, Stopped at markup at or past a given offset, or Declined at markup it will not
// take.
std::string describe(const Event& ev) {
  return std::to_string(static_cast<int>(ev.kind)) + "@" + std::to_string(ev.begin) + "-" + std::to_string(ev.end) +
         " [" + std::string(ev.content) + "] [" + std::string(ev.name) + "]";
}

// The reader's markup events from `from` on.
std::vector<std::string> reader_markup(std::string_view input, size_t from) {
  Reader reader(input);
  std::vector<std::string> out;
  for (;;) {
    auto ev = reader.next();
    EXPECT_TRUE(ev.ok());
    // EXPECT_TRUE does not leave the function, so the loop has to break on an error itself; the
    // reader repeats its errors and the loop would not end.
    if (!ev.ok() || ev->is_eof()) break;
    // The walk reports markup alone, so text and references are dropped from the reader's side
    // before comparing.
    if (ev->begin < from || ev->kind == EventKind::Text || ev->kind == EventKind::Reference) continue;
    out.push_back(describe(*ev));
  }
  return out;
}

// The callback returns true to keep the walk going, and kNoMarkupStop sets no offset to stop at,
// so the walk runs until the input ends or it declines.
std::vector<std::string> walked(std::string_view input, size_t from, ReadMarkupStop* stop = nullptr) {
  std::vector<std::string> out;
  const ReadMarkupStop s = walk_read_markup(input, from, kNoMarkupStop, [&](const Event& ev) {
    out.push_back(describe(ev));
    return true;
  });
  if (stop != nullptr) *stop = s;
  return out;
}

// On input the reader reads whole, the walk meets the markup the reader does, cut alike.
TEST(ReadMarkupWalk, CutsAsTheReaderDoes) {
  const char* const inputs[] = {
      R"(<a><b x="1" y='2'/><c>text &amp; more</c></a>)",
      R"(<a x="v>w" y='q"<r'><b/></a>)",
      R"(<a><b x='it&apos;s'>a > b</b ></a>)",
      "<a>\n  <b\tx=\"1\"\n/>\n</a>\n",
      R"(<a><!-- <b> "' --><![CDATA[<c> ]] >]]><?pi x > y?><d/></a>)",
      R"(<a><b/><c/><!----></a>)",
      "<a/>",
      "<?xml version='1.0'?><a><?xml-stylesheet x?></a>",
  };
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    ReadMarkupStop stop;
    EXPECT_EQ(walked(input, 0, &stop), reader_markup(input, 0));
    EXPECT_EQ(stop.end, ReadMarkupEnd::Done);
  }
}

// The walk stops at the first markup at or after the offset, a '<' in a value not being one.
TEST(ReadMarkupWalk, StopsAtMarkupOnly) {
  const std::string input = R"(<a><b x="<c>"/><d/><!-- x --><e/></a>)";
  struct Case {
    size_t stop;
    size_t at;
  };
  const size_t d = input.find("<d/>");
  const size_t comment = input.find("<!--");
  // The tag b spans bytes 3 to 15, so a stop at 4 lies inside it and the walk goes on to d at 15.
  // The "<c>" at 9 is part of a value and gives the same answer. One byte past d, the next markup
  // is the comment at 19.
  const Case cases[] = {{0, 0}, {4, d}, {input.find("<c>"), d}, {d, d}, {d + 1, comment}, {comment, comment}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stop);
    const ReadMarkupStop s = walk_read_markup(input, 0, c.stop, [](const Event&) { return true; });
    EXPECT_EQ(s.end, ReadMarkupEnd::Stopped);
    EXPECT_EQ(s.at, c.at);
  }
}

TEST(ReadMarkupWalk, Declines) {
  struct Case {
    const char* label;
    std::string input;
    size_t at;
  };
  // The offset is where the declined markup begins, not where the input ran out: 3 in these cases,
  // just after "<a>".
  const Case cases[] = {
      {"a document type declaration", "<a><!DOCTYPE a></a>", 3},
      {"an open comment", "<a><!-- x", 3},
      {"an open CDATA section", "<a><![CDATA[ x", 3},
      {"an open processing instruction", "<a><?pi", 3},
      {"an open tag", "<a><b x='>'", 3},
      {"a lone '<'", "<a><", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ReadMarkupStop s = walk_read_markup(c.input, 0, kNoMarkupStop, [](const Event&) { return true; });
    EXPECT_EQ(s.end, ReadMarkupEnd::Declined);
    EXPECT_EQ(s.at, c.at);
  }
  // A callback that returns false also ends the walk as Declined, at the start of the event it
  // refused: 3 bytes of "<a>" and 4 of "<b/>" give 7.
  const ReadMarkupStop refused =
      walk_read_markup("<a><b/><c/></a>", 0, kNoMarkupStop, [](const Event& ev) { return ev.name != "c"; });
  EXPECT_EQ(refused.end, ReadMarkupEnd::Declined);
  EXPECT_EQ(refused.at, 7u);
}

}  // namespace
}  // namespace tavro::xml

#include "document/integrity/part_uri_safety.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavro::document {
namespace part_uri_safety_test {

TEST(IsSafePartUri, Table) {
  const struct { const char* uri; bool safe; } cases[] = {
      // Accepted shapes.
      {"/word/document.xml", true},
      {"media/image1.png", true},
      {"../customXml/item1.xml", true},
      {"/word/../x.xml", true},  // climbing is judged when the target is resolved
      {"..", true},
      {"/word/a%20b.xml", true},         // space may be escaped
      {"/word/%E2%82%AC.xml", true},     // bytes above 127 may be escaped
      {"/word/a%3Ab.xml", true},         // ":" may be escaped
      {"/word/a%25b.xml", true},         // "%" may be escaped
      {"/word/a:b.xml", true},           // ":" after the first segment
      {"/a:b/c.xml", true},              // absolute: the first-segment rule does not apply
      {"/word/!$&'()*+,;=@_~-.xml", true},
      {"/word/...x", true},              // dots inside a segment
      // Shape.
      {"", false},
      {"/", false},
      {"/word/", false},
      {"/word//document.xml", false},
      {"//word/document.xml", false},
      // Queries, fragments, backslashes.
      {"/word/a.xml#x", false},
      {"/word/a.xml?x", false},
      {"word\\document.xml", false},
      // Non-ASCII and scheme-like first segments.
      {"/word/\xC3\xA4.xml", false},
      {"a:b/c.xml", false},
      {"http:x.xml", false},
      // Grammar and escapes.
      {"/word/a b.xml", false},
      {"/word/a\"b.xml", false},
      {"/word/a<b.xml", false},
      {"/word/a%2fb.xml", false},        // lower-case hex
      {"/word/a%2Fb.xml", false},        // escapes "/"
      {"/word/a%5Cb.xml", false},        // escapes "\"
      {"/word/a%2Db.xml", false},        // escapes "-"
      {"/word/a%2Eb.xml", false},        // escapes "."
      {"/word/a%5Fb.xml", false},        // escapes "_"
      {"/word/a%7Eb.xml", false},        // escapes "~"
      {"/word/a%41.xml", false},         // escapes a letter
      {"/word/a%31.xml", false},         // escapes a digit
      {"/word/a%0A.xml", false},         // control character
      {"/word/a%1F.xml", false},
      {"/word/a%7F.xml", false},         // DEL
      {"/word/a%2.xml", false},          // short escape
      {"/word/a%2", false},
      {"/word/a%", false},
      {"/word/a%G0.xml", false},
      // Dot-terminated segments.
      {"/word/./a.xml", false},
      {"/word/a./b.xml", false},
      {"/word/a.xml.", false},
      {"./a.xml", false},
      {"/word/.../a.xml", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_safe_part_uri(c.uri), c.safe) << '"' << c.uri << '"';
}

TEST(HasDotTerminatedSegment, Table) {
  const struct { const char* uri; bool result; } cases[] = {
      {"", false},        {"/", false},         {"a.b", false},     {"../a", false},
      {"/a/../b", false}, {".", true},          {"/a/./b", true},   {"a./b", true},
      {"/a/b.", true},    {"/a/.../b", true},   {"/a//b", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(has_dot_terminated_segment(c.uri), c.result) << '"' << c.uri << '"';
}

TEST(PercentDecodePartUri, Table) {
  const struct { const char* uri; std::optional<std::string> decoded; } cases[] = {
      {"/word/document.xml", "/word/document.xml"},
      {"", ""},
      {"/word/a%20b.xml", "/word/a b.xml"},
      {"/word/a%2fb.xml", "/word/a/b.xml"},    // lower-case hex accepted here
      {"/word/a%2Fb.xml", "/word/a/b.xml"},
      {"/word/%41.xml", "/word/A.xml"},        // nothing is refused
      {"%C3%A9", "\xC3\xA9"},
      {"%e2%82%ac", "\xE2\x82\xAC"},
      {"100%25", "100%"},
      {"/word/%ZZ.xml", std::nullopt},
      {"/word/a%", std::nullopt},
      {"/word/a%2", std::nullopt},
      {"%FF", std::nullopt},                   // not UTF-8
      {"%C3", std::nullopt},                   // truncated UTF-8
      {"\xFF", std::nullopt},                  // raw bytes are checked too
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode_part_uri(c.uri), c.decoded) << c.uri;
}

}  // namespace part_uri_safety_test
}  // namespace tavro::document

// Tests of src/document/scan/attribute_value_span.cpp.
#include "document/scan/attribute_value_span.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace tavro::document {
namespace attribute_value_span_test {

TEST(AttributeValueSpan, Table) {
  // The expected value is the raw text between the quotes. A value is closed only by the kind of
  // quote that opened it, and an unquoted value ends the search, so an attribute behind it is not
  // found.
  const struct {
    std::string_view tag;
    std::string_view name;
    std::optional<std::string_view> value;
  } cases[] = {
      {"<w:hyperlink r:id=\"rId3\" w:history=\"1\">", "r:id", "rId3"},
      {"<w:hyperlink r:id=\"rId3\" w:history=\"1\">", "w:history", "1"},
      {"<a:blip r:embed='rId&#49;'/>", "r:embed", "rId&#49;"},  // single quotes; not unescaped
      {"<w:x\n\tr:id = \"a\"/>", "r:id", "a"},                   // whitespace around '='
      {"<w:x r:id=\"rId3\"/>", "id", std::nullopt},              // the prefix is part of the name
      {"<w:x r:id=\"rId3", "r:id", "rId3"},                      // unterminated: to the end
      {"<w:x a=\"1", "r:id", std::nullopt},
      {"<w:x/>", "r:id", std::nullopt},
      {"<w:x>", "r:id", std::nullopt},
      {"<w:x a=1 r:id=\"2\"/>", "r:id", std::nullopt},           // malformed before it
      {"<w:x a=\"x'y\" b='p\"q'/>", "b", "p\"q"},
  };
  for (const auto& c : cases) {
    const std::optional<ValueSpan> span = find_attribute_value_span(c.tag, c.name);
    // Must stop the test on a mismatch, since the comparison below reads c.value whenever a span
    // was found.
    ASSERT_EQ(span.has_value(), c.value.has_value()) << c.tag << " " << c.name;
    if (span) {
      // Offsets count from the start of the tag, with the end exclusive. In the unterminated rId3
      // row the span runs from 11 to 15, the length of the tag.
      EXPECT_EQ(c.tag.substr(span->begin, span->end - span->begin), *c.value) << c.tag << " " << c.name;
    }
  }
}

}  // namespace attribute_value_span_test
}  // namespace tavro::document

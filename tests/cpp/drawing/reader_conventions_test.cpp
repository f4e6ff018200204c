// Tests of src/drawing/reader_conventions.cpp.
#include "drawing/reader_conventions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace tavro::drawing {
namespace reader_conventions_test {

// Runs the string-level helpers for tags, attributes and values over small tables that pair an
// input with its expected outcome. The tests share no state and can run in any order. Tag helpers
// are given the tag's contents without angle brackets. How a table marks the outcome varies: an
// empty error text or a null pointer means accepted, while an empty optional means that no value
// came back.
TEST(ReaderConventions, FixedPrefixGuard) {
  struct Case {
    const char* tag;
    const char* error;  // empty: passes
  };
  // Only a declaration that binds the prefix a to another namespace is refused; other prefixes,
  // the default namespace and a missing declaration pass. The comparison uses the decoded value,
  // so m&#97;in counts as main. Byte 10 is where val starts in the tag, but the byte 0 of the
  // entity error counts within the attribute value.
  const Case cases[] = {
      {"a:srgbClr xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" val=\"1\"", ""},
      {"a:srgbClr xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/m&#97;in\"", ""},
      {"a:srgbClr xmlns:a=\"urn:other\"", "invalid value: xmlns:a conflicts with the fixed DrawingML writer namespace"},
      {"x:srgbClr xmlns:x=\"urn:other\" xmlns=\"urn:other\"", ""},
      {"d:srgbClr xmlns:d=\"http://schemas.openxmlformats.org/drawingml/2006/main\"", ""},
      {"a:srgbClr", ""},
      {"a:srgbClr val=1", "XML attribute error: unquoted value of attribute val at byte 10"},
      {"a:srgbClr xmlns:a=\"&bad;\"", "XML error: unknown entity &bad; at byte 0"},
  };
  for (const Case& c : cases) {
    auto r = check_fixed_drawingml_prefix(c.tag);
    EXPECT_EQ(r.ok() ? std::string() : r.error().to_string(), c.error) << c.tag;
  }
}

TEST(ReaderConventions, ElementLocalName) {
  EXPECT_EQ(element_local_name("a:clrScheme"), "clrScheme");
  EXPECT_EQ(element_local_name("clrScheme"), "clrScheme");
  // The cut is at the first colon, so any further colon stays in the local name.
  EXPECT_EQ(element_local_name("a:b:c"), "b:c");
  // A byte that is not valid UTF-8 becomes U+FFFD, whose three UTF-8 bytes are expected here, and
  // is not reported as an error.
  EXPECT_EQ(element_local_name("a:\xff"), "\xEF\xBF\xBD");
}

TEST(ReaderConventions, FindAttributeByLocalName) {
  struct Case {
    const char* tag;
    const char* name;
    std::optional<std::string> value;
  };
  // The first attribute in tag order whose local name matches wins, even when a later one has no
  // prefix: x:embed is taken before embed. Namespace declarations are passed over and the search
  // goes on behind them. A value that is not valid UTF-8 gives the same result as a missing
  // attribute.
  const Case cases[] = {
      {"a:blip r:embed=\"rId1\"", "embed", "rId1"},
      {"a:blip x:embed=\"rId2\" embed=\"rId3\"", "embed", "rId2"},
      {"a:x w:val=\"1\" val=\"2\"", "val", "1"},
      // Values are decoded once: the reference is resolved, the result not again.
      {"a:x val=\"A&amp;amp;B\"", "val", "A&amp;B"},
      {"a:x val=\"\xff\"", "val", std::nullopt},
      {"a:x other=\"1\"", "val", std::nullopt},
      // Former bug: a namespace declaration answered for its prefix.
      {"a:srgbClr xmlns:val=\"ABCDEF\"", "val", std::nullopt},
      {"a:srgbClr xmlns:val=\"ABCDEF\" val=\"123456\"", "val", "123456"},
  };
  for (const Case& c : cases) EXPECT_EQ(find_attribute_by_local_name(c.tag, c.name), c.value) << c.tag;
}

TEST(ReaderConventions, DecodedEventText) {
  xml::Event ev;
  ev.kind = xml::EventKind::Text;
  ev.content = "a &amp; b";
  // Entity references stay as they are in this text; a caller that needs the characters must
  // resolve them itself.
  EXPECT_EQ(decoded_event_text(ev), "a &amp; b");
  ev.content = "\xff";
  EXPECT_EQ(decoded_event_text(ev), "");
}

TEST(ReaderConventions, BoundedInteger) {
  struct Case {
    const char* value;
    std::optional<int32_t> parsed;  // nothing: invalid
  };
  // The range is 0 to 100 with both ends included, so 100 passes and 101 fails. Signs and leading
  // zeros are accepted, even "-0", but blanks, fractions and exponents are not. 2147483648 is one
  // more than int32_t can hold.
  const Case cases[] = {
      {"+7", 7}, {"007", 7}, {"-0", 0}, {"100", 100}, {"0", 0},
      {"+", std::nullopt}, {"", std::nullopt}, {"1.0", std::nullopt}, {"101", std::nullopt},
      {"2147483648", std::nullopt}, {"-1", std::nullopt}, {" 1", std::nullopt}, {"1e2", std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = parse_int_attribute_in_range("pPr", "lvl", c.value, 0, 100);
    // Tests whether a value is present, not whether it is nonzero, so the rows expecting 0 take
    // the success branch.
    if (c.parsed) {
      ASSERT_TRUE(r.ok()) << c.value;
      EXPECT_EQ(*r, *c.parsed);
    } else {
      ASSERT_FALSE(r.ok()) << c.value;
      EXPECT_EQ(r.error(), text_invalid_attribute("pPr", "lvl", c.value));
      EXPECT_EQ(r.error().to_string(), std::string("DrawingML pPr has invalid @lvl: ") + c.value);
    }
  }
}

TEST(ReaderConventions, DecimalsAndMeasures) {
  // A dot needs digits on both sides, and a minus sign is allowed where a plus is not.
  const std::pair<const char*, bool> decimals[] = {
      {"1", true}, {"-0.50", true}, {"12.5", true}, {"1.", false}, {".5", false},
      {"+1", false}, {"1.2.3", false}, {"1e3", false}, {"", false}, {"-", false},
  };
  for (const auto& [text, ok] : decimals) EXPECT_EQ(is_plain_decimal(text), ok) << text;
  // A measure is a plain decimal followed directly by a known unit; the unit is required, and a
  // space before it is refused.
  const std::pair<const char*, bool> measures[] = {
      {"0pt", true}, {"-0.5in", true}, {"-1.5mm", true}, {"12pc", true}, {"3pi", true}, {"2cm", true},
      {"5", false}, {"5px", false}, {"pt", false}, {"1.5 pt", false}, {"", false},
  };
  for (const auto& [text, ok] : measures) EXPECT_EQ(is_universal_measure(text), ok) << text;
}

TEST(ReaderConventions, BulletSizePercent) {
  struct Case {
    const char* value;
    const char* shown;  // nullptr: accepted
  };
  // Both notations have inclusive ends, 25000 to 400000 and 25% to 400%, and fractions count:
  // 400.0% passes, 400.01% does not. An integer outside the range is reported as parsed, so
  // "+0100" shows as 100; the other refused values are shown as given.
  const Case cases[] = {
      {"25000", nullptr}, {"400000", nullptr}, {"25%", nullptr}, {"400%", nullptr}, {"100.5%", nullptr},
      {"400.0%", nullptr},
      {"24999", "24999"}, {"+0100", "100"}, {"400001", "400001"},
      {"400.5%", "400.5%"}, {"400.01%", "400.01%"}, {"24.9%", "24.9%"}, {"25.%", "25.%"},
      {"-30%", "-30%"}, {"%", "%"}, {"abc", "abc"},
  };
  for (const Case& c : cases) {
    auto r = check_bullet_size_percent(c.value);
    if (c.shown == nullptr) {
      EXPECT_TRUE(r.ok()) << c.value;
    } else {
      ASSERT_FALSE(r.ok()) << c.value;
      EXPECT_EQ(r.error().to_string(), std::string("DrawingML buSzPct has invalid @val: ") + c.shown);
    }
  }
}

}  // namespace reader_conventions_test
}  // namespace tavro::drawing

/*
 * Checks how small helpers that read pieces of Word markup behave on good, odd and broken input:
 * ids and other attributes, namespace matching, text content, single events and whole runs. Some
 * take the inside of a start tag without its angle brackets, others a complete fragment. Names are
 * matched through a scope, which is either the bare prefix w or one built by a helper from the
 * declarations in a start tag. The tests do not depend on each other. The longer ones walk through
 * a table and put the current input into the failure trace.
 */
#include "oxml/body/fragment_readers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "xml/reader.h"

namespace tavro::oxml {
namespace fragment_readers_test {

using Kind = xml::OxmlError::Kind;

// Holds the prefix w without the namespace it is bound to, so tests using it show what matching by
// prefix alone accepts.
const WordPrefixScope kW{"w"};

// A function that returns a value cannot use ASSERT, so a failure is recorded and an empty scope
// returned, and the calling test runs on.
WordPrefixScope scope_of(std::string_view tag) {
  auto s = extend_namespace_scope(tag, {});
  EXPECT_TRUE(s.ok());
  return s.ok() ? *s : WordPrefixScope{};
}

TEST(RequireWordIdAttribute, ValuesAndErrors) {
  // A set id means success is expected, and kind and text are then ignored, so Kind::Xml in the
  // first rows is mere filler. Without an id, kind is compared, and text too unless it is empty.
  struct Case {
    std::string_view tag;
    std::optional<int32_t> id;
    Kind kind;
    std::string text;
  };
  // In the third row the unprefixed id is passed over and the reference &#52; is resolved to the
  // digit 4 before parsing. The two large numbers lie one step outside the 32-bit range on either
  // side. The unquoted a=b fails the call even though a good w:id follows it.
  const Case cases[] = {
      {"w:x w:id=\"+7\"", 7, Kind::Xml, ""},
      {"w:x w:id=\"-0\"", 0, Kind::Xml, ""},
      {"w:x id=\"3\" w:id=\"&#52;\"", 4, Kind::Xml, ""},
      {"w:x w:id=\"\"", std::nullopt, Kind::ParseInt, "parse int error: cannot parse integer from empty string"},
      {"w:x w:id=\"7a\"", std::nullopt, Kind::ParseInt, "parse int error: invalid digit found in string"},
      {"w:x w:id=\"-\"", std::nullopt, Kind::ParseInt, "parse int error: invalid digit found in string"},
      {"w:x w:id=\"2147483648\"", std::nullopt, Kind::ParseInt,
       "parse int error: number too large to fit in target type"},
      {"w:x w:id=\"-2147483649\"", std::nullopt, Kind::ParseInt,
       "parse int error: number too small to fit in target type"},
      {"w:x id=\"7\"", std::nullopt, Kind::MissingElement, "missing required element: id attribute"},
      {"w:x x:id=\"7\"", std::nullopt, Kind::MissingElement, "missing required element: id attribute"},
      {"w:x a=b w:id=\"7\"", std::nullopt, Kind::XmlAttr, ""},
      {"w:x w:id=\"&bad;\"", std::nullopt, Kind::Xml, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    auto r = require_word_id_attribute(c.tag, kW);
    if (c.id) {
      ASSERT_TRUE(r.ok()) << r.error().to_string();
      EXPECT_EQ(*r, *c.id);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().kind(), c.kind);
      if (!c.text.empty()) {
        EXPECT_EQ(r.error().to_string(), c.text);
      }
    }
  }
}

TEST(BodyFragmentHasChildContent, Cases) {
  struct Case {
    std::string_view bytes;
    bool expected;
  };
  // White space does not count as content, even when written as references or as a form feed. An
  // unknown entity such as &nbsp; does count, and so do CDATA text and any child element. Comments
  // do not, and broken input gives false rather than an error.
  const Case cases[] = {
      {"<w:a> \n\t\r </w:a>", false},
      {"<w:a>&#32;&#xA;</w:a>", false},
      {"<w:a>\f</w:a>", false},
      {"<w:a/>", false},
      {"<w:a></w:a>", false},
      {"", false},
      {"<w:a>&amp;</w:a>", true},
      {"<w:a>&nbsp;</w:a>", true},
      {"<w:a>&#65;</w:a>", true},
      {"<w:a>&#0;</w:a>", false},  // undecodable reference
      {"<w:a><w:b/></w:a>", true},
      {"<w:a><w:b></w:b></w:a>", true},
      {"<w:a> x </w:a>", true},
      {"<w:a><![CDATA[x]]></w:a>", true},
      {"<w:a><!-- c --></w:a>", false},
      {"<w:a></w:a>x", false},   // after the root nothing counts
      {"<w:a></w:b>", false},    // a reader error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(body_fragment_has_child_content(c.bytes), c.expected);
  }
}

TEST(IsAttributeInNamespace, Bindings) {
  const WordPrefixScope s = scope_of(
      "w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");
  EXPECT_TRUE(is_attribute_in_namespace("r:id", "id", kRelationshipsNamespace, s));
  EXPECT_FALSE(is_attribute_in_namespace("r:id", "id", kWordMainNamespace, s));
  // An attribute without a prefix belongs to no namespace, so it cannot match.
  EXPECT_FALSE(is_attribute_in_namespace("id", "id", kRelationshipsNamespace, s));
  // The local name has to match as a whole; a name that merely starts with id is refused.
  EXPECT_FALSE(is_attribute_in_namespace("r:idx", "id", kRelationshipsNamespace, s));
  EXPECT_TRUE(is_attribute_in_namespace("w:anchor", "anchor", kWordMainNamespace, s));
  // Without a record only a Word prefix entry can stand for the main namespace.
  EXPECT_TRUE(is_attribute_in_namespace("w:anchor", "anchor", kWordMainNamespace, kW));
  EXPECT_FALSE(is_attribute_in_namespace("q:anchor", "anchor", kWordMainNamespace, kW));
  EXPECT_FALSE(is_attribute_in_namespace("w:anchor", "anchor", kRelationshipsNamespace, kW));
}

TEST(IsRevisionWrapperName, Names) {
  for (std::string_view n : {"w:ins", "w:del", "w:moveFrom", "w:moveTo"}) EXPECT_TRUE(is_revision_wrapper_name(n, kW));
  // Longer names that contain or begin with a wrapper's name are refused, as are a foreign prefix
  // and a missing one.
  for (std::string_view n : {"w:rPrChange", "w:insX", "x:ins", "ins", "w:moveFromRangeStart"})
    EXPECT_FALSE(is_revision_wrapper_name(n, kW)) << n;
}

TEST(SerializeSingleEvent, CommentAndPi) {
  xml::Reader r("<!-- a --><?pi x?>");
  auto c = r.next();
  ASSERT_TRUE(c.ok());
  // The comment comes back with its delimiters, ready to be kept as markup.
  EXPECT_EQ(serialize_single_event(*c), "<!-- a -->");
  auto p = r.next();
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(serialize_single_event(*p), "<?pi x?>");
}

TEST(FindRetainedStartAttribute, Cases) {
  EXPECT_EQ(find_retained_start_attribute("w:br w:type=\"page\"", "type", kW), "page");
  EXPECT_EQ(find_retained_start_attribute("w:br type=\"page\"", "type", kW), std::nullopt);
  // The attribute with a foreign prefix is skipped although it comes first, and the value found is
  // returned with its reference resolved.
  EXPECT_EQ(find_retained_start_attribute("w:br x:type=\"a\" w:type=\"b&amp;\"", "type", kW), "b&");
  // An unknown entity, a value without quotes and a byte that is not valid UTF-8 all give no
  // value. A caller cannot tell them from a missing attribute.
  EXPECT_EQ(find_retained_start_attribute("w:br w:type=\"&bad;\"", "type", kW), std::nullopt);
  EXPECT_EQ(find_retained_start_attribute("w:br w:type=page", "type", kW), std::nullopt);
  EXPECT_EQ(find_retained_start_attribute("w:br w:type=\"\xff\"", "type", kW), std::nullopt);
}

TEST(UnescapedEventText, Cases) {
  EXPECT_EQ(unescaped_event_text("a &amp; &#x42;"), "a & B");
  // When a reference cannot be resolved, the text comes back as written instead of being dropped;
  // bytes that are not UTF-8 give an empty string.
  EXPECT_EQ(unescaped_event_text("a &nbsp; b"), "a &nbsp; b");
  EXPECT_EQ(unescaped_event_text("\xff"), "");
}

TEST(ParseRunFragment, FindsTheRun) {
  auto r = parse_run_fragment("<!-- x --><w:r><w:t>a</w:t></w:r>", kW);
  ASSERT_TRUE(r.ok()) << r.error().to_string();
  ASSERT_EQ(r->content.size(), 1u);
  EXPECT_EQ(std::get<RunText>(r->content[0]).value.text, "a");

  // Any prefix finds the start tag; its own declarations apply.
  auto q = parse_run_fragment(
      "<q:r xmlns:q=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><q:tab/></q:r>", {});
  ASSERT_TRUE(q.ok()) << q.error().to_string();
  ASSERT_EQ(q->content.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<RunTab>(q->content[0]));

  // A self-closed run counts as no run here: the error is the one for a missing element, not an
  // empty run.
  auto empty = parse_run_fragment("<w:r/>", kW);
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().to_string(), "missing required element: w:r");
  EXPECT_FALSE(parse_run_fragment("", kW).ok());
}

}  // namespace fragment_readers_test
}  // namespace tavro::oxml
